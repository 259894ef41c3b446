// The lines of the bbSummary stand-in, read back by the source analysis's
// own reader of the survey: each stream kind where the analysis looks for it.
#include "survey_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/intake/intake_stream_survey.h"
#include "job/intake/intake_track_items.h"

namespace tolvana {
namespace {

using mpeg::StreamFacts;

StreamFacts Facts(int pid, AVMediaType type, AVCodecID codec, const char* language = "", int channels = 0, int rate = 0,
                  std::int64_t bitRate = 0, int width = 0, int height = 0) {
  StreamFacts facts;
  facts.pid = pid;
  facts.type = type;
  facts.codec = codec;
  facts.language = language;
  facts.channels = channels;
  facts.sampleRate = rate;
  facts.bitRate = bitRate;
  facts.width = width;
  facts.height = height;
  return facts;
}

struct SurveyRow {
  StreamFacts stream;
  std::string line;
  std::string audioItem;  // the item the analysis lists, "" for none
};

TEST(SurveyLines, AreReadBackAsTheAnalysisExpects) {
  const SurveyRow rows[] = {
      {Facts(0x100, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG2VIDEO, "", 0, 0, 0, 720, 576),
       "PID 0100, MPEG-2 Video, 720x576", ""},
      {Facts(0x110, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AC3, "eng", 2, 48000, 448000),
       "PID 0110,  AC3 Audio Stream 0, 2ch 48kHz 448kbit ENG", "PID 0110,  AC3 Audio Stream 0, 2ch 48kHz 448kbit ENG"},
      // A language with a "p" in it stands in capitals: the item ends before a lower-case "p".
      {Facts(0x111, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP2, "spa", 2, 44100, 192000),
       "PID 0111, MPEG Audio Stream 1, 2ch 44.1kHz 192kbit SPA",
       "PID 0111, MPEG Audio Stream 1, 2ch 44.1kHz 192kbit SPA"},
      {Facts(0x112, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_DTS, "", 6, 48000), "PID 0112, DTS Audio Stream 2, 6ch 48kHz",
       "PID 0112, DTS Audio Stream 2, 6ch 48kHz"},
      // Kinds the analysis does not list are told in other words.
      {Facts(0x113, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AAC, "jpn", 2, 48000),
       "PID 0113, AAC sound, not listed, 2ch 48kHz JPN", ""},
      {Facts(0x114, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_EAC3, "", 6, 48000), "PID 0114, E-AC3 sound, not listed, 6ch 48kHz",
       ""},
      {Facts(0x120, AVMEDIA_TYPE_SUBTITLE, AV_CODEC_ID_DVD_SUBTITLE), "PID 0120, Subpicture stream 0 = DVD subpicture",
       ""},
      {Facts(0x121, AVMEDIA_TYPE_SUBTITLE, AV_CODEC_ID_DVB_SUBTITLE), "PID 0121, other stream, not listed", ""},
      {Facts(0x1011, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264, "", 0, 0, 0, 1920, 1080), "PID 1011, AVC Video, 1920x1080",
       ""},
  };
  std::vector<StreamFacts> streams;
  std::vector<std::string> items;
  for (const SurveyRow& row : rows) {
    streams.push_back(row.stream);
    if (!row.audioItem.empty()) items.push_back(row.audioItem);
  }
  const std::vector<std::string> lines = bbsummary::SurveyLines(streams);
  ASSERT_EQ(lines.size(), std::size(rows));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], rows[i].line);

  const StreamSurvey survey = ReadStreamSurvey(lines);
  EXPECT_EQ(survey.AudioItems(), items);
  EXPECT_EQ(survey.audioLineCount, 3);
  // The track ids the intake gives DGIndex and ProjectX.
  std::vector<std::string> ids;
  for (const std::string& item : survey.AudioItems()) ids.push_back(TransportStreamTrackId(item));
  EXPECT_EQ(ids, (std::vector<std::string>{"0110", "0111", "0112"}));
  EXPECT_EQ(survey.videoPids, (std::vector<std::string>{"0100", "1011"}));
  EXPECT_EQ(survey.subtitleItems, std::vector<std::string>{"PID 0120, Subpicture stream 0"});
}

TEST(SurveyLines, TwelveAudioStreamsAreListedInTheirOrder) {
  std::vector<StreamFacts> streams;
  for (int i = 0; i < 13; ++i) streams.push_back(Facts(0x200 + i, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AC3, "", 2, 48000));
  const StreamSurvey survey = ReadStreamSurvey(bbsummary::SurveyLines(streams));
  const std::vector<std::string> items = survey.AudioItems();
  // The analysis keeps twelve; the thirteenth has no slot left.
  ASSERT_EQ(items.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(TransportStreamPid(items[std::size_t(i)]), 0x200 + i) << items[std::size_t(i)];
}

}  // namespace
}  // namespace tolvana
