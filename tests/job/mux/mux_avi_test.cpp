// The AVI container: the files written for its muxers (muxavi, the settings
// edit of AVI-Mux GUI, the VirtualDubMod job script and the delay its file
// names carry) and real muxes through the laid-out stand-ins on an XviD
// stream and MP3 and AC-3 tracks made at test time, read back with ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/job_test_window.h"
#include "job/mux/mux_avi_scripts.h"
#include "job/mux/mux_final_output.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "mux_test_window.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "road/av_sync.h"
#include "video/video_globals.h"

namespace tolvana::testing {
namespace {

// Compares the whole script, since the muxer carries its lines out in order: files are loaded
// before one is selected, options are set before START.
TEST(AviMuxScript, LoadsTheTracksThatHoldSoundAndChoosesOpenDmlBySize) {
  // The size 4479 goes in twice, once to choose the OPENDML line (2048 or more gives 1) and once
  // to the script itself. One part with part size 0 means no split, hence NUMBERING OFF and
  // MAXFILESIZE OFF.
  const std::vector<std::string> lines =
      AviMuxScriptLines({"W/movie.avi", "W/audio.ac3"}, AviMuxOpenDmlLine("auto", 4479), 4479, 1, 0, "W/m_full.avi");
  const std::vector<std::string> expected = {
      "CLEAR", "LOAD W/movie.avi", "LOAD W/audio.ac3", "SELECT FILE 1", "ADD VIDEOSOURCE", "SET INPUT OPTIONS",
      "SET OPTION MP3 VERIFY CBR ALWAYS", "SET OPTION MP3 VERIFY RESDLG OFF", "SET OUTPUT OPTIONS",
      "WITH SET OPTION", "OPENDML 1", "RECLISTS 0", "AUDIO INTERLEAVE 3 FR", "AVI ADDJUNKBEFOREHEADERS 0",
      "PRELOAD 200", "WITH AUDIO", "NAME 1 english", "END WITH", "OVERWRITEDLG 0", "CLOSEAPP 1", "DONEDLG 0",
      "ALL AUDIO 1", "LEGACY 0", "RECLISTS 1", "NUMBERING OFF", "MAXFILESIZE OFF", "END WITH",
      "START W/m_full.avi"};
  EXPECT_EQ(expected, lines);
  // Two parts of 700. The lines are counted back from the end, where START is the last and END
  // WITH the one before it, so the number of LOAD lines does not matter.
  const auto split = AviMuxScriptLines({"v"}, "", 700, 2, 700, "O/m.avi");
  EXPECT_EQ("RECLISTS 0", split[split.size() - 5]);
  EXPECT_EQ("NUMBERING ON", split[split.size() - 4]);
  EXPECT_EQ("MAXFILESIZE ON 700", split[split.size() - 3]);
  // An empty OPENDML text adds no line at all; it does not fall back to "OPENDML 0".
  EXPECT_EQ(split.end(), std::find(split.begin(), split.end(), "OPENDML 0"));
}

TEST(AviMuxScript, OpenDmlLineByTheProfileTag) {
  // Only "auto" looks at the size, and the step lies between 2047 and 2048. "avi10" and "opendml"
  // give a fixed answer, even at 4000 and 100. The tag is matched with its case, so "Auto" counts
  // as unknown and gives an empty line.
  const struct {
    const char* tag;
    int mb;
    const char* line;
  } cases[] = {{"auto", 2047, "OPENDML 0"}, {"auto", 2048, "OPENDML 1"}, {"avi10", 4000, "OPENDML 0"},
               {"opendml", 100, "OPENDML 1"}, {"Auto", 4000, ""},         {"", 4000, ""}};
  for (const auto& c : cases) EXPECT_EQ(c.line, AviMuxOpenDmlLine(c.tag, c.mb)) << c.tag << " " << c.mb;
}

// The arguments are the old line, the number of parts and the part size. A known word anywhere in
// the line is enough, as "xNUMBERINGx" shows, and then the whole line is replaced, leading blanks
// included. With one part the size is ignored: 650 still gives OFF. Other lines come back
// unchanged.
TEST(AviMuxScript, SettingsLinesOfTheSplitAndTheRest) {
  EXPECT_EQ("MAXFILESIZE ON 700", AviMuxConfigLine("MAXFILESIZE OFF", 2, 700));
  EXPECT_EQ("MAXFILESIZE OFF", AviMuxConfigLine("  MAXFILESIZE ON 650", 1, 650));
  EXPECT_EQ("NUMBERING ON", AviMuxConfigLine("NUMBERING OFF", 3, 700));
  EXPECT_EQ("NUMBERING OFF", AviMuxConfigLine("xNUMBERINGx", 1, 0));
  EXPECT_EQ("LANGUAGE english", AviMuxConfigLine("LANGUAGE english", 2, 700));
}

TEST(VirtualDubModScript, DelayInTheFileName) {
  // The number is read after "delay" in either case and keeps its minus sign. A name without the
  // word gives 0, and so does "delay.ac3", where no number follows.
  const struct {
    const char* name;
    int delay;
  } cases[] = {{"audio T80 DELAY -120ms.ac3", -120}, {"movie t80 delay 40ms.ac3", 40},
               {"audio T81 DELAY 0ms.mp3", 0},      {"audio.ac3", 0},
               {"a delay 7ms.dts", 7},              {"delay.ac3", 0}};
  for (const auto& c : cases) EXPECT_EQ(c.delay, DelayInFileName(c.name)) << c.name;
}

TEST(VirtualDubModScript, StreamBlockSourceAndSaveLines) {
  // A block is the source line and ten settings lines, so 11 here and 10 further down where the
  // source line is empty. The delay of 40 ms ends up as the last argument of SetInterleave.
  const auto block = VcfStreamBlock(0, VcfAudioSourceLine(0, "C:\\w\\a.ac3"), 40);
  ASSERT_EQ(11u, block.size());
  // Backslashes are doubled because the path stands inside a string of the script.
  EXPECT_EQ("VirtualDub.stream[0].SetSource(\"C:\\\\w\\\\a.ac3\",0x00000203,0);", block[0]);
  EXPECT_EQ("VirtualDub.stream[0].SetInterleave(1,500,1,0,40);", block[4]);
  EXPECT_EQ("VirtualDub.stream[0].filters.Clear();", block[10]);
  // The file's extension picks the numbers after the path. One that is not known, such as mp4,
  // gives an empty line.
  EXPECT_EQ("VirtualDub.stream[1].SetSource(\"/w/a.mp3\",0x00000202,1);", VcfAudioSourceLine(1, "/w/a.mp3"));
  EXPECT_EQ("VirtualDub.stream[2].SetSource(\"/w/a.dts\",0x00000205,0);", VcfAudioSourceLine(2, "/w/a.dts"));
  EXPECT_EQ("", VcfAudioSourceLine(0, "/w/a.mp4"));
  EXPECT_EQ(10u, VcfStreamBlock(0, "", 0).size());
  // One part is saved with SaveAVI and the size of 700 is left out; two parts need the segmented
  // call, which takes it.
  EXPECT_EQ("VirtualDub.SaveAVI(\"/o/m.avi\");", VcfSaveLine("/o/m.avi", 1, 700));
  EXPECT_EQ("VirtualDub.SaveSegmentedAVI(\"/o/m.avi\",700,0);", VcfSaveLine("/o/m.avi", 2, 700));
  // Without a title the comment is the program's own text with its version and address; with one
  // it is the title alone.
  EXPECT_EQ("VirtualDub.video.AddComment(0x00000005,\"ISFT\",\"Done with Tolvana! 1.0 https://x\");",
            VcfCommentLine("", "1.0", "https://x"));
  EXPECT_EQ("VirtualDub.video.AddComment(0x00000003,\"ISFT\",\"My Film\");", VcfCommentLine("My Film", "1.0", "w"));
}

// ffprobe's value of `entry` for each stream of a file ("codec_name",
// "stream_tags=title" ...), in order.
std::vector<std::string> StreamValues(const std::string& file, const std::string& entry) {
  std::string text;
  // An entry with an equals sign already names its section, such as "stream_tags=title", and is
  // passed on as it is. A bare name such as "codec_name" becomes "stream=codec_name".
  Run("/usr/bin/ffprobe", {"-v", "error", "-show_entries", entry.find('=') == std::string::npos ? "stream=" + entry : entry, "-of", "csv=p=0", file}, &text);
  std::vector<std::string> values;
  // Remembers that the line before ended in a comma. "mpeg4,", an empty line and "mp3" thus give
  // two values, mpeg4 and mp3.
  bool sideData = false;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    // A stream with side data ends its line with a comma, and that section adds an empty line.
    std::string value = text.substr(at, end - at);
    // Only the empty line after such a comma is dropped. Any other empty line is a stream without
    // a value and stays as "", or the titles read further down would lose their places.
    if (sideData && value.empty()) {
      sideData = false;
      continue;
    }
    // Has to be looked at before the commas are stripped below.
    sideData = !value.empty() && value.back() == ',';
    while (!value.empty() && value.back() == ',') value.pop_back();
    values.push_back(value);
  }
  return values;
}

// If ffprobe prints nothing, atof gives 0, so a file that cannot be read fails the callers'
// comparison with a real length.
double Duration(const std::string& file) {
  std::string text;
  Run("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}, &text);
  return std::atof(text.c_str());
}

// An XviD job in AVI: movie.avi of 4 s at 25 fps, MP3 and AC-3 tracks; the
// muxers' tools tree of its own (links to the laid-out stand-ins), so that
// AVI-Mux GUI's settings file is the test's.
class AviMuxTest : public MuxTest {
 protected:
  void SetUp() override {
    MuxTest::SetUp();
    const char* dist = std::getenv("TOLVANA_DIST");
    // The assertion leaves the set-up at once, before a null pointer could be made into a path or
    // a string.
    ASSERT_NE(nullptr, dist);
    namespace stdfs = std::filesystem;
    for (const char* tool : {"AviMux_Gui/AVIMux_GUI.exe", "DivXMux.exe", "VirtualDubMod/VirtualDubMod.exe"}) {
      const stdfs::path link = stdfs::path(matroskaDir) / tool;
      stdfs::create_directories(link.parent_path());
      // The link's target is made absolute by canonical; a relative one would be looked up from
      // the link's own folder. A tool that the laid-out tree lacks gets no link.
      if (stdfs::exists(stdfs::path(dist) / "exe/matroska" / tool))
        stdfs::create_symlink(stdfs::canonical(stdfs::path(dist) / "exe/matroska" / tool), link);
    }
    // The closing slash is needed, as file names are put straight after the folder.
    beSweetDir = std::string(dist) + "/exe/BeSweet/";
    setenv("TOLVANA_APPDIR", dist, 1);  // where the batch runner is
    gui::SetText(GadgetContainer, "AVI");
    gui::SetText(GadgetEncoder, "XviD");
    gui::SetText(GadgetMuxTool, "AviMux_Gui");
    gui::SetText(GadgetResizer, "NONE");
    // Track 1 has to be something other than "NONE" for the job to count as one with sound.
    gui::SetText(GadgetAudioTrack1, "1");
    ThisJob().source.sourceWidthText = "320";
    ThisJob().source.sourceHeightText = "240";
    // 4 s at 25 fps are 100 pictures. They and the two tones have the same length, so the finished
    // movie should last 4 s whichever stream is measured.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "4", "-c:v", "libxvid", "-q:v", "4", "-g",
            "25", work + "movie.avi"});
    Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=4:sample_rate=48000", "-ac", "2", "-c:a", "libmp3lame", "-q:a", "4",
            work + "audio1.mp3"});
    Ffmpeg({"-f", "lavfi", "-i", "sine=f=660:d=4:sample_rate=48000", "-ac", "2", "-c:a", "ac3", work + "audio2.ac3"});
    // The names the audio stages leave, as they leave them.
    ThisJob().audioOutput1 = "audio1.mp3";
    // Both names are given without a folder; the muxers' command lines show them with the work
    // folder in front.
    ThisJob().audioOutput2 = "audio2.ac3";
  }

  // Leaves out folders and the job's log, so an exact comparison with the result also shows that
  // no other file was left behind.
  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& entry : ListDirectory(output, "*.*"))
      if (!entry.isDirectory && entry.name != "movie.log") names.push_back(entry.name);
    return names;
  }

  void ExpectXvidMp3Ac3(const std::string& movie, double seconds = 4.0) {
    EXPECT_EQ((std::vector<std::string>{"mpeg4", "mp3", "ac3"}), StreamValues(movie, "codec_name"));
    // A picture at 25 fps lasts 0.04 s; the extra 0.0001 leaves room for rounding.
    EXPECT_NEAR(seconds, Duration(movie), 0.0401);  // one frame
  }

  // Muxes beside a movie.avi of the output folder, which must stay as it
  // was; the new movie's name must match `dated`, and is returned.
  std::string MuxBesideATakenName(const char* dated) {
    // The contents are plain text, so any write to the taken name would show in the comparison
    // after the mux.
    WriteFileBytes(output + "movie.avi", "an earlier movie");
    MuxFinalOutput();
    EXPECT_EQ("an earlier movie", ReadFileBytes(output + "movie.avi"));
    const auto names = OutputNames();
    // An ASSERT cannot be used in a function that returns a value, hence the explicit failure and
    // the empty name.
    if (names.size() != 2) {
      ADD_FAILURE() << names.size() << " files in the output folder";
      return "";
    }
    // The dated name is expected first in the listing, its digits sorting before "movie.avi". The
    // pattern has to match the whole name.
    EXPECT_TRUE(std::regex_match(names[0], std::regex(dated))) << names[0];
    ExpectXvidMp3Ac3(output + names[0]);
    return names[0];
  }

  // Muxes a picture that does not compress (about 1.6 MB) into parts of
  // 1 MB: their names by `partFormat` from `first` on, the video of their
  // durations the whole.
  void MuxIntoParts(const char* partFormat, int first) {
    // Replaces the picture made in SetUp. The noise keeps the file above the limit of one part,
    // and a key frame every 5 pictures, or 0.2 s, leaves many places where a new part can begin.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-vf", "noise=alls=40:allf=t", "-t", "4", "-c:v",
            "libxvid", "-q:v", "2", "-g", "5", work + "movie.avi"});
    // A slice count above one asks for the split. The part size is held both as a number and as
    // text, so the two have to be set alike.
    ThisJob().size.sliceCount = 2;
    ThisJob().size.mediaSizeMb = 1;
    ThisJob().size.fileSizeMbText = "1";
    MuxFinalOutput();
    const auto names = OutputNames();
    // At least two parts, not exactly two: how many are needed depends on where the muxer can cut.
    ASSERT_GE(names.size(), 2u);
    double seconds = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      char expected[32];
      // The muxers count differently. With `first` at 1 the first name is movie-01.avi, with 0 it
      // is movie.00.avi.
      std::snprintf(expected, sizeof expected, partFormat, static_cast<int>(i) + first);
      EXPECT_EQ(expected, names[i]);
      // The limit is 1048576 bytes, and a part of just that size still passes.
      EXPECT_LE(FileSize(output + names[i]), 1024 * 1024);
      EXPECT_EQ("mpeg4", StreamValues(output + names[i], "codec_name").at(0));
      seconds += std::atof(StreamValues(output + names[i], "duration").at(0).c_str());
    }
    // The margin is far below the 0.04 s of one picture, so a picture lost or doubled at a cut
    // makes the sum fail.
    EXPECT_NEAR(4.0, seconds, 0.001);
    // After a split there is no single movie to name, so the path stays empty.
    EXPECT_TRUE(ThisJob().muxedMoviePath.empty());
  }
};

