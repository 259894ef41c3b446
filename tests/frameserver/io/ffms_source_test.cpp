// The FFMS2 sources as scripts call them: exact frames in any order, the
// index kept in our cache folder, frame-rate handling, audio, and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frameserver/capi/engine.h"
#include "frameserver/core/frame_cache.h"
#include "frameserver/core/read_ahead.h"
#include "frameserver/core/sampled_reads.h"
#include "frameserver/core/script_error.h"
#include "frameserver/io/io_test_support.h"
#include "frameserver/sources/ffms_source.h"
#include "frameserver/sources/index_cache.h"

namespace tolvana::fs {
namespace {

using tolvana::testing::TempFolder;
namespace stdfs = std::filesystem;

class SourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    stdfs::create_directory(dir_ / "media");
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    env_ = CreateScriptEnvironment();
  }

  // 160x120, 30 frames at 25 fps, H.264 with B-frames.
  std::string Video() {
    std::string path = dir_ / "media/src.mp4";
    if (!stdfs::exists(path)) tolvana::testing::MakeVideo(path, "160x120", 30);
    return path;
  }

  ClipPtr Open(const std::string& script) { return env_->EvaluateText(script, dir_ / "test.avs").as_clip(); }

  // The frames as ffmpeg decodes them, packed yuv420p.
  std::string RawFrames(const std::string& source) {
    std::string raw = dir_ / "raw.yuv";
    tolvana::testing::Ffmpeg({"-i", source, "-f", "rawvideo", "-pix_fmt", "yuv420p", raw});
    return tolvana::testing::ReadFile(raw);
  }

  static std::string Packed(const Frame& f) {
    std::string bytes;
    for (int p = 0; p < f.plane_count(); ++p)
      for (int y = 0; y < f.plane_height(p); ++y)
        bytes.append(reinterpret_cast<const char*>(f.read_ptr(p) + std::ptrdiff_t(y) * f.pitch(p)),
                     std::size_t(f.row_size(p)));
    return bytes;
  }

  std::vector<std::string> CachedIndexes() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(dir_ / "cache/tolvana/ffindex", ec))
      names.push_back(e.path().filename().string());
    return names;
  }

  TempFolder dir_;
  std::unique_ptr<Environment> env_;
};

class SeekModeTest : public SourceTest, public ::testing::WithParamInterface<int> {};

