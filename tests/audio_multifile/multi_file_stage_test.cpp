// The multi-file audio stage with stand-in programs that record what they
// are given: the ffmpeg copies out of the source, the script of every loose
// file as the player got it, the batches, DelayCut and MP4Box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/multi_file_audio.h"
#include "avisynth/avisynth_globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana::testing {
namespace {

using Lines = std::vector<std::string>;

// A program that appends its working folder and arguments ("|" after each)
// as one line to <its name>.calls beside it, then runs `then`.
void WriteRecorder(const std::string& path, const std::string& then = "") {
  // The folder has to exist first, because an ofstream creates no directories and would fail
  // without a word. Opening the file truncates it, so a second call with the same path replaces
  // the program but leaves lines already in its .calls file.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The shell repeats the '%s|' format for each argument, so an argument with spaces still reads
  // as one field. The stream is a temporary that closes at the end of this statement; the system
  // could refuse to run a file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n"
                         "{ printf 'cwd=%s|' \"$(pwd)\"; printf '%s|' \"$@\"; echo; } >> \"$0.calls\"\n"
                      << then << "\n";
  chmod(path.c_str(), 0755);
}

// A file that does not exist gives an empty list, so a program that was never started reads as one
// with no calls.
Lines ReadLines(const std::string& path) {
  Lines lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts recorders in place of ffmpeg, VirtualDubMod and MP4Box, then lets a test set the controls,
// lay files into the work folder and run ConvertExtractedAudioFiles. What happened is read back
// from the .calls files, the played.N copies, the log and the job record.
class MultiFileStageTest : public AudioTrackTest {
 protected:
  void SetUp() override {
    AudioTrackTest::SetUp();
    // The batch runner of the laid-out program folder.
    setenv("TOLVANA_APPDIR", DistPath("").c_str(), 1);
    ThisJob().source.sourcePath = sourceDir + "movie.mkv";
    ThisJob().source.sourceExtension = "mkv";
    mp3Mode1 = "ABR";
    ThisJob().audio1SizeBytes = 0;
    ThisJob().audioFileCounter = 0;
    // This recorder has no `then` part and so leaves no output file. Every copy out of the source
    // therefore ends without a result, and the conversion finds only the files a test made itself.
    WriteRecorder(beSweetDir + "ffmpeg.exe");
    // The player keeps a copy of every script it is given: played.1, played.2, ...
    WriteRecorder(matroskaDir + "VirtualDubMod/VirtualDubMod.exe",
                  "n=$(ls \"$(dirname \"$0\")\" | grep -c '^played')\n"
                  "cp \"$1\" \"$(dirname \"$0\")/played.$((n + 1))\"");
    WriteRecorder(matroskaDir + "MP4Box.exe");
    // Both choosers are built anew, freed first so that one id does not stand for two controls.
    for (const int combo : {GadgetAudioTrack1, GadgetAudioTrack2}) {
      gui::FreeControl(combo);
      gui::CreateCombo(combo, WindowMain, 500, combo == GadgetAudioTrack1 ? 0 : 30, 100, 20);
    }
    // Item 0 is "NONE", so a test that fills only the first chooser runs with a single track.
    Items(GadgetAudioTrack2, {"NONE", "Stream #0:1: Audio: ac3"}, 0);
    // Mono is the starting choice, which is why the expected scripts carry the ConvertToMono()
    // lines unless a test sets another mode.
    gui::SetText(GadgetChannelMode1, "Mono");
  }

  // `chosen` counts from 0 and includes the "NONE" entry, so 1 is the first real track. It is set
  // last, as the index needs the new items in place.
  void Items(int combo, const Lines& items, int chosen) {
    gui::ClearItems(combo);
    for (const std::string& item : items) gui::AddItem(combo, -1, item);
    gui::SetState(combo, chosen);
  }

  // The recorded calls with the test's folders as {work}, {src} and {cwd} (the test's own folder).
  Lines Calls(const std::string& program) const {
    // Reads the recorder's lines anew at each call, so it must come after the run under test.
    Lines calls = ReadLines(program + ".calls");
    const std::string cwd = std::filesystem::current_path().string();
    for (std::string& call : calls) {
      // The shell's pwd prints no trailing slash, so the last character of workDir is dropped
      // here. The closing "|" keeps a folder whose path merely begins the same way from matching.
      Replace(call, "cwd=" + ThisJob().workDir.substr(0, ThisJob().workDir.size() - 1) + "|", "cwd={work}|");
      Replace(call, "cwd=" + cwd + "|", "cwd={cwd}|");
      // Arguments hold the folder with its trailing slash, so {work} stands for the slash as well:
      // {work}audio1_ff.ac3 has none of its own.
      Replace(call, ThisJob().workDir, "{work}");
      Replace(call, sourceDir, "{src}");
    }
    return calls;
  }
  // The search goes on behind the inserted text, so a replacement that contains `what` is not
  // replaced again. `what` must not be empty: an empty string is found at every position and the
  // loop would never end.
  static void Replace(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
      text.replace(at, what.size(), with);
  }
  Lines FfmpegCalls() const { return Calls(beSweetDir + "ffmpeg.exe"); }
  std::string Played(int n) const {
    return tolvana::testing::ReadFile(matroskaDir + "VirtualDubMod/played." + std::to_string(n));
  }
  // Every line gets CRLF, the last one too, so a comparison with Played() also checks the line
  // ends of the script.
  std::string Joined(const Lines& lines) const {
    std::string text;
    for (const std::string& line : Expand(lines)) text += line + "\r\n";
    return text;
  }
};

// ---- the copies out of the source ----

struct ExtractionCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  Lines items1;
  // Must be a valid index of items1, because the test reads items1[chosen1] afterwards.
  int chosen1;
  Lines items2;
  int chosen2;
  // Sets the switch for reading the audio through DirectShow. It stops the copy of a chosen track
  // but not the copies for "All Audio Tracks".
  bool directShowAudio;
  Lines calls;  // each: the working folder and the arguments, "|" after each
  // Lines that the log must contain, in any order. An empty list is a check of its own: the log
  // must not mention "Extracting" at all.
  Lines logs;
};

// The start shared by all the expected copies. It must stay above the table, since objects in one
// source file are built from top to bottom and the table would otherwise be filled from an unbuilt
// string.
const std::string kCopy = "cwd={work}|-i|{src}movie.mkv|";
// Item 4 is the entry for all tracks; items 1 to 3 are the tracks it stands for.
const Lines kAll3 = {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: dts (DTS)", "Stream #0:3: Audio: mp3",
                     "All Audio Tracks"};

// With one track in the list ffmpeg gets no -map; with several, the first number of the map is the
// stream number in the entry, not its place in the list: item 1 "Stream #0:0" gives [0,0]. The log
// counts by place in the list and the file by chooser, so item 2 of the first chooser is logged as
// track 2 but written to audio1_ff. Copies for all tracks are named audio_ff1, audio_ff2 and so
// on.
const ExtractionCase extractionCases[] = {
    {"SingleTrackCopiesWithoutMap",
     {"NONE", "Stream #0:1: Audio: ac3, 48000 Hz", "All Audio Tracks"},
     1,
     {"NONE"},
     0,
     false,
     {kCopy + "-acodec|copy|{work}audio1_ff.ac3|"},
     {"Extracting audio track 1 Stream #0:1: Audio: ac3, 48000 Hz with ffmpeg",
      "ffmpeg left no audio1_ff.ac3 in the work folder"}},
    {"SecondOfTwoTracksMapsItsStream",
     {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: mp3 (mp3float)", "All Audio Tracks"},
     2,
     {"NONE"},
     0,
     false,
     {kCopy + "-vn|-map|[2,0]|-acodec|copy|{work}audio1_ff.mp3|"},
     {"Extracting audio track 2 Stream #0:2: Audio: mp3 (mp3float) with ffmpeg"}},
    {"AudioBeforeVideoMapsTheRealStream",
     {"NONE", "Stream #0:0: Audio: ac3", "Stream #0:2: Audio: aac (LC)", "All Audio Tracks"},
     1,
     {"NONE"},
     0,
     false,
     {kCopy + "-vn|-map|[0,0]|-acodec|copy|{work}audio1_ff.ac3|"},
     {"Extracting audio track 1 Stream #0:0: Audio: ac3 with ffmpeg"}},
    {"BothTracksCopied",
     {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: aac (LC)", "All Audio Tracks"},
     1,
     {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: aac (LC)"},
     2,
     false,
     {kCopy + "-vn|-map|[1,0]|-acodec|copy|{work}audio1_ff.ac3|",
      kCopy + "-vn|-map|[2,0]|-acodec|copy|{work}audio2_ff.aac|"},
     {"Extracting audio track 1 Stream #0:1: Audio: ac3 with ffmpeg",
      "Extracting audio track 2 Stream #0:2: Audio: aac (LC) with ffmpeg"}},
    {"TwoWordsCopyTwice",
     {"NONE", "Stream #0:1: Audio: dts (dca)", "Stream #0:2: Audio: ac3", "All Audio Tracks"},
     1,
     {"NONE"},
     0,
     false,
     {kCopy + "-vn|-map|[1,0]|-acodec|copy|{work}audio1_ff.dts|",
      kCopy + "-vn|-map|[1,0]|-acodec|copy|{work}audio1_ff.dts|"},
     {"Extracting audio track 1 Stream #0:1: Audio: dts (dca) with ffmpeg"}},
    // Tracks that a demuxer has put into the work folder already (the files
    // of an AVC index project, the survey's streams of a transport stream)
    // are not copied out of the source, which ffmpeg may not even read.
    {"DemuxedTracksAreNotCopiedOut",
     {"NONE", "movie PID 1100 AC3 2ch 48kHz 448kbit DELAY -5ms.ac3", "movie PID 1101 AC3 6ch 48kHz DELAY 0ms.ac3",
      "All Audio Tracks"},
     1,
     {"NONE", "movie PID 1100 AC3 2ch 48kHz 448kbit DELAY -5ms.ac3", "movie PID 1101 AC3 6ch 48kHz DELAY 0ms.ac3"},
     2,
     false,
     {},
     {}},
    {"SurveyedTracksAreNotCopiedOutEvenAll",
     {"NONE", "PID 0110,  AC3 Audio Stream 1, 2ch 48kHz", "PID 0111, MPEG Audio Stream 2, mp2", "All Audio Tracks"},
     3,
     {"NONE"},
     0,
     false,
     {},
     {"Extracting all audio tracks with ffmpeg"}},
    {"NoWordNoCopy",
     {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"},
     1,
     {"NONE"},
     0,
     false,
     {},
     {"Extracting audio track 1 Stream #0:1: Audio: opus with ffmpeg",
      "No stream copy of Stream #0:1: Audio: opus: its decoder is not one ffmpeg copies out"}},
    {"AllAudioTracksCopiesEveryTrack",
     kAll3,
     4,
     {"NONE"},
     0,
     false,
     {kCopy + "-vn|-map|[1,0]|-acodec|copy|{work}audio_ff1.ac3|",
      kCopy + "-vn|-map|[2,0]|-acodec|copy|{work}audio_ff2.dts|",
      kCopy + "-vn|-map|[3,0]|-acodec|copy|{work}audio_ff3.mp3|"},
     {"Extracting all audio tracks with ffmpeg"}},
    {"DirectShowAudioCopiesNothing",
     {"NONE", "Stream #0:1: Audio: ac3", "All Audio Tracks"},
     1,
     {"NONE"},
     0,
     true,
     {},
     {}},
    {"DirectShowAudioStillCopiesAllTracks",
     kAll3,
     4,
     {"NONE"},
     0,
     true,
     {kCopy + "-vn|-map|[1,0]|-acodec|copy|{work}audio_ff1.ac3|",
      kCopy + "-vn|-map|[2,0]|-acodec|copy|{work}audio_ff2.dts|",
      kCopy + "-vn|-map|[3,0]|-acodec|copy|{work}audio_ff3.mp3|"},
     {"Extracting all audio tracks with ffmpeg"}},
};

// Each row of the table runs as a test of its own with a fresh SetUp, so no recorded call or log
// line carries over to the next row.
class ExtractionTest : public MultiFileStageTest, public ::testing::WithParamInterface<ExtractionCase> {};

TEST_P(ExtractionTest, CopiesAndLogs) {
  const ExtractionCase& c = GetParam();
  Items(GadgetAudioTrack1, c.items1, c.chosen1);
  Items(GadgetAudioTrack2, c.items2, c.chosen2);
  gui::SetState(GadgetDirectShowAudioOnly, c.directShowAudio ? 1 : 0);
  ConvertExtractedAudioFiles();
  // The whole list is compared, so the order of the calls, a repeated call and an unexpected one
  // all count.
  EXPECT_EQ(FfmpegCalls(), c.calls);
  const std::string log = LogText();
  // The added line end makes the match run to the end of the log line, so a line that goes on with
  // further text does not pass.
  for (const std::string& line : c.logs) EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
  if (c.logs.empty()) EXPECT_EQ(log.find("Extracting"), std::string::npos) << log;
  // The first chooser must still show the user's choice after the run, also in the rows that went
  // through all the tracks.
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), c.items1[std::size_t(c.chosen1)]) << "the choice shows again";
  // Holds for every row: the recorder wrote no copies and the test lays no files of its own, so
  // the converting half has nothing to do.
  EXPECT_NE(log.find("No audio file in the work folder to convert"), std::string::npos);
  EXPECT_EQ(ThisJob().audioFileCounter, 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, ExtractionTest, ::testing::ValuesIn(extractionCases),
                         [](const ::testing::TestParamInfo<ExtractionCase>& info) {
                           // The row's name replaces the running number, so a failure names its
                           // case.
                           return std::string(info.param.name);
                         });

// ---- the scripts of the loose files ----

const Lines kPlugins = {"LoadPlugin(\"{filter}NicAudio.dll\")", "LoadPlugin(\"{filter}SoundOut.dll\")",
                        "LoadPlugin(\"{besweet}BassAudio.dll\")"};
// The function gives the sound a blank picture of 100 frames per second, so one frame is a
// hundredth of a second. Sound of 480000 samples at 48000 Hz lasts 10 seconds and gets 1000
// frames.
const Lines kAddVideo = {"function addvideo(clip c) {",
                         "blankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)",
                         "Return audiodub(last,c)", "}"};

// Keeps the order of the parts, so expected scripts can share their head and tail and differ only
// in the source lines.
Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// n is the number of the result, audio<n>.mp4, which follows the order of conversion. Expand is
// not relied on for {app}; the test that uses this line fills it in itself.
std::string NeroLine(int n) {
  return "Soundout(output=\"cmd\",type=1,autoclose=true,executable=\"{app}exe/besweet/neroaacenc.exe\","
         "prefilename=\" -ignorelength -q 0.35 -if - -of audio" +
         std::to_string(n) + ".mp4\",postfilename=\"\",nofilename=true,showoutput=false)";
}

TEST_F(MultiFileStageTest, EveryLooseFileGetsItsScriptInNameOrder) {
  // Opus gets no stream copy, as the NoWordNoCopy row shows, so the work folder holds only the
  // files made below.
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  // The files are made out of name order, so the order of creation cannot pass for the order by
  // name.
  MakeWorkFile("b delay 40ms.ac3", 100);
  MakeWorkFile("a delay -40ms.ac3", 100);
  MakeWorkFile("c.ogg", 100);
  MakeWorkFile("notes.txt", 10);
  // The scan compares extensions by case: .AC3 is not taken although .ac3 is.
  MakeWorkFile("d.AC3", 10);
  ConvertExtractedAudioFiles();

  // Takes the lines by value, so the shared lists stay unchanged. It replaces the first {app} of
  // each line, which is enough as no line has two.
  auto expand = [&](Lines lines) {
    for (std::string& l : lines) {
      const std::size_t at = l.find("{app}");
      if (at != std::string::npos) l.replace(at, 5, appDir);
    }
    return Joined(lines);
  };
  const Lines tail = Concat(
      {kAddVideo, {"Normalize()", "ConvertAudioTo16bit()", "#Applying MONO downmixing routines", "ConvertToMono()"}});
  // The delay comes from the file name in milliseconds and goes into the script in seconds with
  // four decimals: -40 / 1000 gives -0.0400.
  EXPECT_EQ(
      Played(1),
      expand(Concat(
          {kPlugins, {"NicAC3Source(\"{work}a delay -40ms.ac3\")", "DelayAudio(-0.0400)"}, tail, {NeroLine(1)}})));
  EXPECT_EQ(Played(2),
            expand(Concat(
                {kPlugins, {"NicAC3Source(\"{work}b delay 40ms.ac3\")", "DelayAudio(0.0400)"}, tail, {NeroLine(2)}})));
  // No delay stands in this name, so there is no DelayAudio line, and an .ogg file is opened with
  // DirectShowSource.
  EXPECT_EQ(Played(3), expand(Concat({kPlugins, {"DirectShowSource(\"{work}c.ogg\")"}, tail, {NeroLine(3)}})));
  EXPECT_FALSE(std::filesystem::exists(matroskaDir + "VirtualDubMod/played.4"));
  // All three runs are given the same script path, because the script is written over for each
  // file. Only the copies kept by the player still show the earlier ones. The round brackets make
  // three equal lines.
  EXPECT_EQ(Calls(matroskaDir + "VirtualDubMod/VirtualDubMod.exe"), Lines(3, "cwd={work}|{work}mkvmaudio.avs|/x|"));
  EXPECT_EQ(WorkFile("mkvmaudio.bat"),
            Expand("\"" + matroskaDir + "VirtualDubMod/VirtualDubMod.exe\" \"{work}mkvmaudio.avs\" /x\r\n"));

  const std::string log = LogText();
  for (const char* line : {"Applying DelayAudio of -40 to audio file: a delay -40ms.ac3",
                           "Applying DelayAudio of 40 to audio file: b delay 40ms.ac3"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_NE(log.find(Expand("Encoding {work}c.ogg to NeroAAC with 0.35 quality")), std::string::npos) << log;
  // The stand-in player encodes nothing: every file is told as failed.
  EXPECT_NE(log.find("Audio file a delay -40ms.ac3 failed: no audio1.mp4 in the work folder"), std::string::npos);
  EXPECT_NE(log.find("Audio file c.ogg failed: no audio3.mp4 in the work folder"), std::string::npos);
  // Converted inputs are gone; what the scan does not take stays.
  for (const char* gone : {"a delay -40ms.ac3", "b delay 40ms.ac3", "c.ogg"}) EXPECT_FALSE(WorkFileExists(gone));
  for (const char* kept : {"notes.txt", "d.AC3"}) EXPECT_TRUE(WorkFileExists(kept));
  // The counter numbered three results during the run and must be back at 0, or the next job would
  // not start at audio1.
  EXPECT_EQ(ThisJob().audioFileCounter, 0);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Encoding Audio files... please wait");
}

// A demuxer that took every stream leaves the files of tracks nobody chose:
// with no track chosen none of them is converted or counted.
TEST_F(MultiFileStageTest, NoTrackChosenConvertsNoFileOfTheWorkFolder) {
  // Item 0 in both choosers means no track at all, although the work folder does hold a file the
  // scan would take.
  Items(GadgetAudioTrack1, {"NONE", "PID 0110,  AC3 Audio Stream 0, 2ch", "All Audio Tracks"}, 0);
  Items(GadgetAudioTrack2, {"NONE", "PID 0110,  AC3 Audio Stream 0, 2ch"}, 0);
  MakeWorkFile("rec PID 110 AC3 DELAY 0ms.ac3", 100);
  ConvertExtractedAudioFiles();
  EXPECT_FALSE(std::filesystem::exists(matroskaDir + "VirtualDubMod/played.1"));
  EXPECT_TRUE(WorkFileExists("rec PID 110 AC3 DELAY 0ms.ac3"));
  EXPECT_EQ(ThisJob().audioOutput1, "");
  EXPECT_EQ(ThisJob().audioOutput2, "");
  // Having no track chosen is a valid job without sound, not a failure.
  EXPECT_EQ(RunningJobFailure(), "");
  EXPECT_NE(LogText().find("No audio track chosen: the audio files in the work folder are not converted"),
            std::string::npos)
      << LogText();
}

// The first track "NONE" and the second chosen: the one result is the
// second track, which the mux takes, and there is no first.
TEST_F(MultiFileStageTest, ALoneSecondTrackIsTheSecondTrackOfTheMux) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: ac3", "All Audio Tracks"}, 0);
  Items(GadgetAudioTrack2, {"NONE", "Stream #0:1: Audio: ac3"}, 1);
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  // The track as the copy out of the source left it.
  gui::SetState(GadgetDirectShowAudioOnly, 1);
  // The size serves as a mark: the content is recognised by it after the renaming.
  MakeWorkFile("a.ac3", 3000);
  ConvertExtractedAudioFiles();
  // Results are numbered by order of conversion, so the file for the second track is still called
  // audio1.
  EXPECT_EQ(WorkFile("audio1.ac3").size(), 3000u);
  EXPECT_EQ(ThisJob().audioOutput1, "");
  EXPECT_EQ(ThisJob().audioOutput2, "audio1.ac3");
  EXPECT_EQ(RunningJobFailure(), "");
}

TEST_F(MultiFileStageTest, DirectShowAudioReadsTheSourceAndTrimIsWritten) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: ac3", "All Audio Tracks"}, 1);
  // The script now opens the source itself, without its picture, in place of the file from the
  // work folder.
  gui::SetState(GadgetDirectShowAudioOnly, 1);
  // Turns normalizing off, so the expected script has no Normalize() line.
  normalizeAudio1 = "0";
  // Counted in frames of the movie, while the script trims at 100 frames per second. The expected
  // 1000 fits a movie of 25 frames per second: 250 / 25 is 10 seconds, and 10 × 100 is 1000.
  trimEndFrame = "250";
  gui::SetText(GadgetAudioCodec1, "AC3");
  gui::SetText(GadgetAudioBitrateValue1, "192");
  // The file is still needed although the script does not read it: each loose file starts one
  // encode, and the log names this one.
  MakeWorkFile("x.ac3", 100);
  ConvertExtractedAudioFiles();
  EXPECT_TRUE(FfmpegCalls().empty());
  EXPECT_EQ(Played(1),
            Joined(Concat({kPlugins,
                           {"DirectShowSource(\"{src}movie.mkv\",video=false)", "EnsureVBRMP3Sync()"},
                           kAddVideo,
                           {"ConvertAudioTo16bit()", "#Applying MONO downmixing routines", "ConvertToMono()",
                            "addvideo()", "Trim(0,1000)",
                            "Soundout(output=\"cmd\",type=1,format=3,autoclose=true,executable=\"" + toolsDir +
                                "besweet/aften.exe\",prefilename=\" -b 192 - audio1.ac3\",nofilename=true,"
                                "showoutput=false)"}})));
  EXPECT_NE(LogText().find(Expand("Encoding {work}x.ac3 to AC3 with 192 bitrate")), std::string::npos);
}

TEST_F(MultiFileStageTest, CopyOriginalRenamesAndTheResultsAreNotConvertedAgain) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  MakeWorkFile("a.ac3", 3000);
  MakeWorkFile("x.dts", 5000);
  MakeWorkFile("audio.log", 7);  // an "audio*" file already there counts in the sum
  // A start value other than 0 shows that the sizes are added to what is there and do not replace
  // it.
  ThisJob().audio1SizeBytes = 1;
  ConvertExtractedAudioFiles();
  EXPECT_EQ(WorkFile("audio1.ac3").size(), 3000u);
  EXPECT_EQ(WorkFile("audio2.dts").size(), 5000u);
  // The results have extensions the scan takes, so a scan that went over them again would number
  // them on as audio3.
  EXPECT_FALSE(WorkFileExists("audio3.ac3"));
  EXPECT_FALSE(WorkFileExists("audio3.dts"));
  // Holds the last renamed file only, here the second of two.
  EXPECT_EQ(ThisJob().renamedAudioFile, "audio2.dts");
  EXPECT_NE(LogText().find("Renamed file x.dts to audio2.dts 5000 file size"), std::string::npos) << LogText();
  EXPECT_FALSE(std::filesystem::exists(matroskaDir + "VirtualDubMod/played.1")) << "nothing is played";
  // 1 + 3000 + 5000 + 7 is 8008, a whole number small enough for a float to hold exactly.
  EXPECT_EQ(ThisJob().audio1SizeBytes, 1.0f + 3000 + 5000 + 7);
  // The first two results are the tracks the muxer takes.
  EXPECT_EQ(ThisJob().audioOutput1, "audio1.ac3");
  EXPECT_EQ(ThisJob().audioOutput2, "audio2.dts");
}

TEST_F(MultiFileStageTest, CodingTechAacRunsItsBatchAndWrapsTheResult) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  gui::SetText(GadgetAudioCodec1, "Coding Tech. AAC");
  // Given in kbit and passed on in bits with a factor of 1024: 128 × 1024 is the 131072 behind
  // --cbr. The Stereo choice below becomes -ac 2.
  gui::SetText(GadgetAudioBitrateValue1, "128");
  gui::SetText(GadgetChannelMode1, "Stereo");
  MakeWorkFile("x.ac3", 100);
  ConvertExtractedAudioFiles();
  // The script is written for this encoder too, although the batch feeds the sound from ffmpeg
  // straight into the encoder.
  const Lines script = ScriptLines();
  // Stops the test here on a short script, as size() - 2 would otherwise wrap around to a huge
  // index.
  ASSERT_GE(script.size(), 2u);
  EXPECT_EQ(script[script.size() - 2], "ConvertAudioTo16bit()");
  EXPECT_EQ(script.back(),
            Expand("Soundout(output=\"wav\",type=1,autoclose=true,filename=\"{work}audio1.wav\",showoutput=false)"));
  // The recording ffmpeg takes the place of the real one in the batch.
  EXPECT_EQ(WorkFile("mkvmaudio.bat"),
            Expand("\"{besweet}ffmpeg.exe\" -i \"{work}x.ac3\" -ac 2 -vol 256 -f wav - | \"" + toolsDir +
                   "besweet/enc_aacPlus.exe\" - \"{work}audio1.aac\" --lc --cbr 131072\r\n"));
  // MP4Box runs in the test's own folder and not in the work folder, so its file arguments need
  // full paths.
  EXPECT_EQ(Calls(matroskaDir + "MP4Box.exe"), Lines{"cwd={cwd}|-new|{work}audio1.mp4|-add|{work}audio1.aac|"});
  EXPECT_FALSE(WorkFileExists("audio1.aac"));
  EXPECT_FALSE(std::filesystem::exists(matroskaDir + "VirtualDubMod/played.1")) << "the script is not played";
}

TEST_F(MultiFileStageTest, DelayCutMissingUsesTheFileAsItIs) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  // State 0 is "Use DelayCut". No Delaycut.exe is laid out in this test, so the stage has to go on
  // without it.
  gui::SetState(GadgetDelayHandling, 0);
  MakeWorkFile("x delay -80ms.ac3", 100);
  ConvertExtractedAudioFiles();
  const std::string log = LogText();
  EXPECT_NE(log.find("DelayCut is not available (" + toolsDir +
                     "dgindex/Delaycut.exe): audio file x delay -80ms.ac3 "
                     "is used as it is"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Applying DelayCut"), std::string::npos);
  // The missing tool is not made up for by a DelayAudio line, even though the file name states a
  // delay of -80 ms.
  EXPECT_EQ(log.find("Applying DelayAudio"), std::string::npos);
  // The source line must be followed directly by the function, which leaves no room for a delay
  // line between them.
  EXPECT_NE(Played(1).find(Expand("NicAC3Source(\"{work}x delay -80ms.ac3\")\r\nfunction addvideo")), std::string::npos)
      << "no DelayAudio line with \"Use DelayCut\"";
}

TEST_F(MultiFileStageTest, DelayCutCorrectsTheFileUnderItsOldName) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  gui::SetState(GadgetDelayHandling, 0);
  // The stand-in writes its -out file with the text "fixed".
  WriteRecorder(toolsDir + "dgindex/Delaycut.exe", "echo fixed > \"$3\"");
  // Replaces the player from SetUp. It picks the quoted name ending in ac3 out of the script and
  // copies that file during the run, as the stage deletes its inputs after converting them.
  WriteRecorder(matroskaDir + "VirtualDubMod/VirtualDubMod.exe",
                "cp \"$(grep -o '\"[^\"]*ac3\"' \"$1\" | tr -d '\"')\" \"$(dirname \"$0\")/played.input\"");
  MakeWorkFile("x.ac3", 100);
  ConvertExtractedAudioFiles();
  EXPECT_EQ(Calls(toolsDir + "dgindex/Delaycut.exe"),
            Lines{"cwd={cwd}|-auto|-out|{work}x.ac3_fixed_.ac3|{work}x.ac3|"});
  EXPECT_NE(LogText().find("Applying DelayCut to audio file: x.ac3"), std::string::npos);
  EXPECT_EQ(tolvana::testing::ReadFile(matroskaDir + "VirtualDubMod/played.input"), "fixed\n")
      << "the script read the corrected file";
  // The corrected file must not stay behind under its interim name, where its .ac3 extension would
  // let a later scan take it.
  EXPECT_FALSE(WorkFileExists("x.ac3_fixed_.ac3"));
}

TEST_F(MultiFileStageTest, CustomBatchConvertsNothingAndSaysSo) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  // This choice produces no result, so the name left in audioOutput1 must be cleared; otherwise
  // the mux would be handed a file that this run did not make.
  gui::SetText(GadgetAudioCodec1, "Custom BAT");
  MakeWorkFile("x.ac3", 100);
  std::ofstream(ThisJob().workDir + "mkvmaudio.bat")
      << "\"" << matroskaDir << "VirtualDubMod/VirtualDubMod.exe\" x /x\r\n";
  ThisJob().audioOutput1 = "audio1.mp4";  // left from an earlier job
  ConvertExtractedAudioFiles();
  EXPECT_NE(LogText().find("Custom BAT has no encode for audio file x.ac3: not converted"), std::string::npos);
  EXPECT_EQ(ThisJob().audioOutput1, "") << "no result names no file";
  EXPECT_FALSE(std::filesystem::exists(matroskaDir + "VirtualDubMod/played.1")) << "an old batch is not run";
}

TEST_F(MultiFileStageTest, MissingNeroEncoderFallsBackToCodingTechAac) {
  Items(GadgetAudioTrack1, {"NONE", "Stream #0:1: Audio: opus", "All Audio Tracks"}, 1);
  // Without the encoder's program file the stage changes the codec control itself, so the user
  // sees what is really used.
  std::filesystem::remove(beSweetDir + "neroAacEnc.exe");
  // The bitrate is worked out anew from the slider for the new codec: position 7 gives 7 × 16 =
  // 112.
  gui::SetState(GadgetAudioBitrateSlider1, 7);
  // The work folder gets no audio file here, so the fallback does not depend on there being
  // something to encode.
  ConvertExtractedAudioFiles();
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Coding Tech. AAC");
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "112");
}

}  // namespace
}  // namespace tolvana::testing