TEST_F(AviMuxTest, AviMuxGuiJoinsVideoMp3AndAc3AndMovesTheMovie) {
  // The settings begin with a split switched on, so both lines have to change for this job of one
  // part, while the language line must come through untouched.
  WriteTextLines(matroskaDir + "AviMux_Gui/config.ini.amg", {"LANGUAGE english", "MAXFILESIZE ON 650", "NUMBERING ON"});
  MuxFinalOutput();
  ASSERT_EQ(std::vector<std::string>{"movie.avi"}, OutputNames());
  ExpectXvidMp3Ac3(output + "movie.avi");
  // The script's "NAME 1 english" names the first sound track, which is the second stream of the
  // file. The video and the AC-3 track have no title and read as empty.
  EXPECT_EQ((std::vector<std::string>{"", "english", ""}), StreamValues(output + "movie.avi", "stream_tags=title"));
  EXPECT_EQ((std::vector<std::string>{"LANGUAGE english", "MAXFILESIZE OFF", "NUMBERING OFF"}),
            ReadTextLines(matroskaDir + "AviMux_Gui/config.ini.amg"));
  // No second settings file may be left beside the edited one.
  EXPECT_FALSE(FileExists(matroskaDir + "AviMux_Gui/config.ini.amg2"));
  EXPECT_EQ(std::vector<std::string>{"\"" + matroskaDir + "AviMux_Gui/AVIMux_GUI.exe\" \"" + work + "muxavi\""},
            ReadTextLines(work + "muxing.bat"));
  const auto script = ReadTextLines(work + "muxavi");
  ASSERT_EQ(28u, script.size());  // two of the six tracks, and no profile, so no OPENDML line
  EXPECT_EQ("LOAD " + work + "audio2.ac3", script[3]);
  // The muxer writes movie_full.avi in the work folder; the job then moves it to the output folder
  // under its final name.
  EXPECT_EQ("START " + work + "movie_full.avi", script.back());
  EXPECT_EQ("Final Muxed size:        " + std::to_string(FileSize(output + "movie.avi")) + " bytes",
            LogMessages().back());
  EXPECT_EQ(output + "movie.avi", ThisJob().muxedMoviePath);
}