TEST_P(SeekModeTest, EveryFrameIsTheDecodedFrameInAnyOrder) {
  std::string source = Video();
  std::string raw = RawFrames(source);
  ClipPtr clip = Open("FFVideoSource(\"" + source + "\",seekmode=" + std::to_string(GetParam()) + ")");
  const VideoInfo& vi = clip->GetVideoInfo();
  ASSERT_EQ(vi.num_frames, 30);
  const std::size_t frame_size = std::size_t(vi.width) * vi.height * 3 / 2;
  ASSERT_EQ(raw.size(), frame_size * 30);
  for (int n : {29, 0, 17, 5, 6, 28, 12, 11, 1}) {
    std::string got = Packed(*clip->GetFrame(n));
    EXPECT_TRUE(got == raw.substr(std::size_t(n) * frame_size, frame_size)) << "frame " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SeekModeTest, ::testing::Values(0, 1));

// Samples far apart of a source the script decodes linearly, read as a
// measuring filter reads them, by one thread and by several at once, each
// thread its own run of them: each is the frame ffmpeg decodes there,
// whether it was reached by a seek or by decoding on, and the frames read
// in order afterwards are too.
TEST_F(SourceTest, SampledFramesOfALinearSourceAreTheDecodedFrames) {
  const std::string source = dir_ / "media/long.mp4";
  tolvana::testing::MakeVideo(source, "160x120", 300);
  const std::string raw = RawFrames(source);
  for (const char* line : {"FFVideoSource(\"{src}\",seekmode=0)", "DirectShowSource(\"{src}\",audio=false)"}) {
    SCOPED_TRACE(line);
    ClipPtr clip = Open(tolvana::testing::Substituted(line, "{src}", source));
    const VideoInfo& vi = clip->GetVideoInfo();
    ASSERT_EQ(vi.num_frames, 300);
    const std::size_t frame_size = std::size_t(vi.width) * vi.height * 3 / 2;
    FrameCache& cache = FrameCache::Instance();
    const std::size_t budget = cache.budget();
    cache.SetBudget(0);
    {
      const SampledReads sampled;
      for (int n : {0, 7, 100, 101, 150, 237, 299, 40})
        EXPECT_TRUE(Packed(*clip->GetFrame(n)) == raw.substr(std::size_t(n) * frame_size, frame_size))
            << "sample " << n;
    }
    const std::vector<std::vector<int>> runs = {{0, 7, 30}, {31, 60, 99}, {100, 101, 150}, {237, 299, 5}};
    std::vector<std::vector<std::string>> got(runs.size());
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < runs.size(); ++t)
      readers.emplace_back([&, t] {
        const SampledReads sampled(SampledReads::Readers::Several);
        for (int n : runs[t]) got[t].push_back(Packed(*clip->GetFrame(n)));
      });
    for (std::thread& r : readers) r.join();
    for (std::size_t t = 0; t < runs.size(); ++t)
      for (std::size_t i = 0; i < runs[t].size(); ++i)
        EXPECT_TRUE(got[t][i] == raw.substr(std::size_t(runs[t][i]) * frame_size, frame_size))
            << "sample " << runs[t][i] << " beside others";
    for (int n : {0, 1, 2, 120, 121})
      EXPECT_TRUE(Packed(*clip->GetFrame(n)) == raw.substr(std::size_t(n) * frame_size, frame_size)) << "frame " << n;
    cache.SetBudget(budget);
  }
}

// Counts the frames asked of a source, declaring the source's own way of
// making them; nothing cached, so each request reaches the source.
class CountedSource : public Filter {
 public:
  explicit CountedSource(ClipPtr source) : Filter(std::move(source)) {}
  FrameConcurrency Concurrency() const override { return child_->Concurrency(); }
  bool WantsCache() const override { return false; }
  int asked() const { return asked_; }

 protected:
  FramePtr MakeFrame(int n) override {
    ++asked_;
    return child_->GetFrame(n);
  }

 private:
  std::atomic<int> asked_{0};
};

// The field-order script's clip looped twice, read through its per-frame
// scripts and crop: its second turn asks nothing of the decoder, and shows
// the corners of the decoded frames.
TEST_F(SourceTest, ALoopedSourceUnderACropIsDecodedOnce) {
  const std::string line = "FFVideoSource(\"" + Video() + "\",seekmode=0)";
  auto d = std::make_shared<CountedSource>(Open(line));
  env_->SetVar("d", Value(std::static_pointer_cast<Clip>(d)));
  env_->SetVar("file", Value(dir_ / "ff_interlace.log"));
  ClipPtr script = Open(
      "Global sep=\"-\"\n"
      "Global atff = " + line + ".assumetff().separatefields()\n"
      "c = d.loop(2)\n"
      "c = WriteFile(c, file, \"diffb\", \"sep\", \"diffb\")\n"
      "c = FrameEvaluate(c,\"Global diffb = 0.50*YDifferenceFromPrevious(atff)\")\n"
      "crop(c,0,0,32,32)\n"
      "SelectRangeEvery(15,15)\n");
  ClipPtr corners = Open(line + ".crop(0,0,32,32).loop(2)");
  ASSERT_EQ(script->GetVideoInfo().num_frames, 60);
  for (int threads : {1, 4}) {
    ClipPtr read = ReadAhead(script, threads);
    for (int n = 0; n < 60; ++n)
      EXPECT_TRUE(Packed(*read->GetFrame(n)) == Packed(*corners->GetFrame(n))) << "frame " << n;
  }
  EXPECT_EQ(d->asked(), 30) << "the second turn and the second read are made of the corners kept";
}

