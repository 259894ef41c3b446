// The tsMuxeR stand-in: its reading of m2ts.meta as the program writes it,
// and runs on media made at test time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "generated_media.h"
#include "meta_file.h"
#include "timed_movie.h"

namespace tolvana::testing {
namespace {

using tsmuxer::Meta;
using tsmuxer::ReadMeta;

TEST(TsMuxerMeta, TheProgramsJobFile) {
  Meta meta;
  std::string error;
  ASSERT_TRUE(ReadMeta({"MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --split-size=4479MB",
                        "V_MPEG4/ISO/AVC,\"/w/movie.264\", fps=23.976, insertSEI, contSPS",
                        "A_AC3, \"/w/audio1.ac3\", timeshift=0, lang=eng",
                        "A_AAC, \"/w/audio_enc_2_track1.aac\", timeshift=-40ms, lang="},
                       meta, error))
      << error;
  EXPECT_EQ(4479LL * 1024 * 1024, meta.splitBytes);
  ASSERT_EQ(3u, meta.tracks.size());
  EXPECT_EQ("V_MPEG4/ISO/AVC", meta.tracks[0].codec);
  EXPECT_EQ("/w/movie.264", meta.tracks[0].file);
  EXPECT_EQ("23.976", meta.tracks[0].fps);
  EXPECT_EQ("eng", meta.tracks[1].language);
  EXPECT_EQ("", meta.tracks[2].language);
  EXPECT_EQ("-40", meta.tracks[2].timeshiftMs);
  // The Blu-ray options and the stream parameters are noted, not honoured.
  EXPECT_EQ(5u, meta.notes.size());
}

TEST(TsMuxerMeta, Refusals) {
  const std::vector<std::vector<std::string>> refused = {
      {"MUXOPT --vbv-len=500"},                                        // no tracks
      {"V_MPEG4/ISO/AVC, movie.264, fps=25"},                          // no quoted file
      {"S_HDMV/PGS, \"/w/s.sup\""},                                    // not muxed
      {"MUXOPT --split-size=bigMB", "A_AC3, \"/w/a.ac3\", lang=eng"},  // no size
  };
  for (const auto& lines : refused) {
    Meta meta;
    std::string error;
    EXPECT_FALSE(ReadMeta(lines, meta, error)) << lines[0];
    EXPECT_FALSE(error.empty());
  }
}

class TsMuxerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = (std::filesystem::temp_directory_path() /
              ("tolvana-tsmuxer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid())))
                 .string() +
             "/";
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(
        MakeMedia({"movie.264", "25", "4:3", 0, {"-c:v", "libx264", "-g", "10", "-f", "h264"}, 50}, folder, error))
        << error;
    ASSERT_TRUE(MakeMedia({"a.ac3", "", "", 1, {"-c:a", "ac3"}, 50}, folder, error)) << error;
    ASSERT_TRUE(MakeMedia({"b.mp3", "", "", 1, {"-c:a", "libmp3lame"}, 50}, folder, error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void WriteMeta(const std::string& muxopt, const std::string& fps) { WriteMeta(muxopt, fps, folder + "movie.264"); }
  void WriteMeta(const std::string& muxopt, const std::string& fps, const std::string& video) {
    std::ofstream(folder + "m2ts.meta") << muxopt << "\r\nV_MPEG4/ISO/AVC,\"" << video << "\", fps=" << fps
                                        << ", insertSEI, contSPS\r\nA_AC3, \"" << folder
                                        << "a.ac3\", timeshift=0, lang=eng\r\nA_MP3, \"" << folder
                                        << "b.mp3\", timeshift=0, lang=\r\n";
  }
  RunResult TsMuxer(const std::string& output) {
    return testing::Run({DistPath("exe/matroska/tsMuxeR.exe"), folder + "m2ts.meta", output}, folder);
  }
  std::string folder;
};

TEST_F(TsMuxerRunTest, BdavPacketsWithTheTracksAndLanguages) {
  WriteMeta("MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --vbv-len=500", "29.97");
  const RunResult result = TsMuxer(folder + "o.m2ts");
  ASSERT_EQ(0, result.code) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("--vbv-len=500 is accepted and ignored"));
  const RunResult probe =
      testing::Run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,r_frame_rate:stream_tags=language",
                    "-of", "compact=nk=0", "-show_programs", "-select_streams", "v", folder + "o.m2ts"});
  // ffprobe lists a transport stream's streams under its program and again on their own.
  auto streams = StreamsOf(folder + "o.m2ts");
  ASSERT_EQ(6u, streams.size());
  streams.erase(streams.begin(), streams.begin() + 3);
  EXPECT_EQ(0u, streams[0].find("h264,video"));
  EXPECT_EQ(0u, streams[1].find("ac3,audio"));
  EXPECT_EQ(0u, streams[2].find("mp3,audio"));
  EXPECT_NE(std::string::npos, probe.out.find("r_frame_rate=30000/1001")) << probe.out;
  const RunResult languages = testing::Run({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                            "stream_tags=language", "-of", "csv=p=0", folder + "o.m2ts"});
  EXPECT_NE(std::string::npos, languages.out.find("eng")) << languages.out;
  std::ifstream in(folder + "o.m2ts", std::ios::binary);
  char packet[2 * 192];
  ASSERT_TRUE(in.read(packet, sizeof packet));
  EXPECT_EQ('G', packet[4]);
  EXPECT_EQ('G', packet[192 + 4]);
}

// x264's stream with B-frames and their pyramid at the program's rates (as
// m2ts.meta writes them), with AC-3 and MP3 tracks: the transport stream
// shows the frames in their order at the rate, the sound with the picture.
// A rate asked that is not the encoder's own (a frame-rate change) is the
// movie's.
TEST_F(TsMuxerRunTest, VideoTimedByItsFrameOrderAtTheRate) {
  struct Case {
    const char* made;  // the encoder's rate
    const char* fps;   // fps= of the video line
    const char* rate;  // the movie's
  };
  const Case cases[] = {{"25", "25", "25"},
                        {"24000/1001", "23.976", "24000/1001"},
                        {"30000/1001", "29.97", "30000/1001"},
                        {"25", "23.976", "24000/1001"}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("made at ") + c.made + ", fps=" + c.fps);
    const std::string work = folder + "case" + std::to_string(++number) + "/";
    std::filesystem::create_directories(work);
    std::string error;
    ASSERT_TRUE(MakeVideo(kX264Pyramid, c.made, 48, work, error)) << error;
    WriteMeta("MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --vbv-len=500", c.fps, work + kX264Pyramid.file);
    const RunResult result = TsMuxer(work + "o.m2ts");
    ASSERT_EQ(0, result.code) << result.err;
    ExpectTimedMovie(work + "o.m2ts", kX264Pyramid, work, c.rate, 2, false);
  }
}

// A raw MPEG-2 stream comes in coded order with B-frames and no times: each
// picture gets its time from the order and the rate.
TEST_F(TsMuxerRunTest, Mpeg2StreamIsTimedAtItsRate) {
  std::string error;
  ASSERT_TRUE(
      MakeMedia({"movie.m2v", "25", "16:9", 0, {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-f", "mpeg2video"}, 50},
                folder, error))
      << error;
  std::ofstream(folder + "m2ts.meta")
      << "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --vbv-len=500\r\nV_MPEG-2, \"" << folder
      << "movie.m2v\", fps=25\r\nA_AC3, \"" << folder << "a.ac3\", timeshift=0, lang=eng\r\n";
  const RunResult result = TsMuxer(folder + "o.m2ts");
  ASSERT_EQ(0, result.code) << result.err;
  auto streams = StreamsOf(folder + "o.m2ts");
  ASSERT_EQ(4u, streams.size());
  EXPECT_EQ(0u, streams[2].find("mpeg2video,video")) << streams[2];
  EXPECT_EQ(0u, streams[3].find("ac3,audio")) << streams[3];
  const RunResult frames =
      testing::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                    "stream=nb_read_frames", "-of", "csv=p=0", folder + "o.m2ts"});
  EXPECT_EQ("50", frames.out.substr(0, frames.out.find_first_of(",\n"))) << frames.out;
  const RunResult decoded = testing::Run({"ffmpeg", "-v", "error", "-i", folder + "o.m2ts", "-f", "null", "-"});
  EXPECT_EQ("", decoded.err) << "a full decode without an error line";
}

TEST_F(TsMuxerRunTest, SplitSizeGivesNumberedParts) {
  const auto size = std::filesystem::file_size(folder + "movie.264");
  WriteMeta(
      "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --split-size=" + std::to_string(size / 2 / 1024 + 1) + "KB",
      "25");
  const RunResult result = TsMuxer(folder + "o.m2ts");
  ASSERT_EQ(0, result.code) << result.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "o.split.1.m2ts"));
  EXPECT_TRUE(std::filesystem::exists(folder + "o.split.2.m2ts"));
  EXPECT_FALSE(std::filesystem::exists(folder + "o.m2ts"));
}