// The new name is ten digits, an underscore and the old name.
TEST_F(AviMuxTest, AviMuxGuiKeepsATakenNameAndWritesTheDatedOne) { MuxBesideATakenName("[0-9]{10}_movie\\.avi"); }

TEST_F(AviMuxTest, AviMuxGuiSplitsIntoNumberedPartsThatAddUpToTheWhole) {
  WriteTextLines(matroskaDir + "AviMux_Gui/config.ini.amg", {"MAXFILESIZE OFF", "NUMBERING OFF"});
  MuxIntoParts("movie-%02d.avi", 1);
  // For a split, START names the output folder directly, unlike the single movie, which is first
  // made in the work folder.
  EXPECT_EQ("START " + output + "movie.avi", ReadTextLines(work + "muxavi").back());
  EXPECT_EQ((std::vector<std::string>{"MAXFILESIZE ON 1", "NUMBERING ON"}),
            ReadTextLines(matroskaDir + "AviMux_Gui/config.ini.amg"));
}

TEST_F(AviMuxTest, AviMuxGuiWithoutSoundMovesTheVideo) {
  // With no sound there is nothing to join, so the video itself becomes the movie and no script is
  // written, as the last check shows.
  gui::SetText(GadgetAudioTrack1, "NONE");
  MuxFinalOutput();
  ASSERT_EQ(std::vector<std::string>{"movie.avi"}, OutputNames());
  EXPECT_EQ(std::vector<std::string>{"mpeg4"}, StreamValues(output + "movie.avi", "codec_name"));
  EXPECT_FALSE(FileExists(work + "muxavi"));
}

