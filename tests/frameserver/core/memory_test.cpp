// A 1080p script keeps its memory bounded: the frame cache holds to its
// budget and the process stays far below 400 MB while frames stream through.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <set>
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

TEST(Memory, TheCacheDropsTheLeastRecentlyUsedFrameAndAClipsFrames) {
  FrameCache& cache = FrameCache::Instance();
  const std::size_t before = cache.budget();
  cache.Clear();
  FramePtr f = Frame::Create(1024, 1024, PixelType::Y8);      // 1 MiB
  cache.SetBudget(f->memory_size() * 4 + 100);                // four frames
  const std::uint64_t a = std::uint64_t{1} << 60, b = a + 1;  // ids no real clip has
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
  cache.SetBudget(before);
}

// A frame's memory serves the next frame of its size once the frame is gone;
// what waits is bounded, the oldest going first.
TEST(Memory, FrameMemoryIsReusedWithinItsBound) {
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
