// Frames shared between programs that read the same source at once: a frame
// another program made is taken, one it is making is waited for, one it
// claimed and will not make (it went, or it stopped reading) is made here,
// and the store goes with the last program, even one that was killed.
// The other programs are children of the test, forked while it runs no
// other thread; pipes tell each side where the other stands.
#include "frameserver/sources/shared_source_frames.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::fs {
namespace {

using tolvana::testing::TempFolder;

VideoInfo SmallPicture() {
  VideoInfo vi;
  vi.width = 64;
  vi.height = 48;
  vi.pixel_type = PixelType::YV12;
  vi.set_fps(25, 1);
  vi.num_frames = 120;
  return vi;
}

// Frame n's own picture: each plane, each row different.
FramePtr Picture(int n) {
  FramePtr f = Frame::Create(SmallPicture());
  for (int p = 0; p < f->plane_count(); ++p)
    for (int y = 0; y < f->plane_height(p); ++y)
      for (int x = 0; x < f->row_size(p); ++x)
        f->write_ptr(p)[std::ptrdiff_t(y) * f->pitch(p) + x] = std::uint8_t(n * 7 + p * 31 + y * 3 + x);
  return f;
}

bool IsPicture(const FramePtr& f, int n) {
  if (!f) return false;
  const FramePtr want = Picture(n);
  for (int p = 0; p < f->plane_count(); ++p)
    for (int y = 0; y < f->plane_height(p); ++y)
      if (std::memcmp(f->read_ptr(p) + std::ptrdiff_t(y) * f->pitch(p),
                      want->read_ptr(p) + std::ptrdiff_t(y) * want->pitch(p), std::size_t(f->row_size(p))) != 0)
        return false;
  return true;
}

bool StoreExists(const std::string& key) { return std::filesystem::exists("/dev/shm" + SharedFramesName(key)); }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A forked program and two pipes: Tell sends it a word, Hear waits for its.
class OtherProgram {
 public:
  explicit OtherProgram(const std::function<void(OtherProgram&)>& body) {
    if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      child_ = true;
      body(*this);
      _exit(0);
    }
  }
  ~OtherProgram() {
    if (pid_ > 0 && !child_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool started() const { return pid_ > 0; }
  void Tell(char word) { (void)!write(child_ ? to_parent_[1] : to_child_[1], &word, 1); }
  char Hear() {
    char word = 0;
    return read(child_ ? to_child_[0] : to_parent_[0], &word, 1) == 1 ? word : 0;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits for the program's end; whether every check in it held.
  bool Ended() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int to_child_[2] = {-1, -1}, to_parent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool child_ = false;
};

class SharedSourceFramesTest : public ::testing::Test {
 protected:
  // A key of its own for each test: a file of the test's folder.
  std::string Key(const std::string& name = "src") {
    const std::string path = dir_ / name;
    if (!std::filesystem::exists(path)) std::ofstream(path) << name;
    return SharedFramesKey(path, 0, SmallPicture(), -1, -1, 0);
  }
  std::unique_ptr<SharedSourceFrames> Attach(const std::string& key) {
    return SharedSourceFrames::Attach(key, SmallPicture(), SmallPicture().num_frames);
  }

  TempFolder dir_;
};

TEST_F(SharedSourceFramesTest, AloneNothingIsSharedAndTheStoreGoesWithTheProgram) {
  const std::string key = Key();
  {
    auto store = Attach(key);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(StoreExists(key));
    EXPECT_FALSE(store->Shared());
    store->Publish(0, *Picture(0));
    EXPECT_EQ(store->Take(0, SharedSourceFrames::Reading::Run), nullptr);
    EXPECT_EQ(Attach(key), nullptr) << "one reading of a store in a program";
  }
  EXPECT_FALSE(StoreExists(key));
}

TEST_F(SharedSourceFramesTest, AFrameMadeIsTakenAndOneBeingMadeIsWaitedFor) {
  const std::string key = Key();
  OtherProgram other([&](OtherProgram& self) {
    auto store = Attach(key);
    self.Tell('a');
    if (self.Hear() != 'g') _exit(2);
    store->Publish(3, *Picture(3));
    if (store->Take(4, SharedSourceFrames::Reading::Run) != nullptr) _exit(2);  // made here, claimed
    self.Tell('p');
    usleep(30'000);
    store->Publish(4, *Picture(4));
    self.Hear();  // until the test took them
  });
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.Hear(), 'a');
  auto store = Attach(key);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Shared());
  other.Tell('g');
  ASSERT_EQ(other.Hear(), 'p');
  EXPECT_TRUE(IsPicture(store->Take(3, SharedSourceFrames::Reading::Run), 3));
  EXPECT_TRUE(IsPicture(store->Take(4, SharedSourceFrames::Reading::Run), 4)) << "waited for, not made here";
  EXPECT_EQ(store->Take(40, SharedSourceFrames::Reading::Run), nullptr) << "nobody makes it: made here";
  other.Tell('d');
  EXPECT_TRUE(other.Ended());
}

// A claim whose program lives but makes no frame is given up after a
// quarter of a second; one whose program went is made here.
TEST_F(SharedSourceFramesTest, AClaimNoFrameFollowsIsMadeHere) {
  const std::string key = Key();
  OtherProgram other([&](OtherProgram& self) {
    auto store = Attach(key);
    self.Tell('a');
    self.Hear();
    // Claimed for this program's run; it stops reading.
    if (store->Take(5, SharedSourceFrames::Reading::Run) != nullptr) _exit(2);
    if (store->Take(6, SharedSourceFrames::Reading::Run) != nullptr) _exit(2);
    self.Tell('c');
    self.Hear();
  });
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.Hear(), 'a');
  auto store = Attach(key);
  ASSERT_NE(store, nullptr);
  const auto told = std::chrono::steady_clock::now();  // before the claims
  other.Tell('g');
  ASSERT_EQ(other.Hear(), 'c');
  EXPECT_EQ(store->Take(5, SharedSourceFrames::Reading::Run), nullptr);
  EXPECT_GE(Seconds(told), 0.25) << "waited for the claim while it was young";
  other.Kill();
  EXPECT_EQ(store->Take(6, SharedSourceFrames::Reading::Run), nullptr) << "its program went";
}

TEST_F(SharedSourceFramesTest, AStoreLeftByAKilledProgramIsRemovedByTheNext) {
  const std::string left = Key("left"), next = Key("next");
  OtherProgram other([&](OtherProgram& self) {
    auto store = Attach(left);
    self.Tell('a');
    self.Hear();
  });
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.Hear(), 'a');
  other.Kill();
  EXPECT_TRUE(StoreExists(left));
  {
    auto store = Attach(next);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(StoreExists(left));
    // Opened anew, as no program reads it: alone.
    auto again = Attach(left);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Shared());
  }
  EXPECT_FALSE(StoreExists(next));
  EXPECT_FALSE(StoreExists(left));
}