TEST_F(AviMuxTest, AviMuxGuiThatLeavesNoMovieFailsAndMovesNothing) {
  // Without its program the muxer step makes no file. The size is then logged as -1, and the
  // encoded video has to stay in the work folder.
  DeleteFile(matroskaDir + "AviMux_Gui/AVIMux_GUI.exe");
  MuxFinalOutput();
  EXPECT_TRUE(OutputNames().empty());
  EXPECT_EQ("Final Muxed size:        -1 bytes", LogMessages().back());
  EXPECT_TRUE(FileExists(work + "movie.avi"));
}

// The sync pattern's picture in movie.avi (XviD) and its tones in the
// files of the work folder: the flashes and beeps must meet in the movie.
class AviSyncTest : public AviMuxTest {
 protected:
  // The base set-up makes a movie and two tracks of its own. The tracks are deleted so that a test
  // muxes only those it makes with Tone, and the video is written over by the sync pattern.
  void SetUp() override {
    AviMuxTest::SetUp();
    DeleteFile(work + "audio1.mp3");
    DeleteFile(work + "audio2.ac3");
    MakeSyncSource(work + "movie.avi", pattern, {}, {"-c:v", "libxvid", "-q:v", "4"});
  }
  // Makes a sound track from the same pattern as the picture, so that its beeps belong to the
  // picture's flashes.
  void Tone(const std::string& file, const SyncTone& tone, const std::string& codec) {
    Ffmpeg({"-f", "lavfi", "-i", SyncToneGraph(pattern, tone), "-c:a", codec, "-b:a", "128k", work + file});
  }
  // Measures the given number of sound tracks, each against the same picture. The length is
  // checked first, against the pattern's own number of frames.
  void ExpectInSync(const std::string& movie, int tracks) {
    EXPECT_NEAR(FrameSeconds(pattern, pattern.frames), Duration(movie), 0.0401);
    for (int track = 0; track < tracks; ++track) {
      const SyncReading sync = MeasureAvSync(movie, track);
      // A failed reading ends the check here, since its offsets would mean nothing.
      ASSERT_EQ("", sync.error) << "track " << track;
      // There has to be one offset for each flash; otherwise a lost beep could hide behind good
      // values for the rest.
      EXPECT_EQ(FlashStarts(pattern).size(), sync.offsetsMs.size()) << "track " << track;
      // The worst offset counts, early or late, and not the mean, in which errors of opposite sign
      // would cancel out.
      EXPECT_LT(std::abs(sync.worstMs), 40) << "track " << track << ": mean " << sync.meanMs << " ms";
    }
  }
  SyncPattern pattern;
};

