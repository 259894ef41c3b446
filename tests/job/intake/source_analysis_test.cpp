// AnalyseSource on sources made at test time, through the MediaInfo and
// ffmpeg shims of the program folder: the frame count and rate, the track
// items and the source kind that the job's classification then gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated_media.h"
#include "intake_window.h"
#include "job/intake/source_classification.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using testing::Items;
using testing::MediaSpec;

// Generates small media files or writes deliberately bad ones, runs AnalyseSource on them and
// compares the job record, the track lists and the status bar text with what is expected. A test
// puts the path into both ThisJob() and the source gadget, analyses, and then often calls
// ClassifySource, which builds on what the analysis left in the record. Good media and bad input
// are table-driven, and single tests cover odd names, DVD sources, DirectShow and the state of the
// gadgets. The expected track items are literal tool output, so they depend on the wording of the
// MediaInfo and ffmpeg shims that toolsDir points to.
const std::vector<std::string> kMpeg4Mp3 = {"-c:v", "mpeg4", "-c:a", "libmp3lame"};
const std::vector<std::string> kH264Aac = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};

// The same text that the base fixture puts into the frame count and rate, so finding it again
// means that nothing has written to them.
const char* const kUnset = "unset";

struct MediaCase {
  const char* name;
  // What MakeMedia generates: file name, frame rate, aspect, number of sound tracks and the codec
  // arguments.
  MediaSpec media;
  // The frame count and rate after the analysis: "unset" when no probe ran;
  // "frames" for the video's count as MediaInfo gives it.
  const char* frameCount;
  // The rate as text with three decimals: a source made at 30000/1001 is expected as "29.970".
  const char* fps;
  std::vector<std::string> track1;  // items of GadgetAudioTrack1
  const char* track1Chosen;         // its selected item
  // The second track list never offers "All Audio Tracks". In the cases here it holds streams only
  // for the program stream and the transport stream, and "NONE" alone for the others.
  std::vector<std::string> track2;
  std::vector<std::string> subtitles1;
  // Set by ClassifySource and not by the analysis: 0 for the program stream, 2 for the transport
  // stream, 4 for the containers and 5 for the bare mp3.
  int type;
  int filter;
};

// Gives GoogleTest a readable name to print for a failing case instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const MediaCase& c) { return out << c.name; }

// The first track list when no audio stream was found; "All Audio Tracks" is then the selected
// item.
const std::vector<std::string> kNoneAll = {"NONE", "All Audio Tracks"};
const std::vector<std::string> kNone = {"NONE"};
const std::vector<std::string> kSubs = {"NONE", "RIP ALL SUBS"};
// The video is stream 0 in these files, so the sound tracks are numbered from 1.
const char* const kMp3Avi = "Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055)";
const char* const kMp3Avi2 = "Stream #0:2: Audio: mp3 (U[0][0][0] / 0x0055)";
// MOV and MP4 items also show the track's id in brackets, one above the stream number: stream 1
// has id 0x2. The MP4 items in the table have "(und)" after it as well.
const char* const kAacMov = "Stream #0:1[0x2]: Audio: libfaad (LC) (mp4a / 0x6134706D)";
const char* const kAacMov2 = "Stream #0:2[0x3]: Audio: libfaad (LC) (mp4a / 0x6134706D)";
// The stream number after the codec counts from 0 on its own and is not taken from the PID: PID
// 0101 is stream 0 and PID 0102 is stream 1.
const char* const kMpaTs1 = "PID 0101, MPEG Audio Stream 0, 1ch 48kHz 384kbit";
const char* const kMpaTs2 = "PID 0102, MPEG Audio Stream 1, 1ch 48kHz 384kbit";

