// The readers of MediaInfo reports, line rule by line rule, on report texts
// written here; and the warning of a truncated source made from them.
#include "job/intake/mediainfo_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/intake/truncated_source.h"

namespace tolvana {
namespace {

using Optional = std::optional<std::string>;
const Optional kNone = std::nullopt;

// A report and the picture values a reading takes from it.
struct PictureCase {
  const char* report;
  PictureValues expected;
};

void ExpectPicture(const PictureValues& values, const PictureValues& expected, const std::string& report) {
  EXPECT_EQ(values.aspect, expected.aspect) << report;
  EXPECT_EQ(values.width, expected.width) << report;
  EXPECT_EQ(values.height, expected.height) << report;
  EXPECT_EQ(values.frameCount, expected.frameCount) << report;
  EXPECT_EQ(values.fps, expected.fps) << report;
}

TEST(ContainerProbeReport, FirstWordAfterTheFirstColonOfTheLastMatchingLine) {
  struct Case {
    const char* report;
    Optional frames;
    Optional fps;
  };
  const Case cases[] = {
      {"FrameCount : 250\nFrame rate : 25.000\n", "250", "25.000"},
      {"Frame rate : 23.976 (24000/1001) fps\n", kNone, "23.976"},
      {"Frame rate : 25.000\nFrame rate : 46.875 fps\n", kNone, "46.875"},  // a later line of sound wins
      {"Frame rate mode : Constant\n", kNone, "Constant"},                  // any line holding the text
      {"FrameCount :  250\n", "", kNone},                                   // two blanks: the field is empty
      {"FrameCount : 1 : 2\n", "1", kNone},                                 // the text after the first colon
      {"Framecount : 250\nframe rate : 25\n", kNone, kNone},                // letter case counts
      {"FrameCount: 9\r\nFrame rate:x 12\r\n", "9", "12"},                  // CR LF ends lines too
      {"", kNone, kNone},
  };
  for (const Case& c : cases) {
    ContainerProbeValues values = ReadContainerProbeReport(c.report);
    EXPECT_EQ(values.frameCount, c.frames) << c.report;
    EXPECT_EQ(values.fps, c.fps) << c.report;
  }
}

TEST(MpegProbeReport, RulesInTheirOrderAndTheLastAssignmentWins) {
  struct Case {
    const char* report;
    const char* format;
    const char* container;
  };
  const Case cases[] = {
      {"Codecs Video : MPEG-2 Video\n", "mpeg2", ""},
      {"Format : MPEG-2 Transport Stream\n", "", "transportstream"},
      {"Codec : MPEG-2 Video\n", "mpeg2", ""},
      {"Codec/Family : MPEG-V\n", "mpeg2", ""},
      {"Codec/Family : MPEG-1\n", "mpeg2", ""},
      {"Codecs Video : AVC\n", "avc", ""},
      {"Codec/Info : MPEG-4 AVC\n", "avc", ""},
      {"Codecs Video : VC-1\n", "vc1", ""},
      {"Codecs Video : MPEG-2 Video / AVC\n", "avc", ""},           // one line, later rule
      {"Codecs Video : AVC\nCodec : MPEG-2 Video\n", "mpeg2", ""},  // later line
      {"Codecs Video : VC-1\nFormat : MPEG-2 Transport\n", "vc1", "transportstream"},
      {"Codec : AVC\nFormat : MPEG-TS\ncodecs video : vc-1\n", "", ""},
  };
  for (const Case& c : cases) {
    MpegProbeValues values = ReadMpegProbeReport(c.report);
    EXPECT_EQ(values.videoFormat, c.format) << c.report;
    EXPECT_EQ(values.container, c.container) << c.report;
  }
}

TEST(ProbedDisplayAspect, SecondFieldBetweenTheFirstTwoColonsOfLinesWithASlash) {
  const std::pair<const char*, Optional> cases[] = {
      {"Display Aspect ratio : 16/9\n", "16/9"},
      {"Display Aspect ratio : 4/3\nDisplay Aspect ratio : 16/9\n", "16/9"},
      {"Display Aspect ratio : 2.35\n", kNone},  // no "/"
      {"Display aspect ratio : 16/9\n", kNone},  // letter case counts
      {"Display Aspect ratio : 16/9 : x\n", "16/9"},
      {"Display Aspect ratio :16/9\n", ""},  // no blank before the value
      {"Display Aspect ratio : 4/3\nWidth : 1/2\n", "4/3"},
  };
  for (const auto& [report, aspect] : cases) EXPECT_EQ(ReadProbedDisplayAspect(report), aspect) << report;
}

TEST(ProbedDisplayAspect, MappingOfTheAspectText) {
  const std::pair<const char*, Optional> cases[] = {
      {"16/9", "16:9"}, {"4/3", "4:3"},  {"1/1", "1:1"},  {"2.35", "2.35"},
      {"5/4", "1.25"},  {"16:9", kNone}, {"2.21", kNone}, {"", kNone},
  };
  for (const auto& [aspect, mapped] : cases) EXPECT_EQ(MapProbedDisplayAspect(aspect), mapped) << aspect;
}

TEST(SourcePropertiesReport, AspectWholeAndNumbersAsSecondField) {
  const std::string report =
      "General\n"
      "Format                           : AVI\n"
      "\n"
      "Video\n"
      "Width                            : 720 pixels\n"
      "Height                           : 576 pixels\n"
      "Display aspect ratio             : 16/9\n"
      "Frame rate                       : 25.000 fps\n"
      "FrameCount                       : 1000\n";
  PictureValues values = ReadSourcePropertiesReport(report);
  EXPECT_EQ(values.aspect, "16/9");
  EXPECT_EQ(values.width, "720");
  EXPECT_EQ(values.height, "576");
  EXPECT_EQ(values.fps, "25.000");
  EXPECT_EQ(values.frameCount, "1000");
}

TEST(SourcePropertiesReport, EachRuleOnItsOwnLines) {
  const PictureCase cases[] = {
      {"Pixel aspect ratio : 1.422\nDisplay aspect ratio : 4/3\n", {.aspect = "4/3"}},
      {"Display aspect ratio : 16:9\n", {.aspect = "16"}},  // stops at the second colon
      {"Display Aspect ratio : 16/9\n", {}},                // "aspect" in lower case only
      {"Width : 720\nWidth : 1 280 pixels\n", {.width = "1"}},
      {"Frame rate : 29.970 FPS\n", {}},
      {"Frame rate : 29.970 fps\nOriginal Height : 480 pixels\n", {.height = "480", .fps = "29.970"}},
      {"FrameCount : 12\r\n", {.frameCount = "12"}},
  };
  for (const PictureCase& c : cases) ExpectPicture(ReadSourcePropertiesReport(c.report), c.expected, c.report);
}

TEST(AspectTexts, NormalisationAndFfmpegConversion) {
  const std::pair<const char*, const char*> normalised[] = {
      {"4/3", "4:3"}, {"16/9", "16:9"}, {"1/1", "1:1"},   {"2.35", "16:9"},
      {"5/4", "1:1"}, {"4:3", "4:3"},   {"1.85", "1.85"}, {"", ""},
  };
  for (const auto& [aspect, result] : normalised) EXPECT_EQ(NormaliseSourceAspect(aspect), result) << aspect;
  const std::pair<const char*, const char*> converted[] = {
      {"4:3", "1.3333"}, {"16:9", "1.7777"}, {"1:1", "1"}, {"4/3", "4/3"}, {"2.35", "2.35"}, {"16", "16"},
  };
  for (const auto& [aspect, result] : converted) EXPECT_EQ(ConvertAspectForFfmpeg(aspect), result) << aspect;
}

TEST(FullReport, FiveLineRulesWithTheirExclusions) {
  const std::string report =
      "Video\n"
      "Width                            : 720\n"
      "Width                            : 720 pixels\n"
      "Height                           : 576\n"
      "Height                           : 576 pixels\n"
      "Display Aspect ratio             : 16/9\n"
      "Frame rate                       : 25.000\n"
      "Frame rate                       : 25.000 fps\n"
      "FrameCount                       : 1000\n";
  PictureValues values = ReadFullReport(report);
  EXPECT_EQ(values.width, "720");
  EXPECT_EQ(values.height, "576");
  EXPECT_EQ(values.fps, "25.000");
  EXPECT_EQ(values.frameCount, "1000");
  EXPECT_EQ(values.aspect, kNone);
}

TEST(FullReport, ValueBetweenTheFirstTwoColonsTrimmedOfBlanksOnly) {
  const PictureCase cases[] = {
      {"Display aspect ratio : 1.778\n", {}},  // "Aspect" capitalised only
      {"Aspect ratio : 16:9\n", {.aspect = "16"}},
      {"Display Aspect ratio : 2.35\n", {.aspect = "2.35"}},
      {"FrameCount : 250 frames\n", {.frameCount = "250 frames"}},
      {"Frame rate : 23.976 (24000/1001)\n", {.fps = "23.976 (24000/1001)"}},
      {"Frame rate : 25.000 fps\n", {}},
      {"Height :\t576 \n", {.height = "\t576"}},
      {"Width : 720 pixels\nWidth : 704\n", {.width = "704"}},
      {"Width", {.width = "Width"}},  // no colon: the whole line
  };
  for (const PictureCase& c : cases) ExpectPicture(ReadFullReport(c.report), c.expected, c.report);
}

TEST(FfmpegAudioItems, TextBeforeTheFirstCommaOfEachAudioLine) {
  const std::string report =
      "Input #0, matroska,webm, from 'movie.mkv':\n"
      "  Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps\n"
      "  Stream #0:1(eng): Audio: libfaad (LC), 48000 Hz, stereo, fltp (default)\r\n"
      "  Stream #0:2: Audio: ac3\n"
      "  Stream #0:3: Subtitle: subrip\n"
      "Audio:x, no blank after the colon\n";
  EXPECT_EQ(ReadFfmpegAudioItems(report),
            (std::vector<std::string>{"Stream #0:1(eng): Audio: libfaad (LC)", "Stream #0:2: Audio: ac3"}));
  EXPECT_TRUE(ReadFfmpegAudioItems("").empty());
}

TEST(TruncationMark, YesAfterTheColonOfTheLastLineThatHoldsIt) {
  EXPECT_TRUE(ReadTruncationMark("General\nDuration : 10 s 31 ms\nIsTruncated                      : Yes\r\n"));
  EXPECT_TRUE(ReadTruncationMark("IsTruncated : No\nIsTruncated : Yes\n"));
  EXPECT_FALSE(ReadTruncationMark("IsTruncated : Yes\nIsTruncated : No\n"));
  EXPECT_FALSE(ReadTruncationMark("IsTruncated : yes\n"));
  EXPECT_FALSE(ReadTruncationMark("General\nDuration : 10 s 31 ms\n"));
  EXPECT_FALSE(ReadTruncationMark(""));
}

// ffmpeg's console output of a stream copy to nothing, its progress lines
// ended by CR alone.
const char* kStreamCopyOfACutFile =
    "Input #0, matroska,webm, from 'cut.mkv':\n"
    "  Duration: 00:00:10.03, start: 0.000000, bitrate: 67 kb/s\n"
    "  Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps\n"
    "frame=    1 fps=0.0 q=-1.0 size=N/A time=00:00:00.00 bitrate=N/A speed=N/A    \r"
    "frame=  123 fps=0.0 q=-1.0 Lsize=N/A time=00:00:04.80 bitrate=N/A speed=9.14e+03x    \n";

TEST(StreamCopyReport, TheContainersDurationAndTheLastTimeRead) {
  const StreamCopyDurations cut = ReadStreamCopyReport(kStreamCopyOfACutFile);
  EXPECT_EQ(cut.container, "00:00:10.03");
  EXPECT_EQ(cut.read, "00:00:04.80");
  const StreamCopyDurations unknown = ReadStreamCopyReport("  Duration: N/A, bitrate: N/A\r\n");
  EXPECT_EQ(unknown.container, "N/A");
  EXPECT_EQ(unknown.read, kNone);
  EXPECT_EQ(ReadStreamCopyReport("cut.mkv: Invalid data found when processing input\n").container, kNone);
}

TEST(TruncatedSource, ClockTexts) {
  EXPECT_EQ(ClockTextSeconds("00:00:04.80"), 4.8);
  EXPECT_EQ(ClockTextSeconds("01:02:03"), 3723);
  for (const char* text : {"N/A", "", "00:61:00.00", "00:00:60.00", "00:00:04.80x", "4.8"})
    EXPECT_EQ(ClockTextSeconds(text), std::nullopt) << text;
}

TEST(TruncatedSource, TheWarningGivesBothLengthsWhenLessCanBeRead) {
  EXPECT_EQ(TruncatedSourceWarning("/films/cut.mkv", kStreamCopyOfACutFile),
            "Warning: the source is truncated: /films/cut.mkv (its container says 00:00:10.03, but only 00:00:04.80 "
            "of it can be read)");
  EXPECT_EQ(TruncatedSourceWarning("/films/whole.mkv",
                                   "  Duration: 00:00:10.03, start: 0.000000\n"
                                   "frame=  250 fps=0.0 q=-1.0 Lsize=N/A time=00:00:10.03 bitrate=N/A\n"),
            "")
      << "all that the container says can be read";
  EXPECT_EQ(TruncatedSourceWarning("/films/cut.mp4", "cut.mp4: moov atom not found\n"),
            "Warning: the source is truncated: /films/cut.mp4 (its container says no length, the length that can be "
            "read is unknown)");
}

}  // namespace
}  // namespace tolvana
