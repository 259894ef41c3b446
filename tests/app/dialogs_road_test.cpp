// Whole jobs with what the window's dialogs and checks give them, run by the
// program headless with "start kill": the script check of "Allow AVS check"
// on a script the frameserver rejects (told before any encode, then the
// movie made by ffmpeg's encoding of the codec), and on one it opens; and
// the chapters typed into the editor with an external SRT subtitle chosen
// at the window, which the MKV and the MP4 carry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/chapter_editor.h"
#include "app/state/globals.h"
#include "job/mux/mux_globals.h"
#include "platform/gui/gui.h"
#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

class DialogsRoadTest : public ::testing::Test, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

// A typed width, and "Automatic", whose AutoResize samples would encode the
// rejected script: ffmpeg's encoding sizes the picture by its own rule.
class RejectedScriptRoadTest : public ::testing::TestWithParam<const char*>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_P(RejectedScriptRoadTest, ARejectedScriptIsToldAndTheMovieIsMadeByFfmpeg) {
  const std::string source = Folder() + "/clip.mkv";
  testing::MakeSource(source, 1);
  const std::string width = GetParam();
  const testing::RunOutput written = WriteJob(
      source, "1",
      {"Width=" + width, "Allow AVS check=1", "Use Last line AVS Script=1", "Last Line AVS Script=NoSuchFilter()"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const testing::RunOutput run = RunJob();
  // Nobody answers a job without a window: the question takes No, the job goes on.
  EXPECT_NE(run.err.find("Avisynth failure!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("NoSuchFilter"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("AviSynth Script Error!!! Please report back. Quit?"), std::string::npos) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/clip.log");
  const std::size_t checking =
      log.find(width == "Automatic" ? "Checking script...resmovie.avs" : "Checking script...movie.avs");
  const std::size_t error = log.find("!!!!ERROR!!!! - Script error: there is no function named \"NoSuchFilter\"");
  const std::size_t encode = log.find("-vcodec libx264");  // the encode's line, logged after it ran
  ASSERT_NE(checking, std::string::npos) << log;
  ASSERT_NE(error, std::string::npos) << log;
  EXPECT_LT(checking, error);
  EXPECT_NE(
      log.find("Checked script..." + Out() + (width == "Automatic" ? "/temp/resmovie.avs" : "/temp/movie.avs"), error),
      std::string::npos)
      << log;
  if (width == "Automatic") {
    EXPECT_NE(log.find("AutoResize skipped: the video is encoded by ffmpeg as \"h264 Fast\""), std::string::npos)
        << log;
  }
  EXPECT_NE(log.find("!!!!ERROR!!!!\r\n", error), std::string::npos) << log;
  EXPECT_NE(log.find("The video is encoded by ffmpeg as \"h264 Fast\""), std::string::npos) << log;
  EXPECT_EQ(log.find("x264.exe"), std::string::npos) << "no x264 encode after the check\n" << log;
  EXPECT_EQ(log.find("Job FAILED"), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  ASSERT_NE(encode, std::string::npos) << log;
  EXPECT_LT(error, encode);
  const std::string movie = Out() + "/clip.mp4";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  // "h264 Fast" encodes the picture alone (-an).
  EXPECT_EQ(testing::StreamTypes(movie).rfind("video", 0), 0u) << log;
  EXPECT_EQ(testing::VideoEntry(movie, "codec_name"), "h264");
  const testing::RunOutput decode =
      testing::RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"}, 300);
  EXPECT_EQ(decode.err, "") << "the movie does not decode cleanly";
}

INSTANTIATE_TEST_SUITE_P(Widths, RejectedScriptRoadTest, ::testing::Values("480", "Automatic"));

// The chapters typed into the editor and saved where the user chose; the file's path.
std::string ChaptersFromTheEditor(const std::string& folder) {
  gui::InitGui(gui::BackendChoice::Headless);
  toolsDir = folder + "/";
  OpenChapterEditor();
  const auto handle = [] {
    bool open = true;
    while (open && gui::PendingEventCount(WindowChapterEditor) > 0)
      open = HandleChapterEditorEvent(gui::WaitEvent(WindowChapterEditor, 0));
    return open;
  };
  for (const auto& [time, name] : {std::pair{"00:00:00", "Opening"}, std::pair{"00:00:04", "Second part"}}) {
    gui::SimulateTyping(GadgetChapterTime, time);
    gui::SimulateTyping(GadgetChapterName, name);
    gui::SimulateClick(GadgetAddChapter);
    handle();
  }
  gui::QueueRequesterAnswer(folder + "/my chapters.txt");
  gui::SimulateClick(GadgetSaveChapterFile);
  handle();
  gui::ShutdownGui();
  return chapterFile;
}

// The external subtitle chosen at the window: its list as the settings file keeps it.
std::string SubtitleFromTheWindow(const std::string& srt) {
  gui::InitGui(gui::BackendChoice::Headless);
  gui::QueueRequesterAnswer(srt);
  ChooseExternalSubtitle();
  gui::ShutdownGui();
  return externalSubtitleList;
}

// The job file with these keys set as the program's own globals would write them.
void SetJobKeys(const std::string& jobFile, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = ReadFile(jobFile);
  for (const auto& [key, value] : keys) {
    const std::size_t at = text.find("\r\n" + key + " = ");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t end = text.find("\r\n", at + 2);
    text.replace(at, end - at, "\r\n" + key + " = " + value);
  }
  std::ofstream(jobFile, std::ios::binary | std::ios::trunc) << text;
}

// A VobSub subtitle (name.idx and name.sub in `folder`) of one picture shown
// from 1 s to 3 s, in English: made by dvdauthor's spumux into a DVD stream,
// copied out by ffmpeg and extracted by mkvextract, its index given the
// time and language.
std::string MakeVobSub(const std::string& folder, const std::string& name) {
  const auto run = [](const std::vector<std::string>& argv) {
    const testing::RunOutput out = testing::RunProgram(argv);
    EXPECT_EQ(out.exit_code, 0) << argv[0] << "\n" << out.err;
    return out.exit_code == 0;
  };
  const std::string png = folder + "/spu.png", dvd = folder + "/spu.mpg", xml = folder + "/spu.xml";
  if (!run({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i",
            "color=black@0.0:s=720x576,format=rgba,drawbox=x=100:y=400:w=200:h=40:color=white@1.0:t=fill", "-frames:v",
            "1", "-y", png}) ||
      !run({"/usr/bin/ffmpeg",
            "-v",
            "error",
            "-f",
            "lavfi",
            "-i",
            "color=black:s=720x576:r=25:d=5",
            "-f",
            "lavfi",
            "-i",
            "anullsrc=r=48000:cl=stereo",
            "-t",
            "5",
            "-c:v",
            "mpeg2video",
            "-c:a",
            "mp2",
            "-f",
            "dvd",
            "-y",
            folder + "/base.mpg"}))
    return "";
  std::ofstream(xml) << "<subpictures><stream><spu start=\"00:00:01.00\" end=\"00:00:03.00\" image=\"" << png
                     << "\"/></stream></subpictures>\n";
  const testing::RunOutput muxed = testing::RunProgram(
      {"/bin/sh", "-c", "spumux -s0 \"$1\" < \"$2\" > \"$3\"", "sh", xml, folder + "/base.mpg", dvd});
  if (muxed.exit_code != 0) return "";
  const std::string copied = folder + "/spu.mkv", idx = folder + "/" + name + ".idx";
  if (!run({"/usr/bin/ffmpeg", "-v", "error", "-i", dvd, "-map", "0:s:0", "-c:s", "copy", "-y", copied}) ||
      !run({"/usr/bin/mkvextract", copied, "tracks", "0:" + idx}))
    return "";
  std::string index = ReadFile(idx);
  for (const auto& [from, to] :
       {std::pair{std::string("id: und"), std::string("id: eng")},
        std::pair{std::string("timestamp: 00:00:00:000"), std::string("timestamp: 00:00:01:000")}}) {
    const std::size_t at = index.find(from);
    if (at == std::string::npos) return "";
    index.replace(at, from.size(), to);
  }
  std::ofstream(idx, std::ios::binary | std::ios::trunc) << index;
  return idx;
}

// A container, the subtitles chosen, and what its movie must hold of them and the chapters.
struct ChapterCase {
  const char* what;
  const char* container;
  const char* extension;
  bool vobSub;            // a VobSub chosen after the SRT
  const char* subtitles;  // codec[,language] of each subtitle track, as ffprobe shows them
  const char* streams;    // an MP4 keeps its chapters in a text track of their own
};
void PrintTo(const ChapterCase& c, std::ostream* out) { *out << c.what; }

class ChapterRoadTest : public DialogsRoadTest, public ::testing::WithParamInterface<ChapterCase> {};

TEST_P(ChapterRoadTest, TheMovieCarriesTheEditorsChaptersAndTheChosenSubtitle) {
  const ChapterCase& c = GetParam();
  const std::string source = Folder() + "/film.mp4";
  testing::MakeSource(source, 1);
  const std::string srt = Folder() + "/film subtitles.srt";
  std::ofstream(srt, std::ios::binary) << "1\r\n00:00:01,000 --> 00:00:03,000\r\nHello from the road\r\n\r\n";
  const std::string chapters = ChaptersFromTheEditor(Folder());
  ASSERT_EQ(chapters, Folder() + "/my chapters.txt");
  std::string subtitles = SubtitleFromTheWindow(srt);
  ASSERT_EQ(subtitles, "\"" + srt + "\"");
  if (c.vobSub) {
    const std::string idx = MakeVobSub(Folder(), "film vobsub");
    ASSERT_FALSE(idx.empty());
    subtitles = SubtitleFromTheWindow(idx);
    ASSERT_EQ(subtitles, "\"" + srt + "\" \"" + idx + "\"");
  }
  const testing::RunOutput written =
      WriteJob(source, "1", {"Width=480", std::string("Container=") + c.container, "Allow AVS check=1"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  SetJobKeys(JobFile(), {{"Chapter file", chapters}, {"External Sub", subtitles}});
  const std::string log = RunFinishingJob("film");
  EXPECT_NE(log.find("Checked script..." + Out() + "/temp/movie.avs"), std::string::npos) << log;
  EXPECT_EQ(log.find("!!!!ERROR!!!!"), std::string::npos) << log;

  const std::string movie = Out() + "/film." + c.extension;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(testing::StreamTypes(movie), c.streams);
  const testing::RunOutput probed =
      testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title",
                           "-of", "csv=p=0", movie});
  EXPECT_EQ(testing::Lines(probed.out), (std::vector<std::string>{"0.000000,Opening", "4.000000,Second part"}));
  // An SRT names no language: its track is undetermined, which ffprobe
  // shows as none. A VobSub's index names its own.
  const testing::RunOutput subtitle =
      testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                           "stream=codec_name:stream_tags=language", "-of", "csv=p=0", movie});
  std::string shown;
  for (const std::string& line : testing::Lines(subtitle.out))
    shown += (shown.empty() ? "" : " ") + (line.ends_with(",und") ? line.substr(0, line.size() - 4) : line);
  EXPECT_EQ(shown, c.subtitles);
  if (c.vobSub) {
    const testing::RunOutput shownAt =
        testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "s:1", "-show_entries",
                             "packet=pts_time", "-of", "csv=p=0", movie});
    ASSERT_FALSE(testing::Lines(shownAt.out).empty()) << shownAt.err;
    EXPECT_NEAR(std::atof(testing::Lines(shownAt.out)[0].c_str()), 1.0, 0.05) << shownAt.out;
  }
  const testing::RunOutput text =
      testing::RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", movie, "-map", "0:s:0", "-f", "srt", "-"});
  EXPECT_NE(text.out.find("00:00:01,000 --> 00:00:03,000"), std::string::npos) << text.out << text.err;
  EXPECT_NE(text.out.find("Hello from the road"), std::string::npos) << text.out;
}

INSTANTIATE_TEST_SUITE_P(Containers, ChapterRoadTest,
                         ::testing::Values(ChapterCase{"MKV", "MKV", "mkv", false, "subrip", "video audio subtitle"},
                                           ChapterCase{"MKV_with_a_VobSub", "MKV", "mkv", true,
                                                       "subrip dvd_subtitle,eng", "video audio subtitle subtitle"},
                                           ChapterCase{"MP4", "MP4", "mp4", false, "mov_text",
                                                       "video audio subtitle data"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tolvana