// A sample ahead of another program's run waits for the run when the run
// comes to it soon at its pace; one behind it is still kept.
TEST_F(SharedSourceFramesTest, ASampleWaitsForARunComingToIt) {
  const std::string key = Key();
  OtherProgram other([&](OtherProgram& self) {
    auto store = Attach(key);
    self.Tell('a');
    self.Hear();
    for (int n = 0; n < 60; ++n) {
      store->Publish(n, *Picture(n));
      if (n == 20) self.Tell('r');
      usleep(3000);
    }
    self.Hear();
  });
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.Hear(), 'a');
  auto store = Attach(key);
  ASSERT_NE(store, nullptr);
  other.Tell('g');
  ASSERT_EQ(other.Hear(), 'r');
  EXPECT_TRUE(IsPicture(store->Take(50, SharedSourceFrames::Reading::Sample), 50));
  EXPECT_TRUE(IsPicture(store->Take(40, SharedSourceFrames::Reading::Sample), 40));
  other.Tell('d');
  EXPECT_TRUE(other.Ended());
}

// A run goes on only as far as the store keeps what a slower program close
// behind it has still to take: the slower one sets the pace, and takes every
// frame instead of decoding again.
TEST_F(SharedSourceFramesTest, ARunWaitsForASlowerProgramCloseBehind) {
  const std::string key = Key();
  constexpr int kFrames = 80;
  OtherProgram other([&](OtherProgram& self) {
    auto store = Attach(key);
    self.Tell('a');
    self.Hear();
    if (store->Take(0, SharedSourceFrames::Reading::Run) != nullptr) _exit(2);  // comes to frame 0
    self.Tell('f');
    self.Hear();
    for (int n = 0; n < kFrames; ++n) {
      if (!IsPicture(store->Take(n, SharedSourceFrames::Reading::Run), n)) _exit(3);
      usleep(2000);
    }
  });
  ASSERT_TRUE(other.started());
  ASSERT_EQ(other.Hear(), 'a');
  auto store = Attach(key);
  ASSERT_NE(store, nullptr);
  ASSERT_GT(kFrames, 2 * store->slots());
  other.Tell('g');
  ASSERT_EQ(other.Hear(), 'f');
  store->Publish(0, *Picture(0));
  other.Tell('r');
  for (int n = 1; n < kFrames; ++n) store->Publish(n, *Picture(n));
  EXPECT_TRUE(other.Ended()) << "the slower program missed a frame";
}

