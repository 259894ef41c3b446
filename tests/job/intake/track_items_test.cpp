// The track items: each writer and its parser, and the transport-stream
// survey that fills the audio stream table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/intake/intake_stream_survey.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/mediainfo_report.h"

namespace tolvana {
namespace {

// Items are the lines with "Audio:", trimmed and cut at the first comma after the codec, so the
// video line gives none and three remain. The number is read from the item text itself, past a
// language tag "(eng)" or an id "[0x1c1]", and may have more than one digit: "#0:13[0x1c1]" gives
// 13.
TEST(FfmpegAudioItems, StreamIndexComesFromTheItemText) {
  const std::string report =
      "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 fps\n"
      "  Stream #0:1: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\n"
      "  Stream #0:2(eng): Audio: libfaad (LC), 48000 Hz, stereo\n"
      "  Stream #0:13[0x1c1]: Audio: mp2, 48000 Hz\n";
  const std::vector<std::string> items = ReadFfmpegAudioItems(report);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "Stream #0:1: Audio: mp3");
  EXPECT_EQ(FfmpegAudioItemStreamIndex(items[0]), 1);
  EXPECT_EQ(FfmpegAudioItemStreamIndex(items[1]), 2);
  EXPECT_EQ(FfmpegAudioItemStreamIndex(items[2]), 13);
  // Audio before video (as in some FLV files): the index is the file's own.
  EXPECT_EQ(FfmpegAudioItemStreamIndex("Stream #0:0: Audio: mp3"), 0);
  // None of these has a digit after a "#0:", so they give no index at all, which is different from
  // index 0. The last one has the colon but no number behind it.
  for (const char* other : {"NONE", "All Audio Tracks", "movie.ac3", "Stream #0", "Stream #0:: Audio"})
    EXPECT_EQ(FfmpegAudioItemStreamIndex(other), std::nullopt) << other;
}

// "Audio Stream: " is 14 characters long, so the item starts at offset 14. A line of another kind
// gives no item, while the bare label gives an empty one. The item is cut at 100 characters: 150
// become 100.
TEST(DgindexAudioItems, FromTheFifteenthCharacter) {
  EXPECT_EQ(DgindexAudioItem("Audio Stream: 80: AC3 3/2 48K 448K"), "80: AC3 3/2 48K 448K");
  EXPECT_EQ(ProgramStreamTrackNumber(*DgindexAudioItem("Audio Stream: 81: MPA 2/0")), "81");
  EXPECT_EQ(DgindexAudioItem("Video Type: MPEG2"), std::nullopt);
  EXPECT_EQ(DgindexAudioItem("Audio Stream:"), "");
  EXPECT_EQ(DgindexAudioItem("Audio Stream: " + std::string(150, 'x'))->size(), 100u);
}

// The audio item ends before " presentation delay", the subtitle item before " =". A track id runs
// from the space after "PID" to the comma, or to the end of the text when there is no comma, hence
// "0110 AC3"; without the space it is empty.
TEST(SurveyItems, TextsIdsAndPids) {
  EXPECT_EQ(SurveyAudioItem("PID 0110,  AC3 Audio Stream 1 (3/2) presentation delay 20ms"),
            "PID 0110,  AC3 Audio Stream 1 (3/2)");
  EXPECT_EQ(SurveyAudioItem("PID 0110,  AC3 Audio Stream 1"), "PID 0110,  AC3 Audio Stream 1");
  EXPECT_EQ(TransportStreamTrackId("PID 0110,  AC3 Audio Stream 1"), "0110");
  EXPECT_EQ(TransportStreamTrackId("PID0110"), "");
  EXPECT_EQ(TransportStreamTrackId("PID 0110 AC3"), "0110 AC3");
  EXPECT_EQ(SurveySubtitleItem("  Subpicture stream 0x20 = English"), "Subpicture stream 0x20");
  EXPECT_EQ(SurveyVideoPid("PID 1011, MPEG-2 Video 720x576"), "1011");
  EXPECT_EQ(PidItem("1011"), "PID: 1011");
  EXPECT_EQ(PidOfPidItem(PidItem("1011")), "1011");
  // The PID read back from an item is at most ten characters long.
  EXPECT_EQ(PidOfPidItem("PID: 0123456789ABCDEF"), "0123456789");
  EXPECT_EQ(PidOfPidItem("PID:"), "");
  EXPECT_EQ(FileItem("/media/films/a b.ac3"), "a b.ac3");
}

// A CR follows each line, the last one too, and then comes a fixed tail of three CRs and an LF.
// For no lines only the tail is left.
TEST(Checkmedia, LinesJoinedWithCrAndReadBack) {
  EXPECT_EQ(CheckmediaText({"a", "b"}), "a\rb\r\r\r\r\n");
  EXPECT_EQ(CheckmediaText({}), "\r\r\r\n");
}

StreamSurvey Survey(const std::vector<std::string>& lines) { return ReadStreamSurvey(lines); }

TEST(StreamSurveyReading, AudioSubtitlesAndVideo) {
  const StreamSurvey survey = Survey({
      "Transport stream survey",
      "PID 1011, MPEG-2 Video 720x576 25fps",
      "PID 1012, MPEG-2 Video 720x576 25fps",
      "PID 0110,  AC3 Audio Stream 1 parameters",
      "PID 0111, MPEG Audio Stream 0 parameters",
      "PID 0112, DTS Audio Stream 2",
      "  Subpicture stream 0x20 = English",
  });
  EXPECT_TRUE(survey.anyLine);
  EXPECT_EQ(survey.videoPids, (std::vector<std::string>{"1011", "1012"}));
  EXPECT_EQ(survey.subtitleItems, (std::vector<std::string>{"Subpicture stream 0x20"}));
  EXPECT_EQ(survey.audioLineCount, 3);
  // The items come in slot order, not in the order of the lines: the digit after "Audio Stream" is
  // the slot, so PID 0111 with stream 0 goes before PID 0110 with stream 1. The word "parameters"
  // is cut off.
  EXPECT_EQ(survey.AudioItems(),
            (std::vector<std::string>{"PID 0111, MPEG Audio Stream 0", "PID 0110,  AC3 Audio Stream 1",
                                      "PID 0112, DTS Audio Stream 2"}));
}

// Where each audio line lands in the table.
struct SlotCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<int> slots;  // the slot of each line, in order
  // The slot filled most recently, which need not be the highest one; a stream without a digit is
  // placed after it.
  int lastSlot;
};

