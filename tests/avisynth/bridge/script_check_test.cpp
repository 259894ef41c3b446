// The check of a written script: what passes, what a script that does not
// open shows and logs, the answers to the question that follows (No, the
// default, goes on with ffmpeg's encoding of the codec; Yes ends the
// program), and a program folder without the library.
#include "avisynth/script_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_bridge.h"
#include "frameserver/io/io_test_support.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// The whole text of the second message box, its title and its body joined by a line break. It is
// compared as a whole, so a change of wording has to be made here as well.
constexpr const char* QuitQuestion =
    "ERROR\nAviSynth Script Error!!! Please report back. Quit? (otherwise the encoding will proceed with FFmpeg "
    "support)";

// The check reads the script from the job's work folder and reports through the status bar, the
// log gadget and message boxes, and these are what the tests look at.
class ScriptCheckTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The test's program folder gets the real library through a link, which a test can take away
    // without touching the library itself.
    stdfs::create_symlink(testing::DistPath("lib"), Path("lib"));
    stdfs::create_directories(Path("work"));
    ThisJob().workDir = Path("work/");
    // Known starting values. The encoding NONE and the audio value 0.35 both differ from what a
    // failed X264 script sets, so a switch can be seen.
    gui::SetText(GadgetEncoder, "X264");
    gui::SetText(GadgetFfmpegEncoding, "NONE");
    gui::SetText(GadgetAudioBitrateValue1, "0.35");
  }

  void WriteScript(const std::string& text) { testing::WriteWholeFile(Path("work/movie.avs"), text); }

  // The log lines without their time.
  static std::vector<std::string> LogMessages() {
    // Each line is cut after its first blank. In a line without one find gives npos, and npos + 1
    // is 0, so the line is kept whole.
    std::vector<std::string> lines;
    for (const std::string& line : testing::Items(GadgetLog)) lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }
};

TEST_F(ScriptCheckTest, AScriptThatOpensIsChecked) {
  WriteScript("BlankClip(length=10)\r\n");
  CheckAviSynthScript("movie.avs");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Checked script..." + Path("work/movie.avs"));
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"Checking script...movie.avs", "Checked script..." + Path("work/movie.avs")}));
  EXPECT_TRUE(gui::ShownMessages().empty());
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "NONE");
}

TEST_F(ScriptCheckTest, ACheckBesideAPreviewLeavesThePreviewsClip) {
  // This load and its handles stand for a preview that is open. The check makes its own use of the
  // bridge and must give back only that, even when its script fails; the frame asked for
  // afterwards shows it.
  ASSERT_EQ(LoadAviSynthBridge(appDir), 0);  // the preview's
  const AvsHandle environment = AvsCreateEnvironment();
  const AvsHandle clip = AvsOpenScript(environment, "BlankClip()", nullptr);
  ASSERT_NE(clip, 0);
  WriteScript("NoSuchFilter()\r\n");
  CheckAviSynthScript("movie.avs");
  EXPECT_EQ(AvsGetVideoFrame(environment, clip, 3), AvsFramePicture);
  AvsShutdown();
}

TEST_F(ScriptCheckTest, AScriptThatFailsIsToldAndTheJobGoesOnWithFfmpeg) {
  WriteScript("BlankClip(length=10)\r\nNoSuchFilter()\r\n");
  CheckAviSynthScript("movie.avs");  // headless: the question takes its default, No
  const std::vector<std::string> shown = gui::ShownMessages();
  // Two boxes in this order: the error text, then the question whether to quit.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("Avisynth failure!\n", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("NoSuchFilter"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[1], QuitQuestion);
  // The error's lines (CR LF between them) follow the dash.
  const std::string error = shown[0].substr(shown[0].find('\n') + 1);
  const std::vector<std::string> log = LogMessages();
  // The log is read from both ends below. The number of lines between depends on how many the
  // error has, so the last three are counted from the end, and this check keeps those indexes in
  // range.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "Checking script...movie.avs");
  EXPECT_EQ(log[1], "!!!!ERROR!!!!");
  EXPECT_EQ(log[2], "!!!!ERROR!!!! - " + error.substr(0, error.find("\r\n")));
  EXPECT_NE(error.find("\r\n("), std::string::npos) << "the script and line of the error, on a line of its own";
  EXPECT_EQ(log[log.size() - 3], "!!!!ERROR!!!!");
  EXPECT_EQ(log[log.size() - 2], "The video is encoded by ffmpeg as \"h264 Fast\": the script did not open");
  EXPECT_EQ(log.back(), "Checked script..." + Path("work/movie.avs"));
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "h264 Fast");
  // Switching to ffmpeg also replaces the audio value: 0.35 becomes 112 along with the encoding.
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "112");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Checked script..." + Path("work/movie.avs"));
}

TEST_F(ScriptCheckTest, AMissingScriptFailsAsABrokenOneDoes) {
  // Answers are taken in the order queued: OK for the error box, then No for the question. The
  // script resmovie.avs is never written, so opening it fails.
  gui::QueueMessageBoxAnswer(gui::ResultOk);
  gui::QueueMessageBoxAnswer(gui::ResultNo);
  CheckAviSynthScript("resmovie.avs");
  ASSERT_EQ(gui::ShownMessages().size(), 2u);
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "h264 Fast");
}

TEST_F(ScriptCheckTest, YesEndsTheProgram) {
  WriteScript("NoSuchFilter()\r\n");
  gui::QueueMessageBoxAnswer(gui::ResultOk);
  gui::QueueMessageBoxAnswer(gui::ResultYes);
  // EXPECT_EXIT runs the call in a child process, so the program can really end with code 1 while
  // the test run goes on.
  EXPECT_EXIT(CheckAviSynthScript("movie.avs"), ::testing::ExitedWithCode(1), "");
}

TEST_F(ScriptCheckTest, WithoutTheLibraryOnlyTheStatusTextsAreShown) {
  // Only the link is removed. The script is broken on purpose: no message may appear for it, since
  // without the library it is never opened.
  stdfs::remove(Path("lib"));
  WriteScript("NoSuchFilter()\r\n");
  CheckAviSynthScript("movie.avs");
  // The status text holds the bare name here, where a check with the library gives the full path.
  EXPECT_EQ(gui::GetText(StatusBarMain), "Checked script...movie.avs");
  EXPECT_TRUE(gui::ShownMessages().empty());
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "NONE");
}

struct CodecCase {
  const char* codec;
  const char* encoding;  // "" = nothing is switched
};

// DivX and XviD share one encoding. The codecs with an empty answer have none, and a failed script
// leaves their settings alone, as the next test shows through the whole check.
TEST(FailedScriptEncoding, FollowsTheCodec) {
  const CodecCase cases[] = {{"DivX", "xvid"}, {"XviD", "xvid"},  {"X264", "h264 Fast"},
                             {"WMV", "wmv8"},  {"DivXH264", ""}, {"VFW 1Pass", ""}};
  for (const CodecCase& c : cases) EXPECT_EQ(FfmpegEncodingForFailedScript(c.codec), c.encoding) << c.codec;
}

TEST_F(ScriptCheckTest, ACodecWithoutAnFfmpegEncodingKeepsItsChoices) {
  gui::SetText(GadgetEncoder, "DivXH264");
  // Makes sure that the gadget accepted the codec; otherwise the check would run with another one
  // and the result would say nothing about DivXH264.
  ASSERT_EQ(gui::GetText(GadgetEncoder), "DivXH264");
  WriteScript("NoSuchFilter()\r\n");
  CheckAviSynthScript("movie.avs");
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "NONE");
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "0.35");
}

}  // namespace
}  // namespace tolvana