// A literal count such as "24" pins the number itself, while "frames" only asks that the analysis
// agrees with MediaInfo run separately on the same file. The rows are positional, and several
// neighbouring fields share a type, so swapped lists or numbers would still compile.
const MediaCase kMedia[] = {
    {"avi_25_4x3_one_track",
     {"movie.avi", "25", "4:3", 1, kMpeg4Mp3},
     "frames",
     "25.000",
     {"NONE", kMp3Avi, "All Audio Tracks"},
     kMp3Avi,
     kNone,
     kSubs,
     4,
     1},
    {"avi_29_16x9_two_tracks",
     {"movie.avi", "30000/1001", "16:9", 2, kMpeg4Mp3},
     "frames",
     "29.970",
     {"NONE", kMp3Avi, kMp3Avi2, "All Audio Tracks"},
     kMp3Avi,
     kNone,
     kSubs,
     4,
     1},
    {"avi_23_4x3_no_sound",
     {"movie.avi", "24000/1001", "4:3", 0, {"-c:v", "mpeg4"}},
     "24",
     "23.976",
     kNoneAll,
     "All Audio Tracks",
     kNone,
     kSubs,
     4,
     1},
    {"mkv_23_16x9_two_tracks",
     {"movie.mkv", "24000/1001", "16:9", 2, kH264Aac},
     "24",
     "23.976",
     {"NONE", "Stream #0:1: Audio: libfaad (LC)", "Stream #0:2: Audio: libfaad (LC)", "All Audio Tracks"},
     "Stream #0:1: Audio: libfaad (LC)",
     kNone,
     kSubs,
     4,
     1},
    {"mp4_29_16x9_one_track",
     {"movie.mp4", "30000/1001", "16:9", 1, kH264Aac},
     "24",
     "29.970",
     {"NONE", "Stream #0:1[0x2](und): Audio: libfaad (LC) (mp4a / 0x6134706D)", "All Audio Tracks"},
     "Stream #0:1[0x2](und): Audio: libfaad (LC) (mp4a / 0x6134706D)",
     kNone,
     kSubs,
     4,
     1},
    // MOV is probed as MP4 is; its items carry no language.
    {"mov_25_4x3_one_track",
     {"movie.mov", "25", "4:3", 1, {"-c:v", "mpeg4", "-c:a", "aac"}},
     "frames",
     "25.000",
     {"NONE", kAacMov, "All Audio Tracks"},
     kAacMov,
     kNone,
     kSubs,
     4,
     1},
    {"mov_29_16x9_two_tracks",
     {"movie.mov", "30000/1001", "16:9", 2, kH264Aac},
     "24",
     "29.970",
     {"NONE", kAacMov, kAacMov2, "All Audio Tracks"},
     kAacMov,
     kNone,
     kSubs,
     4,
     1},
    {"mov_25_4x3_no_sound",
     {"movie.mov", "25", "4:3", 0, {"-c:v", "mpeg4"}},
     "frames",
     "25.000",
     kNoneAll,
     "All Audio Tracks",
     kNone,
     kSubs,
     4,
     1},
    // FLV puts the sound first: its item carries stream 0.
    {"flv_25_4x3_one_track",
     {"movie.flv", "25", "4:3", 1, {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"}},
     "frames",
     "25.000",
     {"NONE", "Stream #0:0: Audio: mp3", "All Audio Tracks"},
     "Stream #0:0: Audio: mp3",
     kNone,
     kSubs,
     4,
     1},
    // A program stream's tracks are listed by DGIndex's preview (its log is
    // written in the analysis folder, not beside the source); a transport
    // stream's by the stream survey, which this program folder does not hold yet.
    {"mpeg_ps_25_16x9_one_track",
     {"movie.mpg", "25", "16:9", 1, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
     kUnset,
     kUnset,
     {"NONE", "c0: MPA 1ch 48K 128K", "All Audio Tracks"},
     "c0: MPA 1ch 48K 128K",
     {"NONE", "c0: MPA 1ch 48K 128K"},
     kSubs,
     0,
     1},
    // The stream survey lists the audio streams by their PIDs.
    {"mpeg_ts_29_4x3_two_tracks",
     {"movie.ts", "30000/1001", "4:3", 2, {"-c:v", "mpeg2video", "-c:a", "mp2"}},
     kUnset,
     kUnset,
     {"NONE", kMpaTs1, kMpaTs2, "All Audio Tracks"},
     kMpaTs1,
     {"NONE", kMpaTs1, kMpaTs2},
     kSubs,
     2,
     1},
    {"audio_only_mp3",
     {"tone.mp3", "25", "", 1, {"-c:a", "libmp3lame"}},
     kUnset,
     kUnset,
     {"tone.mp3"},
     "tone.mp3",
     kNone,
     kNone,
     5,
     1},
    {"audio_only_mp4",
     {"tone.mp4", "25", "", 1, {"-c:a", "aac"}},
     kUnset,
     kUnset,
     {"NONE", "Stream #0:0[0x1](und): Audio: libfaad (LC) (mp4a / 0x6134706D)", "All Audio Tracks"},
     "Stream #0:0[0x1](und): Audio: libfaad (LC) (mp4a / 0x6134706D)",
     kNone,
     kSubs,
     4,
     1},
};

// Takes the parameter through WithParamInterface because IntakeWindowTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class AnalyseMedia : public testing::IntakeWindowTest, public ::testing::WithParamInterface<MediaCase> {};

// Two stages are checked in turn on one file: first the counts, the rate and the lists left by the
// analysis, then the type and filter that ClassifySource derives from them.
TEST_P(AnalyseMedia, CountsItemsAndKind) {
  const MediaCase& c = GetParam();
  std::string error;
  // Generation has to succeed before anything else is worth checking, and the generator's own
  // error text is added to the failure.
  ASSERT_TRUE(testing::MakeMedia(c.media, source, error)) << error;
  ThisJob().source.sourcePath = source + c.media.file;
  // The gadget gets the same path as the record, so the window and the job agree on the source
  // before the analysis starts.
  gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
  AnalyseSource();

  std::string frames = c.frameCount;
  if (frames == "frames") {
    const testing::RunResult run =
        testing::Run({"mediainfo", "--Inform=Video;%FrameCount%", ThisJob().source.sourcePath});
    // Keeps only the first line of the output. Without a line end, find returns npos and substr
    // takes the whole text.
    frames = run.out.substr(0, run.out.find('\n'));
  }
  EXPECT_EQ(ThisJob().source.frameCountText, frames);
  EXPECT_EQ(ThisJob().source.fpsText, c.fps);
  EXPECT_EQ(Items(GadgetAudioTrack1), c.track1);
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), c.track1Chosen);
  EXPECT_EQ(Items(GadgetAudioTrack2), c.track2);
  EXPECT_EQ(Items(GadgetSubtitleTrack1), c.subtitles1);
  // The second subtitle list stays at "NONE" even where the first offers "RIP ALL SUBS".
  EXPECT_EQ(Items(GadgetSubtitleTrack2), kNone);
  EXPECT_EQ(gui::GetText(GadgetSubtitleTrack1), "NONE");
  // The analysis must leave the path alone, since the classification works from it next.
  EXPECT_EQ(ThisJob().source.sourcePath, source + c.media.file);

  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, c.type);
  EXPECT_EQ(ThisJob().source.sourceFilter, c.filter);
  // Nothing was written beside the source.
  EXPECT_EQ(testing::NamesIn(source), std::vector<std::string>{c.media.file});
}