// A selection of runs far apart from a source the script decodes linearly
// (the AutoResize sample's Comptest) gives the frames of the runs, read in
// order as an encoder reads them, with frames read ahead and without.
TEST_F(SourceTest, RunsSelectedFarApartAreTheDecodedFrames) {
  const std::string source = dir_ / "media/long.mp4";
  tolvana::testing::MakeVideo(source, "160x120", 300);
  const std::string raw = RawFrames(source);
  FrameCache& cache = FrameCache::Instance();
  const std::size_t budget = cache.budget();
  cache.SetBudget(0);
  for (int threads : {1, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ClipPtr reader =
        ReadAhead(Open("SelectRangeEvery(FFVideoSource(\"" + source + "\",seekmode=0), 100, 14)"), threads);
    const VideoInfo& vi = reader->GetVideoInfo();
    ASSERT_EQ(vi.num_frames, 42);
    const std::size_t frame_size = std::size_t(vi.width) * vi.height * 3 / 2;
    for (int n = 0; n < vi.num_frames; ++n) {
      const int from = n / 14 * 100 + n % 14;
      EXPECT_TRUE(Packed(*reader->GetFrame(n)) == raw.substr(std::size_t(from) * frame_size, frame_size))
          << "frame " << n;
    }
  }
  cache.SetBudget(budget);
}

// The reading of the field-order analysis script (its clip looped, read
// through a per-frame script and a crop, and its separated fields), by one
// thread and by eight ahead of the reader, with room in the cache for a few
// frames, as for a clip of big frames: the source is decoded once, not once
// for the clip and again for its separated fields.
TEST_F(SourceTest, TheFieldOrderScriptDecodesItsSourceOnce) {
  const std::string source = dir_ / "media/long.mp4";
  tolvana::testing::MakeVideo(source, "320x240", 240);
  FrameCache& cache = FrameCache::Instance();
  const std::size_t budget = cache.budget();
  cache.SetBudget(24 * 320 * 240 * 3 / 2);
  for (int threads : {1, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ClipPtr d = Open("FFVideoSource(\"" + source + "\",seekmode=0)");
    env_->SetVar("d", Value(d));
    env_->SetVar("file", Value(dir_ / "ff_interlace.log"));
    ClipPtr script = Open(
        "Global abff = d.assumebff().separatefields()\n"
        "Global atff = d.assumetff().separatefields()\n"
        "c = WriteFile(d.loop(2), file, \"diff\")\n"
        "c = FrameEvaluate(c,\"Global diff = YDifferenceFromPrevious(abff) + VDifferenceFromPrevious(atff)\")\n"
        "SelectRangeEvery(crop(c,0,0,32,32),15,15)\n");
    ClipPtr reader = ReadAhead(script, threads);
    ASSERT_EQ(reader->GetVideoInfo().num_frames, 480);
    for (int n = 0; n < 480; ++n) reader->GetFrame(n);
    EXPECT_LE(FramesAskedOfDecoders(*d), 240u + 48u);
  }
  cache.SetBudget(budget);
}

class TwoPlacesTest : public SourceTest, public ::testing::WithParamInterface<const char*> {};

// A clip at frame n and at n / 2 in turn, as the field-order analysis reads
// its source, with no frame kept in the cache: every frame is the one a
// plain reading from the start gives, whichever decoder made it.
TEST_P(TwoPlacesTest, GivesTheFramesOfAPlainReading) {
  const std::string script = tolvana::testing::Substituted(GetParam(), "{src}", Video());
  ClipPtr plain = Open(script);
  const int frames = plain->GetVideoInfo().num_frames;
  std::vector<std::string> expected;
  for (int n = 0; n < frames; ++n) expected.push_back(Packed(*plain->GetFrame(n)));
  ClipPtr clip = Open(script);
  FrameCache& cache = FrameCache::Instance();
  const std::size_t budget = cache.budget();
  cache.SetBudget(0);
  for (int n = 0; n < frames; ++n)
    for (int k : {n, n / 2}) EXPECT_TRUE(Packed(*clip->GetFrame(k)) == expected[std::size_t(k)]) << "frame " << k;
  cache.SetBudget(budget);
}

// The same reading decodes each frame once: the run at n keeps what it
// decodes for the run at n / 2, which comes to it later.
TEST_P(TwoPlacesTest, DecodesEachFrameOnce) {
  ClipPtr clip = Open(tolvana::testing::Substituted(GetParam(), "{src}", Video()));
  const int frames = clip->GetVideoInfo().num_frames;
  FrameCache& cache = FrameCache::Instance();
  const std::size_t budget = cache.budget();
  cache.SetBudget(0);
  for (int n = 0; n < frames; ++n)
    for (int k : {n, n / 2}) clip->GetFrame(k);
  cache.SetBudget(budget);
  const std::uint64_t asked = FramesAskedOfDecoders(*clip);
  EXPECT_GE(asked, std::uint64_t(frames));
  EXPECT_LE(asked, std::uint64_t(frames + 4)) << "frames decoded for " << frames << " frames at two places";
}

// The field-order analysis script read by eight threads ahead of its
// reader, with room in the cache for a few frames only: the decoders of the
// source, asked for frames a little out of order, give the frames for the
// log that one thread writes.
TEST_P(TwoPlacesTest, TheFieldOrderScriptReadAheadLogsAsOneThreadDoes) {
  const std::string source = tolvana::testing::Substituted(GetParam(), "{src}", Video());
  int frames = 0;
  auto log_of = [&](int threads) {
    const std::string log = dir_ / ("ff_interlace_" + std::to_string(threads) + ".log");
    ClipPtr clip = Open("d = " + source +
                        "\n"
                        "Global abff = d.assumebff().separatefields()\n"
                        "c = WriteFile(d.loop(2), \"" +
                        log +
                        "\", \"diffa\")\n"
                        "FrameEvaluate(c, \"Global diffa = YDifferenceFromPrevious(abff)\")\n");
    ClipPtr reader = ReadAhead(clip, threads);
    frames = reader->GetVideoInfo().num_frames;
    for (int n = 0; n < frames; ++n) reader->GetFrame(n);
    reader.reset();
    clip.reset();
    return tolvana::testing::ReadFile(log);
  };
  FrameCache& cache = FrameCache::Instance();
  const std::size_t budget = cache.budget();
  cache.SetBudget(8 * 160 * 120 * 3 / 2);
  const std::string one = log_of(1), eight = log_of(8);
  cache.SetBudget(budget);
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), frames);
  EXPECT_EQ(eight, one);
}

