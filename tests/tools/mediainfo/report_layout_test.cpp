// The report layout of the MediaInfo shim, from mediainfo JSON documents
// written here, read back by the job's readers.
#include "report_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "job/intake/mediainfo_report.h"

namespace tolvana {
namespace {

using mediainfo::FormatReport;
using mediainfo::OldAspectText;
using mediainfo::ReportKind;

std::string Document(const std::string& tracks) {
  return R"({"creatingLibrary":{"name":"MediaInfoLib","version":"23.04"},"media":{"@ref":"x","track":[)" + tracks +
         "]}}";
}

std::string MustFormat(const std::string& tracks, ReportKind kind) {
  std::string report;
  std::string error;
  EXPECT_TRUE(FormatReport(Document(tracks), kind, report, error)) << error;
  return report;
}

const char* kVideo720 =
    R"({"@type":"Video","Format":"MPEG Video","Format_Version":"2","Width":"720","Height":"576",)"
    R"("DisplayAspectRatio":"1.778","DisplayAspectRatio_String":"16:9","FrameRate":"25.000","FrameCount":"250"})";
// Audio stream `order` with the rate and count items that mediainfo gives sound.
std::string AudioWithRate(int order) {
  return R"({"@type":"Audio","@typeorder":")" + std::to_string(order) +
         R"x(","Format":"AAC","FrameRate":"46.875","FrameRate_String":"46.875 FPS (1024 SPF)",)x"
         R"("FrameCount":"94","Channels":"2","Channels_String":"2 channels","Language":"en","Language_String":"English"})";
}

TEST(OldAspectText, RatiosOfWholeNumbersTakeASlashAndNToOneTheBareNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"16:9", "16/9"},   {"4:3", "4/3"},     {"1:1", "1/1"}, {"5:4", "5/4"}, {"2.35:1", "2.35"},
      {"2.40:1", "2.40"}, {"1.778", "1.778"}, {"", ""},       {"a:b", "a:b"}, {"1:2:3", "1:2:3"},
  };
  for (const auto& [modern, old] : cases) EXPECT_EQ(OldAspectText(modern), old) << modern;
}

TEST(ReportLayout, SoundAfterThePictureLeavesEveryReadingWithTheVideosValues) {
  const std::string tracks = std::string(R"({"@type":"General","Format":"Matroska","FrameRate":"25.000",)") +
                             R"("FrameCount":"250"},)" + kVideo720 + "," + AudioWithRate(1) + "," + AudioWithRate(2);
  std::string full = MustFormat(tracks, ReportKind::Full);
  std::string plain = MustFormat(tracks, ReportKind::Plain);

  ContainerProbeValues probe = ReadContainerProbeReport(full);
  EXPECT_EQ(probe.fps, "25.000");
  EXPECT_EQ(probe.frameCount, "250");
  PictureValues values = ReadFullReport(full);
  EXPECT_EQ(values.fps, "25.000");
  EXPECT_EQ(values.frameCount, "250");
  EXPECT_EQ(values.width, "720");
  EXPECT_EQ(values.height, "576");
  EXPECT_EQ(ReadProbedDisplayAspect(full), "16/9");
  PictureValues properties = ReadSourcePropertiesReport(plain);
  EXPECT_EQ(properties.aspect, "16/9");
  EXPECT_EQ(properties.fps, "25.000");
  EXPECT_EQ(properties.frameCount, "250");
  EXPECT_EQ(properties.width, "720");

  EXPECT_NE(full.find("\nAudio #2\n"), std::string::npos) << full;
  EXPECT_NE(plain.find("Channel(s)                       : 2 channels\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Language                         : English\n"), std::string::npos) << plain;
}