TEST_F(TsMuxerRunTest, ExistingOutputIsNeverReplaced) {
  WriteMeta("MUXOPT --vbv-len=500", "25");
  std::ofstream(folder + "o.m2ts") << "finished";
  const RunResult result = TsMuxer(folder + "o.m2ts");
  EXPECT_NE(0, result.code);
  EXPECT_NE(std::string::npos, result.err.find("exists"));
  EXPECT_EQ(8u, std::filesystem::file_size(folder + "o.m2ts"));
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find("partial")) << entry.path();
}

TEST_F(TsMuxerRunTest, MissingTrackOrJobFileFailsOnStandardError) {
  std::ofstream(folder + "m2ts.meta") << "A_AC3, \"" << folder << "none.ac3\", lang=eng\r\n";
  RunResult result = TsMuxer(folder + "o.m2ts");
  EXPECT_NE(0, result.code);
  EXPECT_NE(std::string::npos, result.err.find("cannot open"));
  result = testing::Run({DistPath("exe/matroska/tsMuxeR.exe"), folder + "none.meta", folder + "o.m2ts"}, folder);
  EXPECT_NE(0, result.code);
  EXPECT_FALSE(std::filesystem::exists(folder + "o.m2ts"));
}

}  // namespace
}  // namespace tolvana::testing