// The case name becomes the last part of the test name, so it may hold only letters, digits and
// underscores and must not repeat.
INSTANTIATE_TEST_SUITE_P(Generated, AnalyseMedia, ::testing::ValuesIn(kMedia),
                         [](const ::testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.name); });

class AnalyseSourceTest : public testing::IntakeWindowTest {
 protected:
  // May be called several times in one test. Nothing is reset in between, so values of an earlier
  // source stay in the record unless the analysis or the test replaces them.
  void Analyse(const std::string& path) {
    ThisJob().source.sourcePath = path;
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
    AnalyseSource();
  }
  // Makes an AVI at 25 frames a second with one mp3 track, which is why the tests using it expect
  // the rate "25.000" and the item kMp3Avi.
  void MakeAvi(const std::string& file) {
    std::string error;
    ASSERT_TRUE(testing::MakeMedia({file, "25", "4:3", 1, kMpeg4Mp3}, source, error)) << error;
  }
};

// A script is not probed, so the frame count keeps its start text. The first list still offers
// "All Audio Tracks", although no stream is listed, and the classification gives type 9.
TEST_F(AnalyseSourceTest, ScriptSourceAsksForAudioAndListsNoStream) {
  testing::WriteAll(source + "movie.avs", "Version()\n");
  Analyse(source + "movie.avs");
  EXPECT_EQ(ThisJob().source.sourceExtension, "avs");
  EXPECT_EQ(ThisJob().source.frameCountText, "unset");
  EXPECT_EQ(Items(GadgetAudioTrack1), kNoneAll);
  EXPECT_EQ(Items(GadgetAudioTrack2), kNone);
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 9);
}

