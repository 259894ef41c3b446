// A 1080p script keeps its memory bounded: the frame cache holds to its
// budget and the process stays far below 400 MB while frames stream through.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <set>
#include <thread>
#include <vector>

#include "frameserver/core/frame_cache.h"
#include "frameserver/core/frame_pool.h"
#include "test_support.h"

namespace tolvana::fs::test {
namespace {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(Memory, A1080pChainStaysWithinTheCacheBudget) {
  auto env = NewEnvironment();
  ClipPtr c = env->EvaluateText(
                     "movie = TestPattern(1920,1080,\"YV12\",60)\n"
                     "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie\n"
                     "last = movie.Crop(0,140,0,-140)\n"
                     "x = ConvertToRGB32().Spline36Resize(1280,536).ConvertToYV12()\n"
                     "y = last.Tweak(bright=4).Spline36Resize(1280,536)\n"
                     "x ++ y\n"
                     "AddBorders(0,92,0,92)\n")
                  .as_clip();
  EXPECT_EQ(c->GetVideoInfo().width, 1280);
  EXPECT_EQ(c->GetVideoInfo().height, 720);
  for (int n = 0; n < c->GetVideoInfo().num_frames; ++n) {
    c->GetFrame(n);
    ASSERT_LE(FrameCache::Instance().used(), FrameCache::Instance().budget());
  }
  EXPECT_LT(PeakKilobytes(), 400L * 1024);
}

// The cache, empty, with room for four frames of 1 MiB while a test runs;
// its budget comes back afterwards.
class FourFrameCache : public ::testing::Test {
 protected:
  void SetUp() override {
    cache.Clear();
    cache.SetBudget(Frame::Create(1024, 1024, PixelType::Y8)->memory_size() * 4 + 100);
  }
  void TearDown() override { cache.SetBudget(before); }

  FrameCache& cache = FrameCache::Instance();
  const std::size_t before = cache.budget();
  FramePtr f = Frame::Create(1024, 1024, PixelType::Y8);      // 1 MiB
  const std::uint64_t a = std::uint64_t{1} << 60, b = a + 1;  // ids no real clip has
};

TEST_F(FourFrameCache, TheCacheDropsTheLeastRecentlyUsedFrameAndAClipsFrames) {
  for (int n = 0; n < 4; ++n) cache.Insert(a, n, Frame::Create(1024, 1024, PixelType::Y8));
  ASSERT_TRUE(cache.Find(a, 0));  // frame 0 becomes the most recent
  cache.Insert(b, 0, Frame::Create(1024, 1024, PixelType::Y8));
  EXPECT_TRUE(cache.Find(a, 0));
  EXPECT_FALSE(cache.Find(a, 1));  // the least recently used went
  EXPECT_TRUE(cache.Find(b, 0));
  EXPECT_LE(cache.used(), cache.budget());
  cache.DropClip(a);
  EXPECT_FALSE(cache.Find(a, 0));
  EXPECT_FALSE(cache.Find(a, 3));
  EXPECT_TRUE(cache.Find(b, 0));
  cache.Insert(b, 1, Frame::Create(4096, 4096, PixelType::Y8));  // larger than a quarter of the budget
  EXPECT_FALSE(cache.Find(b, 1));
  cache.Clear();
  EXPECT_EQ(cache.used(), 0u);
}

// Filters that pass their child's frame on, or a part of it, cache the same
// memory under their own keys: it counts once, until its last entry goes.
TEST_F(FourFrameCache, MemoryThatFramesShareCountsOnceAgainstTheBudget) {
  const std::uint64_t c = b + 1;
  for (int n = 0; n < 8; ++n) {
    FramePtr frame = Frame::Create(1024, 1024, PixelType::Y8);
    cache.Insert(a, n, frame);
    cache.Insert(b, n, frame);
    cache.Insert(c, n, frame->SubFrame(0, 0, 512, 512));
  }
  EXPECT_EQ(cache.used(), 4 * f->memory_size());  // the last four frames, each once
  for (int n = 4; n < 8; ++n) EXPECT_TRUE(cache.Find(a, n) && cache.Find(b, n) && cache.Find(c, n)) << n;
  cache.DropClip(a);
  cache.DropClip(c);
  EXPECT_EQ(cache.used(), 4 * f->memory_size());  // still held by b
  cache.DropClip(b);
  EXPECT_EQ(cache.used(), 0u);
}

// A clip's frames are held as long as its requests show they are asked for
// again: a reader that goes through a clip once leaves only its last few
// frames, which a reader of n - 1, n and n + 1 or one reading the clip over
// and over finds again, within a budget with room for 64 frames of 1 MiB.
class RequestsOfAClip : public ::testing::Test {
 protected:
  void SetUp() override {
    cache.Clear();
    cache.SetBudget(64 * Frame::Create(1024, 1024, PixelType::Y8)->memory_size() + 100);
  }
  void TearDown() override {
    cache.Clear();
    cache.SetBudget(before);
  }
  // Frame n of clip `a` from the cache, or made (a miss) and cached.
  void Ask(int n, int size = 1024, CacheUse use = CacheUse::Asked) {
    if (cache.Find(a, n)) return;
    ++made;
    cache.Insert(a, n, Frame::Create(size, size, PixelType::Y8), use);
  }
  int Held(int frames) {
    int held = 0;
    for (int n = 0; n < frames; ++n) held += cache.Holds(a, n);
    return held;
  }