TEST(ReportLayout, MpegProbeResultsByFormat) {
  struct Case {
    const char* name;
    std::string tracks;
    const char* video_format;
    const char* container;
  };
  const Case cases[] = {
      {"MPEG-1 video",
       R"({"@type":"General","Format":"MPEG-PS"},{"@type":"Video","Format":"MPEG Video","Format_Version":"1"})",
       "mpeg2", ""},
      {"MPEG-2 in a transport stream",
       R"({"@type":"General","Format":"MPEG-TS"},{"@type":"Video","Format":"MPEG Video","Format_Version":"2"},{"@type":"Audio","Format":"MPEG Audio","Format_Version":"1"})",
       "mpeg2", "transportstream"},
      {"VC-1 in a Blu-ray stream", R"({"@type":"General","Format":"BDAV"},{"@type":"Video","Format":"VC-1"})", "vc1",
       "transportstream"},
      {"AVC in Matroska", R"({"@type":"General","Format":"Matroska"},{"@type":"Video","Format":"AVC"})", "avc", ""},
      {"MPEG-4 Visual in AVI",
       R"({"@type":"General","Format":"AVI","Format_Info":"Audio Video Interleave"},{"@type":"Video","Format":"MPEG-4 Visual"})",
       "", ""},
      {"sound alone",
       R"({"@type":"General","Format":"MPEG Audio"},{"@type":"Audio","Format":"MPEG Audio","Format_Version":"1"})", "",
       ""},
  };
  for (const Case& c : cases) {
    MpegProbeValues values = ReadMpegProbeReport(MustFormat(c.tracks, ReportKind::Full));
    EXPECT_EQ(values.videoFormat, c.video_format) << c.name;
    EXPECT_EQ(values.container, c.container) << c.name;
  }
}

TEST(ReportLayout, OnlyGeneralVideoAudioAndTextSectionsAreWritten) {
  std::string report = MustFormat(
      R"({"@type":"General","Format":"MPEG-4"},{"@type":"Image","Format":"JPEG","Width":"64","Height":"64"},)"
      R"({"@type":"Text","Format":"UTF-8","Language":"de","Language_String":"German"},{"@type":"Menu","Format":"x"})",
      ReportKind::Full);
  EXPECT_EQ(report,
            "General\n"
            "Format                           : MPEG-4\n"
            "\n"
            "Text\n"
            "Format                           : UTF-8\n"
            "Language                         : German\n");
}

TEST(ReportLayout, ItemsMediainfoLacksAreLeftOut) {
  // A variable-rate video: no rate and no count.
  std::string report = MustFormat(R"({"@type":"Video","Format":"AVC","Width":"640","Height":"480"})", ReportKind::Full);
  PictureValues values = ReadFullReport(report);
  EXPECT_EQ(values.fps, std::nullopt);
  EXPECT_EQ(values.frameCount, std::nullopt);
  EXPECT_EQ(values.width, "640");
  EXPECT_EQ(ReadProbedDisplayAspect(report), std::nullopt);
  EXPECT_EQ(report.find("aspect"), std::string::npos);
}

TEST(ReportLayout, AnAspectWithoutARatioOfWholeNumbersReachesTheFfmpegProbe) {
  std::string report = MustFormat(
      R"({"@type":"Video","Format":"AVC","DisplayAspectRatio":"2.350","DisplayAspectRatio_String":"2.35:1"})",
      ReportKind::Full);
  EXPECT_EQ(ReadFullReport(report).aspect, "2.35");
  EXPECT_EQ(ReadProbedDisplayAspect(report), std::nullopt);
  EXPECT_EQ(NormaliseSourceAspect(
                ReadSourcePropertiesReport(
                    MustFormat(R"({"@type":"Video","DisplayAspectRatio_String":"2.35:1"})", ReportKind::Plain))
                    .aspect.value_or("")),
            "16:9");
}

TEST(ReportLayout, AFileShorterThanItsHeaderSaysIsMarkedInTheGeneralSection) {
  const std::string cut =
      MustFormat(R"({"@type":"General","Format":"Matroska","Duration":"10.031","Duration_String":"10 s 31 ms",)"
                 R"("extra":{"IsTruncated":"Yes"}})",
                 ReportKind::Plain);
  EXPECT_EQ(cut,
            "General\n"
            "Format                           : Matroska\n"
            "Duration                         : 10 s 31 ms\n"
            "IsTruncated                      : Yes\n");
  EXPECT_TRUE(ReadTruncationMark(cut));
  EXPECT_FALSE(ReadTruncationMark(
      MustFormat(R"({"@type":"General","Format":"Matroska","extra":{"x":"y"}})", ReportKind::Plain)));
}

TEST(ReportLayout, TextThatIsNoMediainfoDocumentIsRefused) {
  for (const char* text : {"", "not json", "[]", R"({"media":null})", R"({"media":{"track":{}}})"}) {
    std::string report;
    std::string error;
    EXPECT_FALSE(FormatReport(text, ReportKind::Plain, report, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace tolvana