TEST_F(SharedSourceFramesTest, TheKeyFollowsTheFileAndWhatIsMadeOfIt) {
  const std::string path = dir_ / "src";
  std::ofstream(path) << "one";
  const VideoInfo vi = SmallPicture();
  const std::string key = SharedFramesKey(path, 0, vi, -1, -1, 0);
  EXPECT_EQ(SharedFramesKey(path, 0, vi, -1, -1, 0), key);
  EXPECT_NE(SharedFramesKey(path, 1, vi, -1, -1, 0), key);
  EXPECT_NE(SharedFramesKey(path, 0, vi, 32, 24, 0), key);
  EXPECT_NE(SharedFramesKey(path, 0, vi, -1, -1, 1), key);
  VideoInfo yuy2 = vi;
  yuy2.pixel_type = PixelType::YUY2;
  EXPECT_NE(SharedFramesKey(path, 0, yuy2, -1, -1, 0), key);
  std::ofstream(path) << "changed";
  EXPECT_NE(SharedFramesKey(path, 0, vi, -1, -1, 0), key);
  EXPECT_EQ(SharedFramesKey(dir_ / "missing", 0, vi, -1, -1, 0), "");
  EXPECT_EQ(SharedSourceFrames::Attach("", vi, 60), nullptr);
}

// What a shared_frames_reader printed: each frame's hash and the frames its
// decoders were asked for.
struct Reading {
  tolvana::testing::RunOutput run;
  std::vector<std::string> hashes;
  std::uint64_t asked = 0;
};

Reading Parsed(tolvana::testing::RunOutput run) {
  Reading r;
  std::istringstream lines(run.out);
  std::string first, second;
  while (lines >> first >> second) {
    if (first == "asked")
      r.asked = std::stoull(second);
    else
      r.hashes.push_back(second);
  }
  r.run = std::move(run);
  return r;
}

// Programs reading the same source at once, each every frame in order: each
// gets the frames ffmpeg decodes, and their decoders together make each
// frame about once, where each program alone makes all of them.
TEST(FramesSharedBetweenProgramsTest, TwoReadersDecodeTheSourceAboutOnce) {
  TempFolder dir;
  const std::string source = dir / "src.mp4";
  constexpr int kFrames = 150;
  tolvana::testing::MakeVideo(source, "320x240", kFrames);
  const std::string raw = dir / "raw.yuv";
  tolvana::testing::Ffmpeg({"-i", source, "-f", "rawvideo", "-pix_fmt", "yuv420p", raw});
  const std::string bytes = tolvana::testing::ReadFile(raw);
  const std::size_t frame_bytes = 320 * 240 * 3 / 2;
  ASSERT_EQ(bytes.size(), frame_bytes * kFrames);
  std::vector<std::string> expected;
  for (int n = 0; n < kFrames; ++n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < frame_bytes; ++i)
      h = (h ^ std::uint8_t(bytes[std::size_t(n) * frame_bytes + i])) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    expected.push_back(text);
  }
  const std::string script = "FFVideoSource(\"" + source + "\")";
  const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + (dir / "cache")};
  auto read = [&](const std::string& folder, int readers) {
    std::filesystem::create_directories(folder);
    return Parsed(
        tolvana::testing::RunProgram({SHARED_FRAMES_READER, script, folder, std::to_string(readers)}, 60, environment));
  };

  const Reading alone = read(dir / "alone", 1);
  ASSERT_EQ(alone.run.exit_code, 0) << alone.run.err;
  EXPECT_EQ(alone.hashes, expected);
  EXPECT_EQ(alone.asked, std::uint64_t(kFrames));

  Reading first, second;
  std::thread other([&] { second = read(dir / "two", 2); });
  first = read(dir / "two", 2);
  other.join();
  for (const Reading* r : {&first, &second}) {
    ASSERT_EQ(r->run.exit_code, 0) << r->run.err;
    EXPECT_EQ(r->hashes, expected);
  }
  EXPECT_LE(first.asked + second.asked, std::uint64_t(kFrames * 3 / 2))
      << first.asked << " and " << second.asked << " frames decoded for " << kFrames << " frames read twice";
}

}  // namespace
}  // namespace tolvana::fs