// In the last case the digits fill slot 2 and then slot 0. The first private stream goes after
// slot 0, into 1; the next one would take 2, finds it filled and goes to 3.
TEST(StreamSurveyReading, SlotsOfTheAudioLines) {
  const SlotCase cases[] = {
      {"same_stream_digit_goes_to_the_next_slot",
       {"PID 0110,  AC3 Audio Stream 1", "PID 0111,  AC3 Audio Stream 1", "PID 0112,  AC3 Audio Stream 1"},
       {1, 2, 3},
       3},
      {"private_stream_takes_the_slot_after_the_last_one",
       {"PID 0110, MPEG Audio Stream 0", "PID 0111, Private AC3 Audio Stream", "PID 0112, Private AC3 Audio Stream"},
       {0, 1, 2},
       2},
      {"private_stream_skips_a_filled_slot",
       {"PID 0110, DTS Audio Stream 2", "PID 0111, DTS Audio Stream 0", "PID 0112, Private AC3 Audio Stream",
        "PID 0113, Private AC3 Audio Stream"},
       {2, 0, 1, 3},
       3},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamSurvey survey = Survey(c.lines);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(survey.audioSlots[c.slots[i]], c.lines[i]) << i;
    EXPECT_EQ(survey.lastSlot, c.lastSlot);
    EXPECT_EQ(survey.audioLineCount, static_cast<int>(c.lines.size()));
    // The list runs up to and including the slot numbered as the count. The first case depends on
    // that: three streams in slots 1 to 3, and slot 3 is still listed.
    EXPECT_EQ(survey.AudioItems().size(), c.lines.size());
  }
}

TEST(StreamSurveyReading, NothingBeyondTheTwelveSlots) {
  std::vector<std::string> lines;
  // Counting from 10 keeps the PIDs at four digits, 0110 to 0124, each stream calling itself 9.
  for (int i = 0; i < 15; ++i) lines.push_back("PID 01" + std::to_string(10 + i) + ", MPEG Audio Stream 9");
  const StreamSurvey survey = Survey(lines);
  // Dropped streams are counted too, so the count can be larger than the table and the listing has
  // to stop at slot 11 by itself.
  EXPECT_EQ(survey.audioLineCount, 15);
  // Slots 9, 10 and 11 are filled; the other twelve streams are dropped.
  EXPECT_EQ(survey.AudioItems().size(), 3u);
  EXPECT_EQ(survey.audioSlots[11], "PID 0112, MPEG Audio Stream 9");
  // A digit that is not there (the line ends after "m") reads as slot 0.
  EXPECT_EQ(Survey({"MPEG Audio Stream"}).audioSlots[0], "MPEG Audio Stream");
}

TEST(StreamSurveyReading, SlotsBeyondTheCountAreNotListed) {
  // One stream that calls itself stream 5: the count is 1, so slots 0 and 1 are listed.
  const StreamSurvey survey = Survey({"PID 0110,  AC3 Audio Stream 5"});
  EXPECT_EQ(survey.audioSlots[5], "PID 0110,  AC3 Audio Stream 5");
  EXPECT_TRUE(survey.AudioItems().empty());
  EXPECT_FALSE(Survey({}).anyLine);
}

}  // namespace
}  // namespace tolvana