INSTANTIATE_TEST_SUITE_P(Sources, TwoPlacesTest,
                         ::testing::Values("FFVideoSource(\"{src}\",seekmode=0)", "FFVideoSource(\"{src}\")",
                                           "FFVideoSource(\"{src}\",colorspace=\"YUY2\",width=80,height=60)",
                                           "DirectShowSource(\"{src}\",fps=50,convertfps=true)"));

TEST_F(SourceTest, VideoProperties) {
  ClipPtr clip = Open("FFVideoSource(\"" + Video() + "\")");
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, 160);
  EXPECT_EQ(vi.height, 120);
  EXPECT_EQ(vi.num_frames, 30);
  EXPECT_EQ(vi.fps_numerator, 25u);
  EXPECT_EQ(vi.fps_denominator, 1u);
  EXPECT_EQ(vi.pixel_type, PixelType::YV12);
  EXPECT_FALSE(vi.has_audio());
}

TEST_F(SourceTest, IndexIsKeptInTheCacheFolderAndReused) {
  std::string source = Video();
  Open("FFVideoSource(\"" + source + "\")");
  std::vector<std::string> names = CachedIndexes();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("src.mp4-", 0), 0u) << names[0];
  for (const auto& e : stdfs::directory_iterator(dir_ / "media"))
    EXPECT_EQ(e.path().filename(), "src.mp4") << "something was written beside the source";

  auto index = dir_ / ("cache/tolvana/ffindex/" + names[0]);
  auto written = stdfs::last_write_time(index);
  Open("FFVideoSource(\"" + source + "\")");
  EXPECT_EQ(stdfs::last_write_time(index), written) << "the kept index was made again";

  // A source replaced by another file of the same name is indexed anew.
  stdfs::remove(source);
  tolvana::testing::MakeVideo(source, "160x120", 20);
  EXPECT_EQ(Open("FFVideoSource(\"" + source + "\")")->GetVideoInfo().num_frames, 20);
  EXPECT_EQ(CachedIndexes().size(), 2u);
}