TEST_F(AviSyncTest, AviMuxGuiKeepsMp3AndAc3OnThePicture) {
  Tone("audio1.mp3", {}, "libmp3lame");
  // A pitch of its own, unlike the default of the first track.
  Tone("audio2.ac3", {.frequency = 660}, "ac3");
  MuxFinalOutput();
  ASSERT_TRUE(FileExists(output + "movie.avi")) << ReadFileBytes(output + "movie.log");
  EXPECT_EQ((std::vector<std::string>{"mpeg4", "mp3", "ac3"}), StreamValues(output + "movie.avi", "codec_name"));
  ExpectInSync(output + "movie.avi", 2);
}

TEST_F(AviSyncTest, VirtualDubModFixesTheDelayOfAFileNameInTheMux) {
  gui::SetText(GadgetMuxTool, "VirtualDubMod");
  gui::SetState(GadgetDelayHandling, 2);
  // The shift built into the tone and the delay in the file name are the same 200 ms, so the beeps
  // meet the flashes only if the mux applies the delay. The job still names audio1.mp3, so this
  // file is found by other means than that name.
  Tone("audio T1 DELAY 200ms.mp3", {.lateMs = 200}, "libmp3lame");
  Tone("audio2.ac3", {.frequency = 660}, "ac3");
  MuxFinalOutput();
  ASSERT_TRUE(FileExists(output + "movie.avi")) << ReadFileBytes(output + "movie.log");
  const auto script = ReadTextLines(work + "VirtualDubMod.vcf");
  // The delay belongs to its own stream: 200 on the first, 0 on the second, whose name carries
  // none.
  EXPECT_NE(script.end(), std::find(script.begin(), script.end(), "VirtualDub.stream[0].SetInterleave(1,500,1,0,200);"));
  EXPECT_NE(script.end(), std::find(script.begin(), script.end(), "VirtualDub.stream[1].SetInterleave(1,500,1,0,0);"));
  EXPECT_EQ((std::vector<std::string>{"mpeg4", "mp3", "ac3"}), StreamValues(output + "movie.avi", "codec_name"));
  ExpectInSync(output + "movie.avi", 2);
}

