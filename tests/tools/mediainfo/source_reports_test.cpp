// exe/encoder/MediaInfo.exe on generated sources: every reading that the job
// makes of its reports takes the video's values, whatever audio follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_media.h"
#include "job/intake/mediainfo_report.h"
#include "platform/files/temp_folder.h"

namespace tolvana {
namespace {

using testing::MediaSpec;

struct SourceCase {
  std::string name;
  MediaSpec media;
  std::optional<std::string> fps;  // the frame rate as the reports give it (none: MediaInfo finds none)
  bool exact_frames;               // the count is the frames made (else MediaInfo's own count of the video)
  std::string video_format;        // the MPEG probe's result
  std::string container;
};

std::ostream& operator<<(std::ostream& out, const SourceCase& c) { return out << c.name; }

const std::vector<std::string> kMpeg4Mp3 = {"-c:v", "mpeg4", "-c:a", "libmp3lame"};
const std::vector<std::string> kH264Aac = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
const std::vector<std::string> kMpeg2Mp2 = {"-c:v", "mpeg2video", "-c:a", "mp2"};

const SourceCase kSources[] = {
    // ffmpeg's AVI and FLV muxers count one empty frame more when the sound starts first.
    {"avi_25_4x3_one_track", {"movie.avi", "25", "4:3", 1, kMpeg4Mp3}, "25.000", false, "", ""},
    {"avi_29_16x9_two_tracks", {"movie.avi", "30000/1001", "16:9", 2, kMpeg4Mp3}, "29.970", false, "", ""},
    {"avi_23_4x3_no_sound", {"movie.avi", "24000/1001", "4:3", 0, {"-c:v", "mpeg4"}}, "23.976", true, "", ""},
    {"mkv_23_16x9_two_tracks", {"movie.mkv", "24000/1001", "16:9", 2, kH264Aac}, "23.976", true, "avc", ""},
    {"mp4_29_16x9_one_track", {"movie.mp4", "30000/1001", "16:9", 1, kH264Aac}, "29.970", true, "avc", ""},
    {"mov_25_4x3_no_sound", {"movie.mov", "25", "4:3", 0, {"-c:v", "mpeg4"}}, "25.000", true, "", ""},
    {"flv_25_4x3_one_track",
     {"movie.flv", "25", "4:3", 1, {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"}},
     "25.000",
     false,
     "",
     ""},
    {"mpeg_ps_25_16x9_one_track",
     {"movie.mpg", "25", "16:9", 1, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
     "25.000",
     false,
     "mpeg2",
     ""},
    {"mpeg_ts_29_4x3_two_tracks",
     {"movie.ts", "30000/1001", "4:3", 2, kMpeg2Mp2},
     "29.970",
     false,
     "mpeg2",
     "transportstream"},
    // MediaInfo finds neither rate nor count in so short an AVC transport stream.
    {"mpeg_ts_avc_23_16x9_no_sound",
     {"movie.ts", "24000/1001", "16:9", 0, {"-c:v", "libx264", "-preset", "ultrafast"}},
     std::nullopt,
     false,
     "avc",
     "transportstream"},
};

class SourceReports : public testing::TempFolderTest, public ::testing::WithParamInterface<SourceCase> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::string error;
    ASSERT_TRUE(testing::MakeMedia(GetParam().media, dir, error)) << error;
    source = dir + GetParam().media.file;
  }

  // The shim's report with `options` before the source path.
  std::string Report(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {testing::DistPath("exe/encoder/MediaInfo.exe")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(source);
    testing::RunResult run = testing::Run(argv, dir);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
  }

  // The frame count of the video.
  std::optional<std::string> Frames() const {
    if (GetParam().exact_frames) return std::to_string(GetParam().media.frames);
    testing::RunResult run = testing::Run({"mediainfo", "--Inform=Video;%FrameCount%", source});
    std::string count = run.out.substr(0, run.out.find('\n'));
    if (count.empty()) return std::nullopt;
    return count;
  }

  std::string DisplayAspectWithSlash() const {
    const std::string& aspect = GetParam().media.aspect;
    size_t colon = aspect.find(':');
    return aspect.substr(0, colon) + "/" + aspect.substr(colon + 1);
  }

  std::string source;
};

TEST_P(SourceReports, ContainerProbeOfTheSourceAnalysisReadsTheVideosRateAndCount) {
  ContainerProbeValues values = ReadContainerProbeReport(Report({"-full"}));
  EXPECT_EQ(values.fps, GetParam().fps);
  EXPECT_EQ(values.frameCount, Frames());
}

TEST_P(SourceReports, MpegProbeFindsTheVideoFormatAndTransportStream) {
  MpegProbeValues values = ReadMpegProbeReport(Report({"-full"}));
  EXPECT_EQ(values.videoFormat, GetParam().video_format);
  EXPECT_EQ(values.container, GetParam().container);
}

TEST_P(SourceReports, AspectProbeReadsTheDisplayAspect) {
  std::string report = Report({"--full"});
  std::optional<std::string> aspect = ReadProbedDisplayAspect(report);
  EXPECT_EQ(aspect, DisplayAspectWithSlash());
  EXPECT_EQ(MapProbedDisplayAspect(aspect.value_or("")), GetParam().media.aspect);
}

TEST_P(SourceReports, SourcePropertiesFromThePlainReport) {
  PictureValues values = ReadSourcePropertiesReport(Report({}));
  EXPECT_EQ(values.width, "320");
  EXPECT_EQ(values.height, "240");
  EXPECT_EQ(values.fps, GetParam().fps);
  EXPECT_EQ(values.frameCount, Frames());
  EXPECT_EQ(NormaliseSourceAspect(values.aspect.value_or("")), GetParam().media.aspect);
}

TEST_P(SourceReports, FullReportRulesOfFallbackAndFfmpegProbe) {
  PictureValues values = ReadFullReport(Report({"-full"}));
  EXPECT_EQ(values.width, "320");
  EXPECT_EQ(values.height, "240");
  EXPECT_EQ(values.fps, GetParam().fps);
  EXPECT_EQ(values.frameCount, Frames());
  // The aspect is written as a ratio with "/", which these rules pass over:
  // the job's own colon ratio stays and is converted for ffmpeg.
  EXPECT_EQ(values.aspect, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Generated, SourceReports, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

class AudioOnlySource : public testing::TempFolderTest {};

TEST_F(AudioOnlySource, GivesNoPictureValuesToAnyReading) {
  std::string error;
  ASSERT_TRUE(testing::MakeMedia({"sound.mp3", "", "", 1, {"-c:a", "libmp3lame"}}, dir, error)) << error;
  const std::string shim = testing::DistPath("exe/encoder/MediaInfo.exe");
  testing::RunResult plain = testing::Run({shim, dir + "sound.mp3"});
  testing::RunResult full = testing::Run({shim, "-full", dir + "sound.mp3"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  ASSERT_EQ(full.code, 0) << full.err;
  EXPECT_NE(plain.out.find("Audio"), std::string::npos) << plain.out;

  PictureValues properties = ReadSourcePropertiesReport(plain.out);
  EXPECT_FALSE(properties.aspect || properties.width || properties.height || properties.frameCount || properties.fps)
      << plain.out;
  PictureValues values = ReadFullReport(full.out);
  EXPECT_FALSE(values.aspect || values.width || values.height || values.frameCount || values.fps) << full.out;
  ContainerProbeValues probe = ReadContainerProbeReport(full.out);
  EXPECT_FALSE(probe.fps || probe.frameCount) << full.out;
  EXPECT_EQ(ReadProbedDisplayAspect(full.out), std::nullopt);
  EXPECT_EQ(ReadMpegProbeReport(full.out).videoFormat, "");
}

}  // namespace
}  // namespace tolvana