TEST_F(AnalyseSourceTest, ExtensionIsTakenInLowerCase) {
  MakeAvi("MOVIE.AVI");
  Analyse(source + "MOVIE.AVI");
  EXPECT_EQ(ThisJob().source.sourceExtension, "avi");
  EXPECT_EQ(ThisJob().source.fpsText, "25.000");
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", kMp3Avi, "All Audio Tracks"}));
}

// With the DirectShow box set, the file name takes the place of the stream items, and "All Audio
// Tracks" is not offered. The rate is still probed. The type stays 4, but the filter becomes 0,
// where the same kind of file otherwise gets 1.
TEST_F(AnalyseSourceTest, DirectShowReadsTheWholeFileAsItsOnlyTrack) {
  MakeAvi("movie.avi");
  gui::SetState(GadgetDirectShowAudioVideo, 1);
  Analyse(source + "movie.avi");
  EXPECT_EQ(ThisJob().source.fpsText, "25.000");
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", "movie.avi"}));
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "movie.avi");
  EXPECT_EQ(Items(GadgetAudioTrack2), kNone);
  EXPECT_EQ(Items(GadgetSubtitleTrack1), kNone);
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 4);
  EXPECT_EQ(ThisJob().source.sourceFilter, 0);
}

TEST_F(AnalyseSourceTest, OgmAndDvrMsAreReadWhole) {
  for (const auto& [file, type] : std::vector<std::pair<std::string, int>>{{"rec.dvr-ms", 7}, {"film.ogm", 4}}) {
    SCOPED_TRACE(file);
    // 1024 bytes of one letter are no real recording. The file is listed all the same, so its
    // single track item cannot come from a stream found inside it.
    testing::WriteAll(source + file, std::string(1024, 'R'));
    Analyse(source + file);
    EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", file}));
    EXPECT_EQ(gui::GetText(GadgetAudioTrack1), file);
    EXPECT_EQ(Items(GadgetAudioTrack2), kNone);
    EXPECT_EQ(Items(GadgetSubtitleTrack1), kNone);
    ClassifySource();
    EXPECT_EQ(ThisJob().source.sourceType, type);
  }
}

// An IFO that is none, and a drive without a disc: the DVD analysis runs
// and says what it could not read (the DVD tests have real discs).
TEST_F(AnalyseSourceTest, DvdSourcesGoToTheDvdAnalysis) {
  testing::WriteAll(source + "VTS_01_0.IFO", std::string(2048, 'I'));
  Analyse(source + "VTS_01_0.IFO");
  EXPECT_EQ(ThisJob().source.sourceExtension, "ifo");
  // Checked before any ClassifySource: for an IFO the analysis itself already sets type 1.
  EXPECT_EQ(ThisJob().source.sourceType, 1);
  EXPECT_NE(ThisJob().source.sourceAnalysisFailure.find("vstrip_ifo.exe wrote no"), std::string::npos)
      << ThisJob().source.sourceAnalysisFailure;
  // The subtitle choice is offered even though the IFO could not be read.
  EXPECT_EQ(Items(GadgetSubtitleTrack1), kSubs);

  // The drive's folder is added as an item before its text is selected. With "NONE" as the source
  // path, the analysis turns to the chosen drive and looks for title sets in its VIDEO_TS folder,
  // which does not exist here.
  gui::AddItem(GadgetDvdDrive, -1, folder + "no-disc");
  gui::SetText(GadgetDvdDrive, folder + "no-disc");
  Analyse("NONE");
  EXPECT_NE(
      ThisJob().source.sourceAnalysisFailure.find("no DVD title set (VTS_nn_0.IFO) in " + folder + "no-disc/VIDEO_TS/"),
      std::string::npos)
      << ThisJob().source.sourceAnalysisFailure;
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 10);
}