TEST_F(AviMuxTest, VirtualDubModWritesItsCommentAndTheDatedNameWithoutAnUnderscore) {
  gui::SetText(GadgetMuxTool, "VirtualDubMod");
  const std::string movie = MuxBesideATakenName("[0-9]{10}movie\\.avi");
  // The script's ISFT comment is what ffprobe reports as the software tag. No title is set, so it
  // is the program's own text.
  EXPECT_EQ(std::vector<std::string>{"Done with Tolvana! 0.98.3 https://tolvana.example.org"},
            StreamValues(output + movie, "format_tags=software"));
  EXPECT_EQ("Using VirtualDubMod for Muxing!", LogMessages().front());
}

TEST_F(AviMuxTest, VirtualDubModSavesSegmentsOfTheSize) {
  gui::SetText(GadgetMuxTool, "VirtualDubMod");
  MuxIntoParts("movie.%02d.avi", 0);
}

// The command line as written does not work with ffmpeg 5.1 (an output
// option between inputs, one audio stream kept): the shim mends it.
TEST_F(AviMuxTest, FfmpegJoinsEveryAudioFileAndKeepsATakenName) {
  gui::SetText(GadgetMuxTool, "FFmpeg");
  const std::string movie = MuxBesideATakenName("[0-9]{10}_movie\\.avi");
  // The output name in the command is the dated one, so it is chosen before the command is
  // written, and ffmpeg writes straight into the output folder. The double blanks are part of the
  // expected text.
  EXPECT_EQ(std::vector<std::string>{"\"" + beSweetDir + "ffmpeg.exe\" -i \"" + work +
                                     "movie.avi\" -vcodec copy  -i \"" + work + "audio1.mp3\" -acodec copy  -i \"" +
                                     work + "audio2.ac3\" -acodec copy  \"" + output + movie + "\""},
            ReadTextLines(work + "ffmpegmux.bat"));
  EXPECT_EQ(output + movie, ThisJob().muxedMoviePath);
}

TEST_F(AviMuxTest, DivxMuxJoinsTheTracksIntoADivxFile) {
  gui::SetText(GadgetMuxTool, "DivXMuxer");
  // A file of another job's name is no track of this one.
  std::filesystem::copy_file(work + "audio1.mp3", work + "audio.mp3");
  MuxFinalOutput();
  // This muxer's movie takes the extension divx although the chosen container is AVI.
  ASSERT_EQ(std::vector<std::string>{"movie.divx"}, OutputNames());
  ExpectXvidMp3Ac3(output + "movie.divx");
  // The muxer writes into the work folder first. One -a stands for each of the job's two tracks,
  // audio.mp3 is not among them, and the line ends in a blank.
  EXPECT_EQ(std::vector<std::string>{"\"" + matroskaDir + "DivXMux.exe\" -o \"" + work + "movie_full.divx\" -v \"" +
                                     work + "movie.avi\" -a \"" + work + "audio1.mp3\" -a \"" + work + "audio2.ac3\" "},
            ReadTextLines(work + "muxing.bat"));
  const auto log = LogMessages();
  EXPECT_EQ("Using DivXMux for Muxing!", log.front());
  EXPECT_EQ("Final Muxed size:        " + std::to_string(FileSize(output + "movie.divx")) + " bytes", log.back());
}