  FrameCache& cache = FrameCache::Instance();
  const std::size_t before = cache.budget();
  const std::uint64_t a = std::uint64_t{1} << 60;  // an id no real clip has
  int made = 0;
};

TEST_F(RequestsOfAClip, FramesAreHeldAsLongAsTheReadingAsksThemAgain) {
  struct Case {
    const char* reading;
    std::vector<int> offsets;  // frame n asks for n + each offset
    int passes;
    int most_made;  // of 40 frames
    int most_held;  // at the end
  };
  const Case cases[] = {
      {"once from start to end", {0}, 1, 40, 10},
      {"n - 1, n and n + 1", {-1, 0, 1}, 1, 40, 14},
      {"two frames either way", {-2, -1, 0, 1, 2}, 1, 40, 20},
      // Its reach is learnt from the frames let go: a few are made again.
      {"six frames either way", {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6}, 1, 46, 64},
      // The second reading is told by its first frame, too late for the
      // frames let go: the third finds all of them.
      {"three times over", {0}, 3, 80, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    cache.Clear();
    made = 0;
    for (int pass = 0; pass < c.passes; ++pass)
      for (int n = 0; n < 40; ++n)
        for (int offset : c.offsets)
          if (n + offset >= 0 && n + offset < 40) Ask(n + offset);
    EXPECT_LE(made, c.most_made);
    EXPECT_GE(made, 40);
    EXPECT_LE(Held(40), c.most_held);
    EXPECT_LE(cache.used(), cache.budget());
  }
}

// What the cache held before whatever the requests show: frames of an
// in-order clip (made again, its per-frame script would run again), and a
// clip's small frames up to a share of the budget.
TEST_F(RequestsOfAClip, InOrderFramesAndSmallFramesStay) {
  for (int n = 0; n < 40; ++n) Ask(n, 1024, CacheUse::InOrder);
  EXPECT_EQ(Held(40), 40);
  cache.Clear();
  for (int n = 0; n < 400; ++n) Ask(n, 64);
  EXPECT_EQ(Held(400), 400);
  made = 0;
  for (int n = 0; n < 400; ++n) Ask(n, 64);
  EXPECT_EQ(made, 0);
}

// A frame made ahead of its request (a source decoding the frames between
// two requests) waits for it past the hold, and its request is no request
// again: the clip's reach stays short.
TEST_F(RequestsOfAClip, AFrameMadeAheadWaitsForItsRequest) {
  for (int n = 1; n <= 10; ++n) cache.Insert(a, n, Frame::Create(1024, 1024, PixelType::Y8), CacheUse::Ahead);
  for (int n = 20; n < 29; ++n) Ask(n);  // other requests meanwhile
  for (int n = 1; n <= 10; ++n) Ask(n);
  EXPECT_EQ(made, 9);
  for (int n = 30; n < 70; ++n) Ask(n);
  EXPECT_LE(Held(70), 10);
}

// A frame's memory serves the next frame of its size once the frame is gone;
// what waits is bounded, the oldest going first.
TEST(Memory, FrameMemoryIsReusedWithinItsBound) {
  if (kMaxIdleFrameBuffers == 0) GTEST_SKIP() << "frame memory is not kept in this build";
  constexpr std::size_t kSize = 3 * 1024 + 1;  // rounded up to the alignment
  std::uint8_t* first;
  {
    auto a = AllocateFrameBuffer(kSize);
    first = a.get();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % kFrameBufferAlignment, 0u);
    auto held = AllocateFrameBuffer(kSize);
    EXPECT_NE(held.get(), first);
  }
  EXPECT_EQ(AllocateFrameBuffer(kSize + 1).get(), first) << "the same size once rounded";
  auto other = AllocateFrameBuffer(2 * kSize);
  EXPECT_NE(other.get(), first);

  // One buffer more than may wait: the one let go first is freed, the others serve again.
  std::vector<std::shared_ptr<std::uint8_t>> held;
  for (std::size_t i = 0; i <= kMaxIdleFrameBuffers; ++i) held.push_back(AllocateFrameBuffer(kSize));
  std::set<std::uint8_t*> waiting;
  for (std::size_t i = 1; i < held.size(); ++i) waiting.insert(held[i].get());
  held.clear();
  std::size_t reused = 0;
  for (std::size_t i = 0; i <= kMaxIdleFrameBuffers; ++i) {
    held.push_back(AllocateFrameBuffer(kSize));
    reused += waiting.count(held.back().get());
  }
  EXPECT_EQ(reused, kMaxIdleFrameBuffers);
}

// Buffers made ready ahead by the pool's helper wait for the requests of
// their size, and serve them.
TEST(Memory, BuffersPreparedAheadServeTheNextRequests) {
  if (kMaxIdleFrameBuffers == 0) GTEST_SKIP() << "frame memory is not kept in this build";
  constexpr std::size_t kSize = 5 * 4096 + 7;
  ASSERT_EQ(IdleFrameBuffers(kSize), 0u);
  PrepareFrameBuffers(kSize, 3);
  // The helper makes them on its own thread; this thread only looks.
  for (int looks = 0; looks < 1000000 && IdleFrameBuffers(kSize) < 3; ++looks) std::this_thread::yield();
  ASSERT_EQ(IdleFrameBuffers(kSize), 3u);
  std::vector<std::shared_ptr<std::uint8_t>> taken;
  for (std::size_t left = 3; left > 0; --left) {
    taken.push_back(AllocateFrameBuffer(kSize));
    EXPECT_EQ(IdleFrameBuffers(kSize), left - 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken.back().get()) % kFrameBufferAlignment, 0u);
  }
  taken.clear();
  EXPECT_EQ(IdleFrameBuffers(kSize), 3u) << "given back as any buffer is";
}

TEST(Memory, SetMemoryMaxChangesTheBudget) {
  auto env = NewEnvironment();
  const std::size_t before = FrameCache::Instance().budget();
  EXPECT_EQ(env->EvaluateText("SetMemoryMax(24)").as_int(), 24);
  EXPECT_EQ(FrameCache::Instance().budget(), std::size_t{24} << 20);
  EXPECT_EQ(env->EvaluateText("SetMemoryMax()").as_int(), 24);
  ClipPtr c = env->EvaluateText("TestPattern(1920,1080,\"YV12\",40).Invert()").as_clip();
  for (int n = 0; n < 40; ++n) c->GetFrame(n);
  EXPECT_LE(FrameCache::Instance().used(), std::size_t{24} << 20);
  EXPECT_GT(FrameCache::Instance().used(), 0u);
  FrameCache::Instance().SetBudget(before);
}

}  // namespace
}  // namespace tolvana::fs::test

namespace tolvana::fs::test {
namespace {

// Once a script environment is made, blocks of a frame's size (more of them
// than the frame pool keeps) come from the heap, not from a mapping each,
// and the heap keeps their pages when they are freed, for the next frames.
TEST(Memory, FrameSizedBlocksComeFromAHeapThatKeepsItsPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator serves the blocks";
#endif
  auto env = NewEnvironment();
  const std::size_t mapped = mallinfo2().hblkhd;
  std::vector<std::shared_ptr<std::uint8_t>> frames;
  for (std::size_t i = 0; i < 2 * kMaxIdleFrameBuffers + 8; ++i)
    frames.push_back(AllocateFrameBuffer(1920 * 1080 * 3 / 2));  // a frame of 1080p
  EXPECT_EQ(mallinfo2().hblkhd, mapped);
  const std::size_t heap = mallinfo2().arena;
  frames.clear();
  EXPECT_EQ(mallinfo2().arena, heap);
}

}  // namespace
}  // namespace tolvana::fs::test