// The list holds the file name alone, without "NONE", and no subtitles are offered. 512 equal
// bytes are enough, so the item does not depend on a stream being recognised.
TEST_F(AnalyseSourceTest, BareAc3IsItsOwnTrack) {
  testing::WriteAll(source + "sound.ac3", std::string(512, '\x0b'));
  Analyse(source + "sound.ac3");
  EXPECT_EQ(Items(GadgetAudioTrack1), std::vector<std::string>{"sound.ac3"});
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "sound.ac3");
  EXPECT_EQ(Items(GadgetSubtitleTrack1), kNone);
  EXPECT_EQ(Items(GadgetSubtitleTrack2), kNone);
}

TEST_F(AnalyseSourceTest, FfmpegSourceBoxIsEnabledForContainers) {
  MakeAvi("movie.avi");
  // Both boxes start in the opposite of the expected state, so the checks below can pass only if
  // the analysis switches them.
  gui::DisableControl(GadgetUseFfmpegSource, true);
  gui::DisableControl(GadgetUseProjectX, false);
  Analyse(source + "movie.avi");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetUseFfmpegSource));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetUseProjectX));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetCustomProjectXIni));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetChapter));
}

// Analyses the same file twice. With an end frame set, previewFps keeps its 25; once the end frame
// is empty, the next analysis sets it to 0 and clears the label text.
TEST_F(AnalyseSourceTest, TrimLabelClearedOnlyWithoutTrim) {
  MakeAvi("movie.avi");
  gui::SetText(GadgetTrimOrModText, "MOD16");
  previewFps = 25;
  trimEndFrame = "100";
  Analyse(source + "movie.avi");
  EXPECT_EQ(previewFps, 25);
  trimEndFrame.clear();
  Analyse(source + "movie.avi");
  EXPECT_EQ(previewFps, 0);
  EXPECT_EQ(gui::GetText(GadgetTrimOrModText), "");
}

// Bad input: the analysis ends with a status bar text and lists no stream.
struct BadCase {
  const char* name;
  const char* file;     // created in the source folder unless `missing`
  const char* content;  // bytes of the file
  bool missing;
  // Only the beginning is fixed; a failing check prints the whole status bar text.
  const char* status;  // the beginning of the status bar text
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.name; }

// Three kinds of bad input: a file that is not there, an empty one, and plain text under a media
// extension. Each kind is tried with a container extension and with an MPEG one, so both ways of
// analysing have to notice it.
const BadCase kBad[] = {
    {"missing_avi", "gone.avi", "", true, "Source not found: "},
    {"missing_ts", "gone.ts", "", true, "Source not found: "},
    {"empty_avi", "empty.avi", "", false, "Source is empty (0 bytes): "},
    {"empty_mpg", "empty.mpg", "", false, "Source is empty (0 bytes): "},
    {"text_as_mkv", "notes.mkv", "these are notes, not a movie\n", false, "No video or audio stream found in "},
    {"text_as_ts", "notes.ts", "these are notes, not a movie\n", false, "No video or audio stream found in "},
};