// HCenc's MPEG-2 stream, in coded order with B-frames and without times:
// AVI-Mux GUI and DivXMux join it with the tracks, every picture at its time.
TEST_F(AviMuxTest, AviMuxGuiAndDivxMuxTakeHcencsStream) {
  // The movie.avi from SetUp is still in the work folder, so the mpeg2video codec found below
  // shows that the chosen encoder made the mux take movie.m2v instead.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25,noise=alls=10:allf=t", "-t", "4", "-c:v", "mpeg2video",
          "-bf", "2", "-g", "12", "-b:v", "1500k", "-f", "mpeg2video", work + "movie.m2v"});
  gui::SetText(GadgetEncoder, "HCenc");
  // Both rounds use the same sources. Their movies have different extensions, so the second does
  // not meet a taken name.
  for (const char* tool : {"AviMux_Gui", "DivXMuxer"}) {
    SCOPED_TRACE(tool);
    gui::SetText(GadgetMuxTool, tool);
    MuxFinalOutput();
    const std::string movie = output + (std::string(tool) == "DivXMuxer" ? "movie.divx" : "movie.avi");
    ASSERT_TRUE(FileExists(movie)) << ReadFileBytes(output + "movie.log");
    EXPECT_EQ((std::vector<std::string>{"mpeg2video", "mp3", "ac3"}), StreamValues(movie, "codec_name"));
    EXPECT_NEAR(4.0, Duration(movie), 0.0401);
    std::string frames;
    testing::Run("/usr/bin/ffprobe",
                 {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries", "stream=nb_read_frames",
                  "-of", "csv=p=0", movie},
                 &frames);
    // 4 s at 25 fps. The frames are counted by decoding them, not read from the file's header.
    EXPECT_EQ(100, std::atoi(frames.c_str()));
    std::string errors;
    // Messages go to the error output, so they are joined to the standard output to be caught in
    // `errors`. The path is handed over as $0, which keeps the shell from splitting it or reading
    // signs in it.
    EXPECT_TRUE(
        testing::Run("/bin/sh", {"-c", "/usr/bin/ffmpeg -nostdin -v error -i \"$0\" -f null - 2>&1", movie}, &errors));
    EXPECT_EQ("", errors) << "a full decode without an error line";
  }
}

// A VobSub of one subpicture shown from 1 s to 3 s: a 16x2 box of colour 1
// at (100, 100), in an MPEG program stream pack, and its index.
void WriteVobSub(const std::string& idx, const std::string& sub) {
  // The size and the offsets inside are counted by hand: 8 bytes precede the first control
  // sequence, its 24 bytes put the second at 32, and 6 more make 38. A byte added or removed means
  // changing them too.
  const unsigned char spu[] = {
      0x00, 38, 0x00, 8,                               // size, first control sequence
      0x04, 0x10, 0x04, 0x10,                          // one line of 16 pixels in each field
      0x00, 0x00, 0x00, 32,                            // at once; the next sequence
      0x03, 0x01, 0x00, 0x04, 0xFF, 0xF0,              // colours, contrast
      0x05, 0x06, 0x40, 0x73, 0x06, 0x40, 0x65,        // x 100..115, y 100..101
      0x06, 0x00, 0x04, 0x00, 0x06, 0x01, 0xFF,        // the fields' lines; start showing
      0x00, 0xB0, 0x00, 32, 0x02, 0xFF};               // 2 s later: stop
  // One second on the 90 kHz clock of MPEG streams. It has to agree with the timestamp in the
  // index below.
  const long long pts = 90000;
  // The length counts what follows it: 3 bytes of header, 5 of time, 1 for the substream and the
  // 38 of the subpicture, 47 in all. It is kept in one byte, so the picture has to stay small.
  std::string pes = {'\x00', '\x00', '\x01', '\xBD', 0, static_cast<char>(3 + 5 + 1 + sizeof spu), '\x81', '\x80', 5};
  // The time is spread over five bytes as 3, 15 and 15 bits, each group closed by a bit set to 1.
  // For 90000 they come out as 21 00 05 BF 21 in hexadecimal.
  pes += static_cast<char>(0x21 | ((pts >> 29) & 0x0E));
  pes += static_cast<char>(((pts >> 14) & 0xFFFE) >> 8);
  pes += static_cast<char>(((pts >> 14) & 0xFFFE) | 1);
  pes += static_cast<char>(((pts << 1) & 0xFFFE) >> 8);
  pes += static_cast<char>(((pts << 1) & 0xFFFE) | 1);
  pes += '\x20';
  // The length is passed along because the data holds zero bytes, and text taken from the bare
  // pointer would end at the first one.
  pes.append(reinterpret_cast<const char*>(spu), sizeof spu);
  const std::string pack = {'\x00', '\x00', '\x01', '\xBA', '\x44', 0, 4, 0, 4, 1, '\x01', '\x89', '\xC3', '\xF8'};
  WriteFileBytes(sub, pack + pes);
  // File position 0 is right because the file holds a single pack that starts at its beginning.
  // Index 0 stands for the first subtitle stream, which the substream byte 0x20 names.
  WriteFileBytes(idx, "# VobSub index file, v7 (do not modify this line!)\nsize: 720x576\npalette: 000000, ffffff, "
                      "808080, ff0000, 00ff00, 0000ff, ffff00, ff00ff, 00ffff, 404040, c0c0c0, 800000, 008000, 000080, "
                      "808000, 800080\nid: en, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n");
}

