// The classification of a job's source: the rules in their order, each later
// rule overriding the earlier ones, and the files each kind brings along.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "job/intake/source_classification.h"

namespace tolvana {
namespace {

struct ClassCase {
  const char* name;
  const char* extension;
  const char* sourcePath;  // "" gives "/media/movie.<extension>"
  const char* drive;
  bool ffmpeg, lossless, dssAudioVideo;
  int vc1Demuxed;
  int filterBefore;
  std::optional<std::string> dgaLine;
  int type;
  int filter;
  const char* newPath;  // "" when the path stays
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c) { return out << c.name; }

constexpr const char* N = "NONE";

const ClassCase kCases[] = {
    // name                       ext      path    drive     ff     lossl  dss    vc1 before dga           type filter
    // path
    {"mpeg_program_stream", "mpg", "", N, false, false, false, 0, 1, std::nullopt, 0, 1, ""},
    {"vob", "vob", "", N, false, false, false, 0, 1, std::nullopt, 0, 1, ""},
    {"unknown_extension", "xyz", "", N, false, false, false, 0, 1, std::nullopt, 0, 1, ""},
    {"dvd_folder_ifo", "ifo", "", N, false, false, false, 0, 1, std::nullopt, 1, 1, ""},
    {"source_none", "", "NONE", N, false, false, false, 0, 1, std::nullopt, 1, 1, ""},
    {"dvd_drive_with_source_none", "", "NONE", "/media/cdrom0", false, false, false, 0, 1, std::nullopt, 10, 1, ""},
    {"dvd_drive_over_ifo", "ifo", "", "/media/cdrom0", false, false, false, 0, 1, std::nullopt, 10, 1, ""},
    {"transport_ts", "ts", "", N, false, false, false, 0, 1, std::nullopt, 2, 1, ""},
    {"transport_tp", "tp", "", N, false, false, false, 0, 1, std::nullopt, 2, 1, ""},
    {"transport_trp", "trp", "", N, false, false, false, 0, 1, std::nullopt, 2, 1, ""},
    {"transport_m2t", "m2t", "", N, false, false, false, 0, 1, std::nullopt, 2, 1, ""},
    // A transport-stream extension wins over a DVD drive chosen at the same time.
    {"transport_over_dvd_drive", "ts", "", "/media/cdrom0", false, false, false, 0, 1, std::nullopt, 2, 1, ""},
    {"d2v_project", "d2v", "", N, false, false, false, 0, 1, std::nullopt, 3, 1, ""},
    {"avi", "avi", "", N, false, false, false, 0, 0, std::nullopt, 4, 1, ""},
    {"mkv", "mkv", "", N, false, false, false, 0, 1, std::nullopt, 4, 1, ""},
    {"ogm", "ogm", "", N, false, false, false, 0, 1, std::nullopt, 4, 1, ""},
    {"wmv", "wmv", "", N, false, false, false, 0, 1, std::nullopt, 4, 1, ""},
    {"mp4", "mp4", "", N, false, false, false, 0, 1, std::nullopt, 4, 1, ""},
    {"mov", "mov", "", N, false, false, false, 0, 1, std::nullopt, 4, 1, ""},
    {"flv", "flv", "", N, false, false, false, 0, 1, std::nullopt, 4, 1, ""},
    {"mkv_ffmpegsource", "mkv", "", N, true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"mkv_dss_audio_video", "mkv", "", N, false, false, true, 0, 1, std::nullopt, 4, 0, ""},
    // With the lossless pre-render the filter is left for the pre-render to set.
    {"mkv_lossless_keeps_filter", "mkv", "", N, false, true, false, 0, 4, std::nullopt, 4, 4, ""},
    {"mkv_lossless_ffmpegsource", "mkv", "", N, true, true, false, 0, 1, std::nullopt, 4, 2, ""},
    {"audio_ac3", "ac3", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_wav", "wav", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_dts", "dts", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_aac", "aac", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_mp4a", "mp4a", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_mp3", "mp3", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_ogg", "ogg", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_pcm", "pcm", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_mpa", "mpa", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_lpcm", "lpcm", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_mp2", "mp2", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_m2a", "m2a", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_wma", "wma", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"audio_flac", "flac", "", N, false, false, false, 0, 1, std::nullopt, 5, 1, ""},
    {"elementary_m2v", "m2v", "", N, false, false, false, 0, 1, std::nullopt, 6, 1, ""},
    {"elementary_m1v", "m1v", "", N, false, false, false, 0, 1, std::nullopt, 6, 1, ""},
    {"elementary_mpv", "mpv", "", N, false, false, false, 0, 1, std::nullopt, 6, 1, ""},
    {"dvr_ms", "dvr-ms", "", N, false, false, false, 0, 1, std::nullopt, 7, 1, ""},
    {"avc_m2ts", "m2ts", "", N, false, false, false, 0, 1, std::nullopt, 8, 1, ""},
    {"dga_project", "dga", "", N, false, false, false, 0, 1, std::nullopt, 81, 1, ""},
    {"vc1_demuxed_m2ts", "m2ts", "", N, false, false, false, 1, 1, std::nullopt, 82, 1, ""},
    // Rule 12 leaves a demuxed VC-1 source alone: it keeps type 82.
    {"vc1_demuxed_ffmpegsource", "m2ts", "", N, true, false, false, 1, 1, std::nullopt, 82, 1, ""},
    {"avisynth_script", "avs", "", N, false, false, false, 0, 1, std::nullopt, 9, 1, ""},
    // Rule 8: the m2ts named by the AVC index project becomes the source.
    {"dga_ffmpegsource_m2ts_line", "dga", "", N, true, false, false, 0, 1, "/media/BDMV/00001.m2ts", 4, 2,
     "/media/BDMV/00001.m2ts"},
    {"dga_ffmpegsource_no_line", "dga", "", N, true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"dga_line_without_ffmpeg", "dga", "", N, false, false, false, 0, 1, "/media/BDMV/00001.m2ts", 81, 1, ""},
    // Rule 11: DSS x A/V makes every kind a container but the DVD ones.
    {"dss_on_vob", "vob", "", N, false, false, true, 0, 1, std::nullopt, 4, 0, ""},
    {"dss_on_d2v", "d2v", "", N, false, false, true, 0, 1, std::nullopt, 4, 0, ""},
    {"dss_on_ifo_stays_dvd", "ifo", "", N, false, false, true, 0, 1, std::nullopt, 1, 1, ""},
    {"dss_on_dvd_drive_stays", "", "NONE", "/media/cdrom0", false, false, true, 0, 1, std::nullopt, 10, 1, ""},
    // Rule 12, for every kind of source, after rule 11.
    {"ffmpeg_on_vob", "vob", "", N, true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"ffmpeg_on_ts", "ts", "", N, true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"ffmpeg_on_avs", "avs", "", N, true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"ffmpeg_on_audio", "ac3", "", N, true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"ffmpeg_on_dvd_drive", "", "NONE", "/media/cdrom0", true, false, false, 0, 1, std::nullopt, 4, 2, ""},
    {"ffmpeg_and_dss_on_mkv", "mkv", "", N, true, false, true, 0, 1, std::nullopt, 4, 2, ""},
};

class Classify : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Classify, TypeFilterAndSource) {
  const ClassCase& c = GetParam();
  ClassificationInputs in;
  in.extension = c.extension;
  in.sourcePath = *c.sourcePath ? std::string(c.sourcePath) : std::string("/media/movie.") + c.extension;
  in.dvdDriveText = c.drive;
  in.useFfmpegSource = c.ffmpeg;
  in.preProcessLossless = c.lossless;
  in.directShowAudioVideo = c.dssAudioVideo;
  in.vc1Demuxed = c.vc1Demuxed;
  in.sourceFilter = c.filterBefore;
  in.dgaM2tsLine = c.dgaLine;
  const Classification out = ClassifySourceKind(in);
  EXPECT_EQ(out.sourceType, c.type);
  EXPECT_EQ(out.sourceFilter, c.filter);
  EXPECT_EQ(out.sourcePath, *c.newPath ? std::string(c.newPath) : in.sourcePath);
}

INSTANTIATE_TEST_SUITE_P(Rules, Classify, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// Of the container kind, the ones whose tracks ffmpeg lists and copies out;
// OGM and WMV are read whole. The extension comes lower-cased.
TEST(ContainerExtensions, ProbedContainersAreTheOnesWithListedTracks) {
  for (const char* e : {"avi", "mkv", "mp4", "mov", "flv", "wmv"}) {
    EXPECT_TRUE(IsContainerExtension(e)) << e;
    EXPECT_TRUE(IsProbedContainerExtension(e)) << e;
  }
  for (const char* e : {"ogm", "dvr-ms", "m2ts", "mp4a", "MOV", "WMV", ""})
    EXPECT_FALSE(IsProbedContainerExtension(e)) << e;
}

struct ActionCase {
  const char* extension;
  int vc1Demuxed;
  IndexProjectAction project;
  SideFilePattern sideFiles;
  bool externalTracks;
};

TEST(IntakeFileActions, EachKindBringsItsFiles) {
  const ActionCase cases[] = {
      {"d2v", 0, IndexProjectAction::CopyD2v, SideFilePattern::None, false},
      {"m2ts", 0, IndexProjectAction::CopyAnalysedDga, SideFilePattern::MovieFiles, false},
      {"dga", 0, IndexProjectAction::CopyDga, SideFilePattern::MovieFiles, true},
      {"m2ts", 1, IndexProjectAction::None, SideFilePattern::ChannelFiles, false},
      {"mkv", 0, IndexProjectAction::None, SideFilePattern::None, false},
      {"ts", 0, IndexProjectAction::None, SideFilePattern::None, false},
      {"avs", 0, IndexProjectAction::None, SideFilePattern::None, false},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " vc1Demuxed " + std::to_string(c.vc1Demuxed));
    const IntakeFileActions actions = IntakeFileActionsFor(c.extension, c.vc1Demuxed);
    EXPECT_EQ(actions.indexProject, c.project);
    EXPECT_EQ(actions.sideFiles, c.sideFiles);
    EXPECT_EQ(actions.copyExternalTracks, c.externalTracks);
  }
}

}  // namespace
}  // namespace tolvana
