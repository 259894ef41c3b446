// Whole jobs with what the window's dialogs and checks give them, run by the
// program headless with "start kill": the script check of "Allow AVS check"
// on a script the frameserver rejects (told before any encode, then the
// movie made by ffmpeg's encoding of the codec), and on one it opens; and
// the chapters typed into the editor with an external SRT subtitle chosen
// at the window, which the MKV and the MP4 carry.
#include <gtest/gtest.h>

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

TEST_F(DialogsRoadTest, ARejectedScriptIsToldAndTheMovieIsMadeByFfmpeg) {
  const std::string source = Folder() + "/clip.mkv";
  testing::MakeSource(source, 1);
  const testing::RunOutput written =
      WriteJob(source, "1",
               {"Width=480", "Allow AVS check=1", "Use Last line AVS Script=1", "Last Line AVS Script=NoSuchFilter()"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const testing::RunOutput run = RunJob();
  // Nobody answers a job without a window: the question takes No, the job goes on.
  EXPECT_NE(run.err.find("Avisynth failure!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("NoSuchFilter"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("AviSynth Script Error!!! Please report back. Quit?"), std::string::npos) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/clip.log");
  const std::size_t checking = log.find("Checking script...movie.avs");
  const std::size_t error = log.find("!!!!ERROR!!!! - Script error: there is no function named \"NoSuchFilter\"");
  const std::size_t encode = log.find("-vcodec libx264");  // the encode's line, logged after it ran
  ASSERT_NE(checking, std::string::npos) << log;
  ASSERT_NE(error, std::string::npos) << log;
  EXPECT_LT(checking, error);
  EXPECT_NE(log.find("Checked script..." + Out() + "/temp/movie.avs", error), std::string::npos) << log;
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
}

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

// A container and what its movie must hold of the chapters and subtitle.
struct ChapterCase {
  const char* container;
  const char* extension;
  const char* subtitleCodec;
  const char* streams;  // an MP4 keeps its chapters in a text track of their own
};
void PrintTo(const ChapterCase& c, std::ostream* out) { *out << c.container; }

class ChapterRoadTest : public DialogsRoadTest, public ::testing::WithParamInterface<ChapterCase> {};

TEST_P(ChapterRoadTest, TheMovieCarriesTheEditorsChaptersAndTheChosenSubtitle) {
  const ChapterCase& c = GetParam();
  const std::string source = Folder() + "/film.mp4";
  testing::MakeSource(source, 1);
  const std::string srt = Folder() + "/film subtitles.srt";
  std::ofstream(srt, std::ios::binary) << "1\r\n00:00:01,000 --> 00:00:03,000\r\nHello from the road\r\n\r\n";
  const std::string chapters = ChaptersFromTheEditor(Folder());
  ASSERT_EQ(chapters, Folder() + "/my chapters.txt");
  const std::string subtitles = SubtitleFromTheWindow(srt);
  ASSERT_EQ(subtitles, "\"" + srt + "\"");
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
  const testing::RunOutput probed = testing::RunProgram(
      {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title", "-of", "csv=p=0",
       movie});
  EXPECT_EQ(testing::Lines(probed.out), (std::vector<std::string>{"0.000000,Opening", "4.000000,Second part"}));
  // The chosen file names no language: the track is marked undetermined,
  // which ffprobe shows as no language or as "und".
  const testing::RunOutput subtitle = testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "s",
                                                           "-show_entries", "stream=codec_name:stream_tags=language",
                                                           "-of", "csv=p=0", movie});
  const std::vector<std::string> shown = testing::Lines(subtitle.out);
  ASSERT_EQ(shown.size(), 1u) << subtitle.out;
  EXPECT_TRUE(shown[0] == c.subtitleCodec || shown[0] == std::string(c.subtitleCodec) + ",und") << shown[0];
  const testing::RunOutput text =
      testing::RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", movie, "-map", "0:s:0", "-f", "srt", "-"});
  EXPECT_NE(text.out.find("00:00:01,000 --> 00:00:03,000"), std::string::npos) << text.out << text.err;
  EXPECT_NE(text.out.find("Hello from the road"), std::string::npos) << text.out;
}

INSTANTIATE_TEST_SUITE_P(Containers, ChapterRoadTest,
                         ::testing::Values(ChapterCase{"MKV", "mkv", "subrip", "video audio subtitle"},
                                           ChapterCase{"MP4", "mp4", "mov_text", "video audio subtitle data"}),
                         [](const auto& info) { return std::string(info.param.container); });

}  // namespace
}  // namespace tolvana