TEST_F(AviMuxTest, DivxMuxCodesVobSubAsXsub) {
  gui::SetText(GadgetMuxTool, "DivXMuxer");
  gui::SetState(GadgetSubtitleTrack1, 1);
  // The pair bears the movie's name and lies in the work folder, where the muxer step looks for
  // it.
  WriteVobSub(work + "movie.idx", work + "movie.sub");
  MuxFinalOutput();
  ASSERT_EQ(std::vector<std::string>{"movie.divx"}, OutputNames()) << ReadFileBytes(output + "movie.log");
  EXPECT_EQ((std::vector<std::string>{"mpeg4", "mp3", "ac3", "xsub"}), StreamValues(output + "movie.divx", "codec_name"));
  // The picture's display time, which an XSUB packet carries at its head.
  std::string packet;
  testing::Run("/usr/bin/ffmpeg", {"-v", "error", "-i", output + "movie.divx", "-map", "0:s", "-c", "copy", "-f", "data", "-"},
               &packet);
  // The 27 characters are the bracketed pair of times. The end is 2 ms past 3 s because a
  // subpicture counts its delay in steps of 1024/90000 s, and the 176 steps given make 2.002 s.
  EXPECT_EQ("[00:00:01.000-00:00:03.002]", packet.substr(0, 27));
}

// Text subtitles stop this muxer from leaving a movie, even though the video and both tracks are
// there.
TEST_F(AviMuxTest, DivxMuxWithTextSubtitlesMakesNothing) {
  gui::SetText(GadgetMuxTool, "DivXMuxer");
  WriteFileBytes(work + "sub.srt", "1\r\n00:00:00,000 --> 00:00:01,000\r\nHello\r\n\r\n");
  externalSubtitlePath = work + "sub.srt";
  externalSubtitleList = "\"" + work + "sub.srt\"";
  MuxFinalOutput();
  // Both are globals, so they are emptied as soon as the mux is done, before a check could end the
  // test; otherwise later tests would get this subtitle too.
  externalSubtitlePath = externalSubtitleList = "";
  EXPECT_TRUE(OutputNames().empty());
  EXPECT_EQ("Final Muxed size:        -1 bytes", LogMessages().back());
}

// The title is a string of VirtualDubMod's script: a backslash stays one in
// the movie, and a title with a double quote is not used.
TEST_F(AviMuxTest, VirtualDubModTitleStaysAStringOfItsScript) {
  gui::SetText(GadgetMuxTool, "VirtualDubMod");
  // The title has a single backslash. It is doubled for the script's string, and the movie has to
  // give back just one.
  gui::SetText(GadgetMovieTitle, "AC\\DC");
  MuxFinalOutput();
  EXPECT_EQ(std::vector<std::string>{"AC\\DC"}, StreamValues(output + "movie.avi", "format_tags=software"));
  // A double quote would end the script's string early, so the program's own comment is written in
  // place of this title.
  gui::SetText(GadgetMovieTitle, "My \"Film\") & more");
  // Frees the name, so that the second mux uses movie.avi again and not a dated one, and the last
  // check cannot be met by the first movie.
  DeleteFile(output + "movie.avi");
  MuxFinalOutput();
  const auto script = ReadTextLines(work + "VirtualDubMod.vcf");
  EXPECT_NE(script.end(), std::find(script.begin(), script.end(),
                                    "VirtualDub.video.AddComment(0x00000005,\"ISFT\",\"Done with Tolvana! 0.98.3 "
                                    "https://tolvana.example.org\");"));
  EXPECT_TRUE(FileExists(output + "movie.avi"));
}

}  // namespace
}  // namespace tolvana::testing