// Builds on AnalyseSourceTest to use its Analyse helper and takes the case through the parameter
// interface.
class BadSource : public AnalyseSourceTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSource, StatusTextAndNoStreams) {
  const BadCase& c = GetParam();
  if (!c.missing) testing::WriteAll(source + c.file, c.content);
  Analyse(source + c.file);
  // rfind with position 0 can match only at the very start, so the result 0 means that the text
  // begins with the expected words.
  EXPECT_EQ(gui::GetText(StatusBarMain).rfind(c.status, 0), 0u) << gui::GetText(StatusBarMain);
  EXPECT_EQ(ThisJob().source.frameCountText, "unset");
  EXPECT_EQ(ThisJob().source.fpsText, "unset");
  // Whether "All Audio Tracks" is offered is left open here; what matters is that no item names a
  // stream.
  for (const int combo : {GadgetAudioTrack1, GadgetAudioTrack2})
    for (const std::string& item : Items(combo)) EXPECT_TRUE(item == "NONE" || item == "All Audio Tracks") << item;
  // Bad input is reported in the status bar only and must not open a message.
  EXPECT_TRUE(gui::ShownMessages().empty());
  // The source folder must hold just what the test put there, or nothing at all for a missing
  // file.
  EXPECT_EQ(testing::NamesIn(source), c.missing ? std::vector<std::string>{} : std::vector<std::string>{c.file});
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadSource, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(AnalyseSourceTest, TruncatedFileGivesWhatItsHeadersHold) {
  std::string error;
  ASSERT_TRUE(testing::MakeMedia({"whole.mkv", "25", "16:9", 2, kH264Aac}, source, error)) << error;
  const std::string whole = testing::ReadAll(source + "whole.mkv");
  // The first 3000 bytes keep the headers, so the rate can still be read. Which streams are still
  // listed is left open, and only the first and last items are checked.
  testing::WriteAll(source + "cut.mkv", whole.substr(0, 3000));
  Analyse(source + "cut.mkv");
  EXPECT_EQ(ThisJob().source.fpsText, "25.000");
  EXPECT_EQ(Items(GadgetAudioTrack1).front(), "NONE");
  EXPECT_EQ(Items(GadgetAudioTrack1).back(), "All Audio Tracks");
  // Cut inside its first cluster, the file keeps no frame at all.
  testing::WriteAll(source + "stub.mkv", whole.substr(0, 40));
  // With 40 bytes left no stream is found, and the list falls back to its two fixed items.
  Analyse(source + "stub.mkv");
  EXPECT_EQ(Items(GadgetAudioTrack1), kNoneAll);
}

// Names with blanks, non-ASCII letters and shell characters reach the tools
// as one argument each.
TEST_F(AnalyseSourceTest, NamesWithBlanksAndNonAsciiLetters) {
  // Each name would be split or read differently by a shell: blanks, brackets and "&", letters of
  // more than one byte, then a single quote, ";" and "$".
  for (const std::string name : {"my movie (2009) & co.avi", "Ça va – été.avi", "a'b;$x.avi"}) {
    SCOPED_TRACE(name);
    MakeAvi(name);
    // Puts the start text back, because otherwise the "25.000" of the round before would satisfy
    // the check even if this name was never probed.
    ThisJob().source.frameCountText = ThisJob().source.fpsText = "unset";
    Analyse(source + name);
    EXPECT_EQ(ThisJob().source.fpsText, "25.000");
    EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", kMp3Avi, "All Audio Tracks"}));
  }
}

// These characters end the analysis before any probe: the rate keeps its start text, and the list
// holds "NONE" without "All Audio Tracks".
TEST_F(AnalyseSourceTest, NameWithQuoteOrControlCharacterIsNotProbed) {
  for (const std::string name : {"say \"cheese\".avi", "two\nlines.avi", "tab\there.avi"}) {
    SCOPED_TRACE(name);
    MakeAvi("plain.avi");
    // The file is made under a plain name and then renamed, so making it does not depend on the
    // generator accepting the odd name.
    std::rename((source + "plain.avi").c_str(), (source + name).c_str());
    Analyse(source + name);
    EXPECT_EQ(gui::GetText(StatusBarMain), "Source not analysed: its name holds a double quote or a control character");
    EXPECT_EQ(ThisJob().source.fpsText, "unset");
    EXPECT_EQ(Items(GadgetAudioTrack1), kNone);
    // Removes the renamed file, so each round works with its own file alone.
    std::remove((source + name).c_str());
  }
}

TEST_F(AnalyseSourceTest, PlaceholderAndFolderSources) {
  // The placeholder text is not taken as a file name: the extension stays empty and the lists get
  // their fixed items.
  Analyse(SourcePlaceholder);
  EXPECT_EQ(ThisJob().source.sourceExtension, "");
  EXPECT_EQ(Items(GadgetAudioTrack1), kNoneAll);
  // Drops the "/" that the fixture's source path ends with, so the path has the form of a file
  // path but names a folder.
  Analyse(source.substr(0, source.size() - 1));
  EXPECT_EQ(gui::GetText(StatusBarMain).rfind("Source is a folder, not a file: ", 0), 0u);
}

}  // namespace
}  // namespace tolvana
