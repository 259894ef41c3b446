// The intake dispatch: the steps of both tables by source type, and the run
// of those steps with the stages in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/intake/intake_dispatch.h"
#include "job/intake/intake_track_items.h"

namespace tolvana {
namespace {

using K = IntakeStepKind;
using Steps = std::vector<IntakeStep>;

struct DispatchCase {
  const char* name;
  int type;
  const char* extension;
  const char* sourcePath;
  const char* track1;
  const char* externalAudio1;
  bool projectX;
  Steps steps;
};

std::ostream& operator<<(std::ostream& out, const DispatchCase& c) { return out << c.name; }

constexpr const char* W = "/out/temp/";
const std::string kAll = AllAudioTracksItem;
// "All Audio Tracks" of a DVD: every track of the chosen chain's VOB.
const std::vector<IntakeStep> kAllOfDvdChain = {{IntakeStepKind::PrepareDvdTitleVob, ""},
                                                {IntakeStepKind::RunDgindexOnSource, ""},
                                                {IntakeStepKind::ConvertExtractedAudioFiles, ""}};

const DispatchCase kCases[] = {
    // Table A: one chosen track.
    {"dvd_folder", 1, "ifo", "/dvd/VIDEO_TS/VTS_01_0.IFO", "80 AC3", "", false, {{K::PrepareDvdTitle, ""}}},
    {"dvd_drive", 10, "ifo", "/media/cdrom0/VIDEO_TS/VTS_02_0.IFO", "80 AC3", "", false, {{K::PrepareDvdTitle, ""}}},
    {"program_stream", 0, "mpg", "/src/movie.mpg", "80 AC3", "", false, {{K::IndexMpegSource, ""}}},
    {"transport_stream", 2, "ts", "/src/movie.ts", "PID 0110, AC3", "", false, {{K::IndexMpegSource, ""}}},
    {"transport_stream_projectx",
     2,
     "ts",
     "/src/movie.ts",
     "PID 0110, AC3",
     "",
     true,
     {{K::DemuxWithProjectX, ""}, {K::ConvertExtractedAudioFiles, ""}, {K::RunDgindexOnDemuxed, "movie"}}},
    // The demuxed video is named after the source without its extension,
    // whatever the extension's length.
    {"transport_m2t_projectx_prefix",
     2,
     "m2t",
     "/src/rec.m2t",
     "NONE",
     "",
     true,
     {{K::DemuxWithProjectX, ""}, {K::ConvertExtractedAudioFiles, ""}, {K::RunDgindexOnDemuxed, "rec"}}},
    {"transport_trp_projectx_prefix",
     2,
     "trp",
     "/src/news.at.ten.trp",
     "NONE",
     "",
     true,
     {{K::DemuxWithProjectX, ""}, {K::ConvertExtractedAudioFiles, ""}, {K::RunDgindexOnDemuxed, "news.at.ten"}}},
    {"elementary_video",
     6,
     "m2v",
     "/src/movie.m2v",
     "NONE",
     "",
     false,
     {{K::IndexElementaryVideo, ""}, {K::ImportExternalAudio, ""}}},
    {"d2v_project", 3, "d2v", "/src/movie.d2v", "NONE", "", false, {{K::ImportExternalAudio, ""}}},
    {"avisynth_script",
     9,
     "avs",
     "/src/movie.avs",
     "/music/a.ac3",
     "/music/a.ac3",
     false,
     {{K::ImportExternalAudio, ""}}},
    {"avc_m2ts_track",
     8,
     "m2ts",
     "/src/00001.m2ts",
     "movie T80 3_2ch.ac3",
     "",
     false,
     {{K::SetAudioInput1, "movie T80 3_2ch.ac3"}, {K::ConvertExtractedAudioFiles, ""}}},
    {"dga_external_track_file_part",
     81,
     "dga",
     "/src/movie.dga",
     "/music/extra.ac3",
     "/music/extra.ac3",
     false,
     {{K::SetAudioInput1, "extra.ac3"}, {K::ConvertExtractedAudioFiles, ""}}},
    {"vc1_track",
     82,
     "m2ts",
     "/src/00001.m2ts",
     "00001 - 2 - AC3, 6 channels.ac3",
     "",
     false,
     {{K::SetAudioInput1, "00001 - 2 - AC3, 6 channels.ac3"}, {K::ConvertExtractedAudioFiles, ""}}},
    {"avc_m2ts_no_track", 8, "m2ts", "/src/00001.m2ts", "NONE", "", false, {}},
    {"container_avi",
     4,
     "avi",
     "/src/movie.avi",
     "Stream #0:1: Audio: mp3",
     "",
     false,
     {{K::ConvertExtractedAudioFiles, ""}}},
    {"container_dga_through_ffmpeg",
     4,
     "dga",
     "/src/00001.m2ts",
     "NONE",
     "",
     false,
     {{K::ConvertExtractedAudioFiles, ""}}},
    // A WMV's tracks are listed and copied out like any probed container's.
    {"container_wmv",
     4,
     "wmv",
     "/src/movie.wmv",
     "Stream #0:1: Audio: wmav2 (a1[0][0][0] / 0x0161)",
     "",
     false,
     {{K::ConvertExtractedAudioFiles, ""}}},
    // An MPEG stream read through FFmpegSource: its tracks are a container's.
    {"vob_through_ffmpeg",
     4,
     "vob",
     "/src/movie.vob",
     "80: AC3 2/0 48K 192K",
     "",
     false,
     {{K::ConvertExtractedAudioFiles, ""}}},
    {"ts_through_ffmpeg",
     4,
     "ts",
     "/src/rec.ts",
     "PID 0110,  AC3 Audio Stream 0, 2ch 48kHz",
     "",
     false,
     {{K::ConvertExtractedAudioFiles, ""}}},
    {"container_mov",
     4,
     "mov",
     "/src/movie.mov",
     "Stream #0:1[0x2]: Audio: libfaad (LC) (mp4a / 0x6134706D)",
     "",
     false,
     {{K::ConvertExtractedAudioFiles, ""}}},
    {"audio_only_nothing", 5, "ac3", "/src/movie.ac3", "movie.ac3", "", false, {}},
    {"dvr_ms_nothing", 7, "dvr-ms", "/src/rec.dvr-ms", "rec.dvr-ms", "", false, {}},
    // Table B: "All Audio Tracks".
    {"all_dvd_folder_ifo", 1, "ifo", "/dvd/VIDEO_TS/VTS_03_0.IFO", kAll.c_str(), "", false, kAllOfDvdChain},
    {"all_dvd_folder_vob", 1, "vob", "/dvd/VIDEO_TS/VTS_03_1.VOB", kAll.c_str(), "", false, kAllOfDvdChain},
    {"all_dvd_drive", 10, "ifo", "/media/cdrom0/VIDEO_TS/VTS_02_0.IFO", kAll.c_str(), "", false, kAllOfDvdChain},
    {"all_program_stream",
     0,
     "vob",
     "/src/movie.vob",
     kAll.c_str(),
     "",
     false,
     {{K::RunDgindex, "/src/movie.vob"}, {K::ConvertExtractedAudioFiles, ""}}},
    {"all_elementary",
     6,
     "m2v",
     "/src/movie.m2v",
     kAll.c_str(),
     "",
     false,
     {{K::IndexElementaryVideo, ""}, {K::ConvertExtractedAudioFiles, ""}}},
    {"all_transport_projectx",
     2,
     "ts",
     "/src/movie.ts",
     kAll.c_str(),
     "",
     true,
     {{K::DemuxWithProjectX, ""}, {K::RunDgindexOnDemuxed, ""}, {K::ConvertExtractedAudioFiles, ""}}},
    {"all_transport_dgindex",
     2,
     "ts",
     "/src/movie.ts",
     kAll.c_str(),
     "",
     false,
     {{K::RunDgindex, "/src/movie.ts"}, {K::ConvertExtractedAudioFiles, ""}}},
    {"all_container", 4, "mkv", "/src/movie.mkv", kAll.c_str(), "", false, {{K::ConvertExtractedAudioFiles, ""}}},
    {"all_avc_m2ts", 8, "m2ts", "/src/00001.m2ts", kAll.c_str(), "", false, {{K::ConvertExtractedAudioFiles, ""}}},
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, StepsOfTheTables) {
  const DispatchCase& c = GetParam();
  DispatchInputs in;
  in.sourceType = c.type;
  in.extension = c.extension;
  in.sourcePath = c.sourcePath;
  in.workDir = W;
  in.dvdIfoPath = "/media/cdrom0/VIDEO_TS/VTS_04_0.IFO";
  in.audioTrack1 = c.track1;
  in.externalAudio1 = c.externalAudio1;
  in.useProjectX = c.projectX;
  const Steps steps = IntakeDispatchSteps(in);
  ASSERT_EQ(steps.size(), c.steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, c.steps[i].kind) << "step " << i;
    EXPECT_EQ(steps[i].text, c.steps[i].text) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, Dispatch, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DispatchTexts, DgindexParametersAndTitleSet) {
  EXPECT_EQ(DispatchDgindexParameters("/src/movie.ts", "/out/temp/"),
            "-FO=0 -OM=2 -YR=2 -AIF=[/src/movie.ts] -OF=[/out/temp/movie] -exit -minimize");
  EXPECT_EQ(TitleSetOfIfo("/dvd/VIDEO_TS/VTS_01_0.IFO"), "VTS_01");
  EXPECT_EQ(TitleSetOfIfo("VTS_12_0.IFO"), "VTS_12");
  // A name shorter than an IFO name gives what is there, never more.
  EXPECT_EQ(TitleSetOfIfo("a.ifo"), "a.ifo");
  EXPECT_EQ(TitleSetOfIfo(""), "");
}

}  // namespace
}  // namespace tolvana