TEST(IndexCacheFolder, FromTheEnvironment) {
  struct {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* folder;
  } cases[] = {
      {"/x/cache", "/h", "/x/cache/tolvana/ffindex/"},
      {nullptr, "/h", "/h/.cache/tolvana/ffindex/"},
      {"relative/cache", "/h", "/h/.cache/tolvana/ffindex/"},
      {"", "/h", "/h/.cache/tolvana/ffindex/"},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_CACHE_HOME", c.xdg, 1);
    else
      unsetenv("XDG_CACHE_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(IndexCacheFolder(), c.folder) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
  }
}

TEST_F(SourceTest, IndexNameFollowsPathSizeAndTime) {
  std::string a = dir_ / "media/a.mkv", b = dir_ / "media/b.mkv";
  std::ofstream(a) << "one";
  std::ofstream(b) << "one";
  std::string name = CachedIndexPath(a, false);
  EXPECT_EQ(name.rfind(IndexCacheFolder() + "a.mkv-", 0), 0u) << name;
  EXPECT_NE(name, CachedIndexPath(a, true));
  EXPECT_NE(name, CachedIndexPath(b, false));
  EXPECT_EQ(name, CachedIndexPath(a, false));
  std::ofstream(a) << "longer";
  EXPECT_NE(name, CachedIndexPath(a, false)) << "a changed size keeps the name";
  std::string sized = CachedIndexPath(a, false);
  stdfs::last_write_time(a, stdfs::last_write_time(a) - std::chrono::hours(1));
  EXPECT_NE(sized, CachedIndexPath(a, false)) << "a changed time keeps the name";
  EXPECT_EQ(CachedIndexPath(dir_ / "media/none.mkv", false), "");
}

TEST_F(SourceTest, NamedCacheFileAndNoCache) {
  std::string source = Video();
  std::string named = dir_ / "work/movie.ffindex";
  stdfs::create_directory(dir_ / "work");
  Open("FFVideoSource(\"" + source + "\",cachefile=\"" + named + "\")");
  EXPECT_TRUE(stdfs::exists(named));
  EXPECT_TRUE(CachedIndexes().empty());
  Open("FFVideoSource(\"" + source + "\",cache=false)");
  EXPECT_TRUE(CachedIndexes().empty());
}

TEST_F(SourceTest, OutputRateByTime) {
  std::string source = Video();
  ClipPtr plain = Open("FFVideoSource(\"" + source + "\")");
  ClipPtr doubled = Open("FFVideoSource(\"" + source + "\",fpsnum=50,fpsden=1)");
  ASSERT_EQ(doubled->GetVideoInfo().num_frames, 60);
  EXPECT_EQ(doubled->GetVideoInfo().fps_numerator, 50u);
  for (int n : {0, 7, 29}) EXPECT_EQ(Packed(*doubled->GetFrame(2 * n)), Packed(*plain->GetFrame(n))) << "frame " << n;
}

struct RateCase {
  const char* args;
  int frames;
  unsigned num, den;
};

class DirectShowRateTest : public SourceTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DirectShowRateTest, FramesAndRate) {
  const RateCase& c = GetParam();
  ClipPtr clip = Open("DirectShowSource(\"" + Video() + "\"" + c.args + ")");
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.num_frames, c.frames);
  EXPECT_EQ(vi.fps_numerator, c.num);
  EXPECT_EQ(vi.fps_denominator, c.den);
}

INSTANTIATE_TEST_SUITE_P(Args, DirectShowRateTest,
                         ::testing::Values(RateCase{"", 30, 25, 1},
                                           RateCase{",fps=25.00000,convertfps=true,audio=false", 30, 25, 1},
                                           RateCase{",fps=50,convertfps=true", 60, 50, 1},
                                           RateCase{",fps=29.970,audio=false", 30, 30000, 1001},
                                           RateCase{",fps=23.976,convertfps = true", 29, 24000, 1001},
                                           RateCase{",framecount=40", 40, 25, 1}));

struct ColourCase {
  const char* name;  // the colorspace argument
  PixelType type;
  bool bottom_up;  // RGB rows are stored bottom line first
};

class ColourSpaceTest : public SourceTest, public ::testing::WithParamInterface<ColourCase> {};

// White top half, black bottom half: the first row in memory tells the orientation.
TEST_P(ColourSpaceTest, FormatAndOrientation) {
  std::string source = dir_ / "media/halves.mkv";
  tolvana::testing::Ffmpeg({"-f", "lavfi", "-i", "color=white:size=64x48:rate=25,drawbox=y=24:h=24:color=black:t=fill",
                            "-frames:v", "3", "-pix_fmt", "yuv444p", "-c:v", "ffv1", source});
  ClipPtr clip = Open("FFVideoSource(\"" + source + "\",colorspace=\"" + GetParam().name + "\")");
  ASSERT_EQ(clip->GetVideoInfo().pixel_type, GetParam().type);
  FramePtr frame = clip->GetFrame(1);
  int first_row = frame->read_ptr(0)[0];
  int last_row = frame->read_ptr(0)[std::ptrdiff_t(frame->plane_height(0) - 1) * frame->pitch(0)];
  if (GetParam().bottom_up) std::swap(first_row, last_row);
  EXPECT_GT(first_row, 200) << "top row";
  EXPECT_LT(last_row, 30) << "bottom row";
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, ColourSpaceTest,
    ::testing::Values(ColourCase{"YV12", PixelType::YV12, false}, ColourCase{"YV16", PixelType::YV16, false},
                      ColourCase{"YV24", PixelType::YV24, false}, ColourCase{"Y8", PixelType::Y8, false},
                      ColourCase{"YUY2", PixelType::YUY2, false}, ColourCase{"RGB24", PixelType::RGB24, true},
                      ColourCase{"RGB32", PixelType::RGB32, true}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

class AudioTest : public SourceTest {
 protected:
  // 160x120 MPEG-4 video with 48 kHz stereo PCM, 30 frames.
  std::string Avi() {
    std::string path = dir_ / "media/av.avi";
    if (!stdfs::exists(path))
      tolvana::testing::MakeVideo(path, "160x120", 30, "25", true, {"-c:v", "mpeg4", "-q:v", "3"});
    return path;
  }
  std::string RawAudio(const std::string& source) {
    std::string raw = dir_ / "raw.pcm";
    tolvana::testing::Ffmpeg({"-i", source, "-f", "s16le", "-c:a", "pcm_s16le", raw});
    return tolvana::testing::ReadFile(raw);
  }
};

TEST_F(AudioTest, AudioOfTheSourceAsTheClipsAudio) {
  std::string source = Avi();
  std::string expected = RawAudio(source);
  for (const char* call : {"AviSource", "DirectShowSource"}) {
    ClipPtr clip = Open(std::string(call) + "(\"" + source + "\")");
    const VideoInfo& vi = clip->GetVideoInfo();
    ASSERT_TRUE(vi.has_audio()) << call;
    EXPECT_TRUE(vi.has_video()) << call;
    EXPECT_EQ(vi.audio_rate, 48000) << call;
    EXPECT_EQ(vi.audio_channels, 2) << call;
    EXPECT_EQ(vi.sample_type, SampleType::Int16) << call;
    ASSERT_EQ(std::size_t(vi.num_audio_samples) * 4, expected.size()) << call;
    std::string got(expected.size(), '\0');
    clip->GetAudio(got.data(), 0, vi.num_audio_samples);
    EXPECT_TRUE(got == expected) << call;
  }
}

TEST_F(AudioTest, AudioSwitchedOffOrAlone) {
  std::string source = Avi();
  EXPECT_FALSE(Open("AviSource(\"" + source + "\",audio=false)")->GetVideoInfo().has_audio());
  EXPECT_FALSE(Open("DirectShowSource(\"" + source + "\",audio=false)")->GetVideoInfo().has_audio());
  // Without the video the audio keeps its place against it.
  VideoInfo both = Open("DirectShowSource(\"" + source + "\")")->GetVideoInfo();
  VideoInfo sound = Open("DirectShowSource(\"" + source + "\",video=false)")->GetVideoInfo();
  EXPECT_FALSE(sound.has_video());
  EXPECT_EQ(sound.num_audio_samples, both.num_audio_samples);
  std::string wav = dir_ / "media/tone.wav";
  tolvana::testing::Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", wav});
  VideoInfo vi = Open("DirectShowSource(\"" + wav + "\")")->GetVideoInfo();
  EXPECT_FALSE(vi.has_video());
  EXPECT_TRUE(vi.has_audio());
  EXPECT_EQ(vi.audio_rate, 44100);
  EXPECT_EQ(vi.num_audio_samples, 44100);
}

struct ErrorCase {
  const char* name;
  const char* script;   // {src} the video, {wav} an audio file, {text} a text file, {missing} no file
  const char* message;  // a part of the error text
};

class SourceErrorTest : public SourceTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SourceErrorTest, FailsWithAMessage) {
  const ErrorCase& c = GetParam();
  std::string wav = dir_ / "media/tone.wav";
  tolvana::testing::Ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", wav});
  std::string script = c.script;
  auto replace = [&](const std::string& key, const std::string& value) {
    script = tolvana::testing::Substituted(script, key, value);
  };
  replace("{src}", Video());
  replace("{wav}", wav);
  replace("{missing}", dir_ / "media/none.mkv");
  std::string text = dir_ / "media/notes.txt";
  std::ofstream(text) << "not a movie\n";
  replace("{text}", text);
  try {
    Open(script);
    FAIL() << "no error for " << script;
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceErrorTest,
    ::testing::Values(
        ErrorCase{"missing_ff", "FFVideoSource(\"{missing}\")", "none.mkv"},
        ErrorCase{"missing_dss", "DirectShowSource(\"{missing}\",fps=25,convertfps=true,audio=false)", "none.mkv"},
        ErrorCase{"missing_avi", "AviSource(\"{missing}\")", "none.mkv"},
        ErrorCase{"no_video", "FFVideoSource(\"{wav}\")", "has no video"},
        ErrorCase{"not_media", "FFVideoSource(\"{text}\")", "notes.txt"},
        ErrorCase{"colour_space", "FFVideoSource(\"{src}\",colorspace=\"XYZ\")", "XYZ"},
        ErrorCase{"nothing_wanted", "DirectShowSource(\"{src}\",audio=false,video=false)", "DirectShowSource"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvana::fs
