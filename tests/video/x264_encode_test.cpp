// Real x264 runs through exe/encoder/x264.exe on a generated script: the
// passes of each plan, their batch files and log lines, and the video stage
// with its check of the result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/job_stages.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_stage.h"
#include "video/video_test_window.h"
#include "video/x264_command_line.h"
#include "video/x264_runner.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// Needs TOLVANA_DIST to name a laid-out program folder with exe/ and profiles/. SetUp makes a
// short source, a script that opens it and the controls of an X264 job. A test then picks a
// profile with UseProfile(), sets job fields and switches, runs the passes and reads the outcome
// from the batch files, the log and the work folder.
class X264EncodeTest : public testing::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    const char* dist = std::getenv("TOLVANA_DIST");
    // Has to stop here when the variable is unset, since building a std::string from a null
    // pointer in the next line is undefined behaviour. A fatal failure in SetUp also keeps the
    // test body from running.
    ASSERT_NE(dist, nullptr);
    dist_ = std::string(dist) + "/";
    // The program folder is the test's own (it holds the working copy); the
    // tools are those of the laid-out program folder.
    toolsDir = dist_ + "exe/";
    stdfs::copy(dist_ + "profiles", dir_ + "profiles", stdfs::copy_options::recursive);
    // Programs started by the test inherit this, so those that follow the XDG rule put their
    // caches in the temporary folder. The last argument 1 replaces a value already set.
    setenv("XDG_CACHE_HOME", (dir_ + "cache").c_str(), 1);
    ThisJob().unavailableStage.clear();

    // Two seconds of a noisy moving picture, so that the encodes have something to spend bits on.
    source_ = dir_ + "source.mkv";
    // 50 pictures at 25 a second make the two seconds that the size limits below count on; ffv1 is
    // lossless, so the noise reaches x264 whole.
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-vf", "noise=alls=30:allf=t", "-frames:v",
                     "50", "-pix_fmt", "yuv420p", "-c:v", "ffv1", source_});
    testing::WriteScript(dir_ + "movie.avs", {"FFVideoSource(\"" + source_ + "\")"});
    gui::SetText(GadgetEncoder, "X264");
    gui::SetText(GadgetContainer, "MKV");
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetState(GadgetShowEncStats, 0);
  }
  // Puts a shipped profile where the builder reads it. On failure ASSERT_TRUE leaves just this
  // helper; the calling test goes on.
  void UseProfile(const std::string& name) {
    ASSERT_TRUE(CopyFile(dir_ + "profiles/X264-profiles/" + name, dir_ + "x264profile.xml")) << name;
  }
  std::string Program() const { return toolsDir + "encoder/x264.exe"; }
  // Files of the work folder.
  std::int64_t Size(const std::string& name) const { return FileSize(ThisJob().workDir + name); }
  std::vector<std::string> Lines(const std::string& name) const { return ReadTextLines(ThisJob().workDir + name); }
  // The arguments a batch file gives x264: the text after the quoted program.
  std::string BatchArguments(const std::string& name) const {
    // A batch file is expected to hold a single line that starts with the quoted program and one
    // space. That space is cut off with the head, so a leading space in the result belongs to the
    // options themselves.
    const std::vector<std::string> lines = Lines(name);
    EXPECT_EQ(lines.size(), 1u) << name;
    if (lines.empty()) return "";
    const std::string head = "\"" + Program() + "\" ";
    EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
    return lines[0].substr(head.size());
  }
  // The limits are inclusive byte counts. 50 pictures show that the whole source was encoded, and
  // a width of 320 that it was not resized.
  void ExpectMovie(std::int64_t lowest, std::int64_t highest) {
    const std::int64_t size = Size("movie.264");
    EXPECT_GE(size, lowest);
    EXPECT_LE(size, highest);
    EXPECT_EQ(testing::Probe(ThisJob().workDir + "movie.264", "nb_read_frames"), "50");
    EXPECT_EQ(testing::Probe(ThisJob().workDir + "movie.264", "width"), "320");
  }

  std::string dist_;
  std::string source_;
};

TEST_F(X264EncodeTest, OnePassAtTheBitrate) {
  UseProfile("1_Pass_Bitrate.xml");
  ThisJob().videoBitrate = "1000";
  RunX264Passes();
  EXPECT_EQ(ThisJob().encodedVideoFile, "movie.264");
  const std::string arguments = BatchArguments("x264cmdq_ABR.bat");
  EXPECT_EQ(arguments.rfind(" --bitrate 1000 --progress ", 0), 0u) << arguments;
  EXPECT_NE(arguments.find(" --output \"" + dir_ + "movie.264\" \"" + dir_ + "movie.avs\""), std::string::npos);
  EXPECT_TRUE(Logged("Starting  X264\r\n"));
  EXPECT_TRUE(Logged("ABR encoding X264:       " + Program() + arguments + "\r\n")) << Log();
  EXPECT_TRUE(Logged("X264 Final ABR Encoding Stats: \nx264 [")) << "the statistics follow on lines of their own";
  EXPECT_NE(ThisJob().x264StatsText.find("\nx264 ["), std::string::npos) << ThisJob().x264StatsText;
  // Walks the line breaks: ++at steps past the one just found, which points compare() at the start
  // of the next line and keeps find() from stopping at the same place again. A break at the very
  // end would fail, since nothing follows it.
  std::size_t at = 0;
  while ((at = ThisJob().x264StatsText.find('\n', at)) != std::string::npos)
    EXPECT_EQ(ThisJob().x264StatsText.compare(++at, 6, "x264 ["), 0)
        << "only the statistics lines: " << ThisJob().x264StatsText;
  // 1000 kbit/s for two seconds: 250000 bytes; one pass on noise overshoots.
  ExpectMovie(100000, 800000);
}

// By default the first pass is the fast one, seen by --ref 1, and its output goes to NUL. What it
// hands to the second pass is the .stats file, so both lines must name the same one. 800 kbit/s
// for two seconds is 200000 bytes, and the limits allow 40 percent either way.
TEST_F(X264EncodeTest, TwoPasses) {
  UseProfile("2_Pass_Balanced.xml");
  ThisJob().videoBitrate = "800";
  RunX264Passes();
  const std::string first = BatchArguments("x264cmdq_pass1.bat");
  const std::string second = BatchArguments("x264cmdq_pass2.bat");
  const std::string stats = " --stats \"" + dir_ + ".stats\" ";
  EXPECT_EQ(first.rfind(" --pass 1 --bitrate 800" + stats + "--ref 1 --progress ", 0), 0u) << first;
  EXPECT_NE(first.find(" --output NUL \"" + dir_ + "movie.avs\""), std::string::npos) << first;
  EXPECT_EQ(second.rfind(" --pass 2 --bitrate 800" + stats + "--progress ", 0), 0u) << second;
  EXPECT_TRUE(Logged("Command Line 1' Pass X264: " + Program() + first + "\r\n"));
  EXPECT_TRUE(Logged("Command Line 2' Pass X264: " + Program() + second + "\r\n"));
  EXPECT_TRUE(Logged("Finished 1' Pass X264\r\n"));
  EXPECT_TRUE(Logged("X264 Final 2 Pass Encoding Stats: \nx264 ["));
  EXPECT_GT(Size(".stats"), 0);
  EXPECT_EQ(Size("NUL"), -1) << "the first pass writes no movie";
  ExpectMovie(120000, 280000);
}

// The third pass line is the second one with its option changed. The second pass movie is set
// aside as second_pass_movie.mp4, because the third pass writes to movie.264 again. 600 kbit/s for
// two seconds is 150000 bytes, with 40 percent allowed either way.
TEST_F(X264EncodeTest, ThirdPassKeepsTheSecondPassMovie) {
  // A work folder whose name holds "pass 2": only the option becomes "pass 3".
  ThisJob().workDir = dir_ + "pass 2/";
  ASSERT_TRUE(CreateDirectory(ThisJob().workDir));
  // The passes take movie.avs from workDir, so the new folder needs a script of its own; the one
  // from SetUp lies in dir_. The profile stays in dir_, where UseProfile() copies it.
  testing::WriteScript(ThisJob().workDir + "movie.avs", {"FFVideoSource(\"" + source_ + "\")"});
  UseProfile("2_Pass_Fast.xml");
  ThisJob().videoBitrate = "600";
  gui::SetState(GadgetThirdPass, 1);
  RunX264Passes();
  std::string second = BatchArguments("x264cmdq_pass2.bat");
  const std::string third = BatchArguments("x264cmdq_pass3.bat");
  // The third line starts without the leading space of the second, which is also why the log check
  // below puts a space after the program.
  second.erase(0, second.find_first_not_of(' '));
  // find() returns the first "pass 2", which is the option; those in the folder name come later
  // and must survive.
  second.replace(second.find("pass 2"), 6, "pass 3");
  EXPECT_EQ(third, second);
  EXPECT_NE(third.find(" --output \"" + ThisJob().workDir + "movie.264\" \"" + ThisJob().workDir + "movie.avs\""),
            std::string::npos)
      << third;
  EXPECT_GT(Size("second_pass_movie.mp4"), 0);
  EXPECT_TRUE(Logged("Second pass file size:     " + std::to_string(Size("second_pass_movie.mp4")) + " bytes\r\n"));
  EXPECT_TRUE(Logged("Command Line 3' Pass X264: " + Program() + " " + third + "\r\n"));
  EXPECT_TRUE(Logged("X264 Final 3 Pass Encoding Stats: \nx264 ["));
  ExpectMovie(90000, 210000);
}

// Movie and audio together lie inside the window, so the first encode stands: no switch and no
// movie_crf.mp4. The sum is what the log reports, the movie's bytes plus 3000. With no prediction
// set, the rate factor is the profile's 20.
TEST_F(X264EncodeTest, RateFactorInsideTheWindow) {
  UseProfile("Constant_Quality.xml");
  gui::SetState(GadgetAutoAdjustCrf, 1);
  ThisJob().sizeWindowLow = 1000;
  ThisJob().sizeWindowHigh = 100000000;
  ThisJob().audio1SizeBytes = 3000;
  RunX264Passes();
  const std::string arguments = BatchArguments("x264cmdq_CRF.bat");
  EXPECT_EQ(arguments.rfind(" --pass 1 --crf 20 --stats ", 0), 0u) << arguments;
  const std::int64_t movie = Size("movie.264");
  ASSERT_GT(movie, 0);
  EXPECT_TRUE(Logged("CRF encoding X264:       " + Program() + arguments + "\r\n"));
  EXPECT_TRUE(Logged("Accepted values are between 1000 and 100000000 bytes (movie+audio)\r\n")) << Log();
  EXPECT_TRUE(Logged("Got a file of size: " + std::to_string(movie) + " bytes + audio size 3000 bytes (" +
                     std::to_string(movie + 3000) + ")\r\n"))
      << Log();
  EXPECT_FALSE(Logged("Switching to 2 pass mode"));
  EXPECT_EQ(Size("movie_crf.mp4"), -1);
}

// The rate-factor movie exceeds the upper limit of 20000 bytes, is kept as movie_crf.mp4, and an
// encode at 60 kbit/s follows, which is 15000 bytes for two seconds. That encode can start at pass
// 2 because the rate-factor run is itself a --pass 1 with --stats and leaves the statistics it
// needs. The log keeps the CRF label for it.
TEST_F(X264EncodeTest, RateFactorAboveTheWindowSwitchesToABitrateEncode) {
  UseProfile("Constant_Quality.xml");
  gui::SetState(GadgetAutoAdjustCrf, 1);
  ThisJob().sizeWindowLow = 1000;
  ThisJob().sizeWindowHigh = 20000;
  ThisJob().videoBitrate = "60";
  RunX264Passes();
  const std::int64_t crfMovie = Size("movie_crf.mp4");
  EXPECT_GT(crfMovie, 20000) << "the rate-factor movie is kept";
  EXPECT_TRUE(Logged("Switching to 2 pass mode\r\n"));
  const std::string second = BatchArguments("x264cmdq_pass2.bat");
  EXPECT_EQ(second.rfind(" --pass 2 --bitrate 60 --stats ", 0), 0u) << second;
  EXPECT_TRUE(Logged("CRF encoding X264:       " + Program() + second + "\r\n"));
  EXPECT_TRUE(Logged("X264 Final CRF(managed) Stats: \nx264 ["));
  ASSERT_GT(Size("movie.264"), 0);
  EXPECT_LT(Size("movie.264"), crfMovie);
}

// The quality spin turns the constant quantizer into a rate factor, 75 giving 21.25, but the plan
// keeps its names: the batch file is still x264cmdq_QP.bat and the statistics are headed QP.
TEST_F(X264EncodeTest, ConstantQuantizerWithTheQualitySpin) {
  UseProfile("1_Pass_Quantizer.xml");
  gui::SetState(GadgetSpecifyQuality, 1);
  gui::SetState(GadgetQuality, 75);
  RunX264Passes();
  EXPECT_EQ(BatchArguments("x264cmdq_QP.bat").rfind(" --pass 1 --crf 21.25 --stats ", 0), 0u);
  EXPECT_TRUE(Logged("X264 Final QP Encoding Stats: "));
  EXPECT_GT(Size("movie.264"), 0);
}

TEST_F(X264EncodeTest, SpecifyQualityWithTwoPassesRunsOneRateFactorPass) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetSpecifyQuality, 1);
  gui::SetState(GadgetQuality, 75);
  RunX264Passes();
  const std::string first = BatchArguments("x264cmdq_pass1.bat");
  EXPECT_EQ(first.rfind(" --pass 1 --crf 21.25 --stats ", 0), 0u) << first;
  EXPECT_NE(first.find(" --output \"" + dir_ + "movie.264\" "), std::string::npos) << first;
  EXPECT_FALSE(Logged("Command Line 2' Pass X264: "));
  EXPECT_TRUE(Logged("Finished 1' Pass X264\r\n"));
  EXPECT_FALSE(Logged("X264 Final 2 Pass Encoding Stats: "));
  ExpectMovie(10000, 100000000);
}

// A size the audio and the container fill leaves the passes a rate below
// nothing: they are not run, and the job fails with the reason.
TEST_F(X264EncodeTest, PlansAtABitrateBelowOneKbitFailTheJobAndRunNothing) {
  for (const char* profile : {"2_Pass_Balanced.xml", "1_Pass_Bitrate.xml"}) {
    SCOPED_TRACE(profile);
    // Drops the failure of the previous round; without this the second profile could pass on the
    // first one's result.
    ClearJobFailure();
    UseProfile(profile);
    ThisJob().videoBitrate = "-16";
    RunX264Passes();
    EXPECT_TRUE(RunningJobFailed());
    EXPECT_NE(RunningJobFailureText().find("leaves no bitrate for the video (-16 kbit/s"), std::string::npos)
        << RunningJobFailureText();
    EXPECT_FALSE(Logged("Finished 1' Pass X264"));
    EXPECT_EQ(Size("movie.264"), -1);
  }
  ClearJobFailure();
}

// Everything up to the start of x264 still happens: both batch files and both command lines are
// there. The absence of a movie, of .stats and of the Finished line shows that neither pass ran.
TEST_F(X264EncodeTest, PrepareOnlyWritesAndLogsButRunsNothing) {
  UseProfile("2_Pass_Balanced.xml");
  ThisJob().videoBitrate = "800";
  gui::SetState(GadgetPrepareOnly, 1);
  RunX264Passes();
  EXPECT_TRUE(Logged("Command Line 1' Pass X264: " + Program() + BatchArguments("x264cmdq_pass1.bat") + "\r\n"));
  EXPECT_TRUE(Logged("Command Line 2' Pass X264: " + Program() + BatchArguments("x264cmdq_pass2.bat") + "\r\n"));
  EXPECT_FALSE(Logged("Finished 1' Pass X264"));
  EXPECT_EQ(Size("movie.264"), -1);
  EXPECT_EQ(Size(".stats"), -1);
}

// Which code each plan gives its pass, with the switches that change it;
// prepared only, so that nothing runs.
TEST_F(X264EncodeTest, CodesOfThePlans) {
  struct PlanCase {
    const char* name;
    const char* profile;
    bool specifyQuality;
    bool hqFirstPass;
    bool constantQuality;  // a constant-quality dialog result of unlimited size
    const char* predicted;
    const char* batchFile;
    std::string start;
  };
  const std::string stats = " --stats \"" + dir_ + ".stats\" ";
  // The rows fix which setting wins. Bitrate plan: the quality spin replaces the bitrate, a
  // constant-quality result is ignored. Quantizer plan: constant quality beats the spin, which
  // beats the profile. Rate-factor plan: constant quality beats the prediction, which beats the
  // profile. Two passes: the spin beats the HQ first pass, and in the 2_Pass_Fast row a
  // constant-quality result changes nothing.
  const PlanCase cases[] = {
      {"bitrate", "1_Pass_Bitrate.xml", false, false, false, "", "x264cmdq_ABR.bat", " --bitrate 800 --progress "},
      {"bitrate, quality", "1_Pass_Bitrate.xml", true, false, false, "", "x264cmdq_ABR.bat",
       " --pass 1 --crf 21.25" + stats},
      {"bitrate, constant quality", "1_Pass_Bitrate.xml", false, false, true, "", "x264cmdq_ABR.bat",
       " --bitrate 800 --progress "},
      {"quantizer", "1_Pass_Quantizer.xml", false, false, false, "", "x264cmdq_QP.bat", " --qp 22" + stats},
      {"quantizer, quality", "1_Pass_Quantizer.xml", true, false, false, "", "x264cmdq_QP.bat",
       " --pass 1 --crf 21.25" + stats},
      {"quantizer, constant quality wins", "1_Pass_Quantizer.xml", true, false, true, "", "x264cmdq_QP.bat",
       " --pass 1 --crf 17" + stats},
      {"rate factor", "Constant_Quality.xml", false, false, false, "", "x264cmdq_CRF.bat",
       " --pass 1 --crf 20" + stats},
      {"rate factor, predicted", "Constant_Quality.xml", false, false, false, "18.5", "x264cmdq_CRF.bat",
       " --pass 1 --crf 18.5" + stats},
      {"rate factor, constant quality", "Constant_Quality.xml", true, false, true, "18.5", "x264cmdq_CRF.bat",
       " --pass 1 --crf 17" + stats},
      {"two passes", "2_Pass_Balanced.xml", false, false, false, "", "x264cmdq_pass1.bat",
       " --pass 1 --bitrate 800" + stats + "--ref 1 --progress "},
      {"two passes, HQ first", "2_Pass_Balanced.xml", false, true, false, "", "x264cmdq_pass1.bat",
       " --pass 1 --bitrate 800" + stats + "--progress "},
      {"two passes, quality wins over HQ", "2_Pass_Balanced.xml", true, true, false, "", "x264cmdq_pass1.bat",
       " --pass 1 --crf 21.25" + stats},
      {"two passes (8)", "2_Pass_Fast.xml", false, false, true, "", "x264cmdq_pass1.bat",
       " --pass 1 --bitrate 800" + stats + "--ref 1 --progress "},
  };
  gui::SetState(GadgetPrepareOnly, 1);
  // Turned on so that the check after the loop means something: the size window must be skipped
  // because nothing is encoded, not because the adjustment is off.
  gui::SetState(GadgetAutoAdjustCrf, 1);
  gui::SetState(GadgetQuality, 75);
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The file count at the end of the round covers the whole folder, so batch files of the
    // previous plan have to go first.
    for (const DirectoryEntry& e : ListDirectory(dir_, "x264cmdq_*.bat")) DeleteFile(dir_ + e.name);
    UseProfile(c.profile);
    ThisJob().videoBitrate = "800";
    gui::SetState(GadgetSpecifyQuality, c.specifyQuality ? 1 : 0);
    gui::SetState(GadgetHqFirstPass, c.hqFirstPass ? 1 : 0);
    // These variables outlive a round, so a row without constant quality has to empty them or it
    // would inherit the 17 of an earlier row.
    cqQuantizer = c.constantQuality ? "17" : "";
    cqGoUnlimited = c.constantQuality ? "1" : "";
    ThisJob().predictedCrf = c.predicted;
    RunX264Passes();
    const std::string arguments = BatchArguments(c.batchFile);
    EXPECT_EQ(arguments.rfind(c.start, 0), 0u) << arguments;
    EXPECT_EQ(ListDirectory(dir_, "x264cmdq_*.bat").size(),
              std::string(c.batchFile).find("pass") == std::string::npos ? 1u : 2u);
  }
  EXPECT_FALSE(Logged("Accepted values")) << "no size check without an encode";
  EXPECT_EQ(Size("movie.264"), -1);
}

TEST_F(X264EncodeTest, PauseBeforeEncodingWaitsForOk) {
  UseProfile("1_Pass_Bitrate.xml");
  ThisJob().videoBitrate = "300";
  gui::SetState(GadgetPauseBeforeEncoding, 1);
  gui::SetState(GadgetPrepareOnly, 1);
  gui::ClearShownMessages();
  RunX264Passes();
  EXPECT_EQ(gui::ShownMessages(), std::vector<std::string>{"Waiting...\nClick OK when ready"});
}

// The profile has a single tag. Mode 2 matches no plan, so the start is logged but no batch file
// is written and no encode runs.
TEST_F(X264EncodeTest, AModeWithoutAPlanRunsNothing) {
  WriteLines("x264profile.xml", ProfileLines({{"EncodingMode", "2"}}));
  RunX264Passes();
  EXPECT_TRUE(Logged("Starting  X264\r\n"));
  EXPECT_TRUE(ListDirectory(dir_, "x264cmdq_*.bat").empty());
  EXPECT_EQ(Size("movie.264"), -1);
}

// The piece has 13 characters, so 85 repeats reach 1105 and dropping the last space leaves 1104.
// Repeating one option with the same value does not alter the encode, while a line cut short would
// lose --output and the script and give no movie.264.
TEST_F(X264EncodeTest, LongArgumentsRunWhole) {
  UseProfile("1_Pass_Bitrate.xml");
  ThisJob().videoBitrate = "500";
  // More than 1000 characters of options: the output and the script at the end still count.
  std::string custom;
  while (custom.size() < 1100) custom += "--keyint 250 ";
  custom.pop_back();
  gui::SetText(GadgetCustomOptions, custom);
  RunX264Passes();
  EXPECT_GT(BatchArguments("x264cmdq_ABR.bat").size(), 1100u);
  ExpectMovie(10000, 800000);
}

// Each shipped x264 profile, with every control that adds to the line,
// gives a line that x264 takes.
TEST_F(X264EncodeTest, EveryShippedProfileGivesALineX264Takes) {
  appDir = dir_;  // the copied library, with its matrix folder
  gui::SetText(GadgetMatrix, "flat16.cfg");
  gui::SetState(GadgetAqMode, 1);
  gui::SetState(GadgetAqStrength, 8);
  gui::SetState(GadgetPsyRd, 7);
  gui::SetState(GadgetThreads, 2);
  gui::SetText(GadgetCustomOptions, "--keyint 100");
  const std::vector<DirectoryEntry> profiles = ListDirectory(dir_ + "profiles/X264-profiles/", "*.xml");
  ASSERT_GE(profiles.size(), 5u);
  for (const DirectoryEntry& profile : profiles) {
    SCOPED_TRACE(profile.name);
    UseProfile(profile.name);
    DeleteFile(dir_ + "movie.264");
    // 1000 has to come first: it writes the .stats file that 1001 reads.
    for (const char* code : {"1000", "1001"}) {
      SCOPED_TRACE(code);
      ThisJob().encodingModeCode = code;
      ThisJob().videoBitrate = "400";
      BuildX264CommandLine();
      EXPECT_NE(ThisJob().x264Options.find("--cqmfile \"" + dir_ + "profiles/X264-profiles/matrix/flat16.cfg\" "),
                std::string::npos);
      // RunX264() takes its arguments from textLine. RunX264Passes() is bypassed here, so output
      // and script are added by hand, and both passes write a real movie.
      ThisJob().textLine = ThisJob().x264Options + " --output \"" + dir_ + "movie.264\" \"" + dir_ + "movie.avs\"";
      RunX264();
      EXPECT_GT(Size("movie.264"), 1000) << ThisJob().x264Options;
      EXPECT_NE(ThisJob().x264StatsText.find("x264 [info]: kb/s:"), std::string::npos) << ThisJob().x264StatsText;
    }
  }
}

// ---- the video stage ----

TEST(EncodedVideoCheck, SizesThatCountAsBroken) {
  // Anything below 100000 bytes counts as broken, including the -1 of a missing file. 16777216,
  // which is 2 to the power of 24, is broken as an exact value: its neighbours on both sides are
  // fine.
  const std::pair<long long, bool> cases[] = {
      {-1, true},        {0, true},        {99999, true},     {100000, false},
      {16777215, false}, {16777216, true}, {16777217, false}, {5000000000LL, false}};
  for (const auto& [size, broken] : cases) EXPECT_EQ(EncodedVideoLooksBroken(size), broken) << size;
}

// Progress reports overwrite each other with a carriage return, so one text can hold several and
// the last number counts: 300, not 12. Spaces before the number are skipped; no number at all
// gives -1.
TEST(EncodedVideoCheck, PicturesOfTheLastProgressReport) {
  const std::pair<const char*, int> cases[] = {
      {"frame=   12 fps=0.0 q=-0.0 size=N/A\rframe=  300 fps=0.0 q=-0.0 Lsize=N/A time=00:00:10.01", 300},
      {"frame=7 fps=0.0", 7},
      {"Stream #0:0: Video: h264\n", -1},
      {"frame= fps=0.0", -1},
      {"", -1},
  };
  for (const auto& [printed, frames] : cases) EXPECT_EQ(LastFrameCount(printed), frames) << printed;
}

// The trim end is the number of the last frame kept, counted from 0, so 99 gives 100 pictures. It
// cannot raise the count: 900 still gives 300. An empty trim keeps the whole source.
TEST(EncodedVideoCheck, PicturesOfTheSourceUpToTheTrim) {
  struct Case {
    int sourceFrames;
    const char* trimEnd;
    int expected;
  };
  const Case cases[] = {{300, "", 300}, {300, "99", 100}, {300, "299", 300}, {300, "900", 300}, {0, "", 0}};
  for (const Case& c : cases) EXPECT_EQ(ExpectedPictureCount(c.sourceFrames, c.trimEnd), c.expected) << c.trimEnd;
}

// Adds the figures the stage calculates from, matched to the source of the base fixture: 50
// pictures in two seconds. The tests call EncodeVideoStage(), which works out the bitrate, runs
// the chosen encoder, measures the result and may go on to an FFmpeg re-encode.
class VideoStageTest : public X264EncodeTest {
 protected:
  void SetUp() override {
    X264EncodeTest::SetUp();
    ThisJob().size.targetSizeBytes = 1000000.0f;
    ThisJob().source.frameCountText = "50";
    ThisJob().source.durationSeconds = 2;
  }
};

TEST_F(VideoStageTest, X264EncodeThatLooksRight) {
  WriteLines("resmovie.mp4", {"sample"});
  UseProfile("1_Pass_Quantizer.xml");
  gui::SetText(GadgetOutputWidth, "640");
  EncodeVideoStage();
  EXPECT_EQ(Size("resmovie.mp4"), -1);
  // (1,000,000 - 15 x 50) x 0.999 / 2 x 8 / 1000: Matroska's 15 bytes a frame.
  EXPECT_EQ(ThisJob().videoBitrate, "3993");
  // The window runs from 5 percent below the target of 1000000 bytes to 1 percent above it.
  EXPECT_EQ(ThisJob().sizeWindowLow, 950000.0f);
  EXPECT_EQ(ThisJob().sizeWindowHigh, 1010000.0f);
  EXPECT_EQ(ThisJob().bestWidthText, "640");
  EXPECT_EQ(ThisJob().encodedVideoFile, "movie.264");
  const std::int64_t size = Size("movie.264");
  // Below 100000 bytes the result would count as broken and a re-encode would start, so the checks
  // that follow need at least this much.
  ASSERT_GE(size, 100000) << "the source is too plain for this test";
  EXPECT_EQ(ThisJob().encodedSizeBytes, size);
  EXPECT_TRUE(Logged("Only Movie Size:         " + std::to_string(size) + " bytes\r\n"));
  EXPECT_EQ(ThisJob().unavailableStage, "");
  EXPECT_FALSE(Logged("Switched to FFmpeg for Video Encoding!")) << "no fallback";
}

TEST_F(VideoStageTest, AnEmptyResultIsEncodedAgain) {
  // The plan value "2" runs nothing; an earlier run left an empty movie.
  WriteLines("x264profile.xml", ProfileLines({{"EncodingMode", "2"}}));
  std::FILE* empty = CreateFileAnew(dir_ + "movie.264");
  std::fclose(empty);
  EncodeVideoStage();
  EXPECT_TRUE(Logged("Only Movie Size:         0 bytes\r\n"));
  EXPECT_TRUE(
      Logged("Switched to FFmpeg for Video Encoding! Reason: the X264 encode left movie.264 with only 0 "
             "bytes. Not kept: nothing.\r\n"))
      << "the re-encode ran";
  EXPECT_TRUE(Logged("FFmpeg Encoding FAILED: no FFmpeg command line for codec X264 with this profile\r\n"))
      << "the profile's mode has no re-encode either";
}

TEST_F(VideoStageTest, AMissingResultIsEncodedAgain) {
  WriteLines("x264profile.xml", ProfileLines({{"EncodingMode", "2"}}));
  EncodeVideoStage();
  EXPECT_FALSE(Logged("Only Movie Size:"));
  EXPECT_TRUE(
      Logged("Switched to FFmpeg for Video Encoding! Reason: the X264 encode left no movie.264. Not kept: "
             "nothing.\r\n"))
      << Log();
}

TEST_F(VideoStageTest, PrepareOnlyNeverEncodesAgain) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetPrepareOnly, 1);
  EncodeVideoStage();
  EXPECT_FALSE(Logged("Only Movie Size:"));
  EXPECT_EQ(ThisJob().unavailableStage, "");
  // The x plus CR LF makes 3 bytes, far below the limit of 100000, and still no re-encode may
  // start while prepare-only is on.
  WriteLines("movie.264", {"x"});
  EncodeVideoStage();
  EXPECT_TRUE(Logged("Only Movie Size:         3 bytes\r\n"));
  EXPECT_EQ(ThisJob().unavailableStage, "");
  EXPECT_FALSE(Logged("Switched to FFmpeg for Video Encoding!"));
}

// The encoder control still says X264 from SetUp, so the FFmpeg format takes precedence and the
// stage ends before x264 and the check of the result.
TEST_F(VideoStageTest, FfmpegFormatEncodeEndsTheStage) {
  gui::SetText(GadgetFfmpegEncoding, "flv");
  EncodeVideoStage();
  EXPECT_EQ(ThisJob().unavailableStage, "");
  EXPECT_TRUE(FileExists(dir_ + "ffmpeg_flv.bat")) << "the format encode ran";
  EXPECT_FALSE(Logged("Starting  X264"));
  EXPECT_FALSE(Logged("Only Movie Size:"));
  EXPECT_FALSE(Logged("Switched to FFmpeg for Video Encoding!"));
}

TEST_F(VideoStageTest, OtherCodecsAreNotAvailableYet) {
  const std::pair<const char*, const char*> cases[] = {
      {"VFW 1Pass", "RunVfwOnePass"}, {"VFW 2Pass", "RunVfwTwoPass"}, {"Other", ""}};
  for (const auto& [codec, runner] : cases) {
    SCOPED_TRACE(codec);
    ThisJob().unavailableStage.clear();
    // Logged() searches the whole file, so the lines of the codec before have to go.
    DeleteFile(dir_ + "movie.log");
    gui::SetText(GadgetEncoder, codec);
    EncodeVideoStage();
    EXPECT_EQ(ThisJob().unavailableStage, runner);
    // A missing encoder has failed the job: no re-encode of its missing result.
    // A codec without an encoder of its own left no result: the re-encode runs.
    EXPECT_EQ(Logged("Switched to FFmpeg for Video Encoding! Reason: the " + std::string(codec) +
                     " encode left no movie. Not kept: nothing.\r\n"),
              std::string(runner).empty())
        << Log();
  }
}

// Two candidates lie in the folder. movie.264 holds 200000 characters plus CR LF, 200002 bytes,
// and would pass the size check, so measuring the wrong file shows only in the logged size.
TEST_F(VideoStageTest, HcencResultIsTheElementaryStream) {
  ThisJob().encodedVideoFile = "movie.264";
  WriteLines("movie.264", {std::string(200000, 'x')});
  WriteLines("movie.m2v", {"m2v"});
  gui::SetText(GadgetEncoder, "HCenc");
  EncodeVideoStage();
  // The encoder's stream is measured, whatever encodedVideoFile names.
  const long long m2v = static_cast<long long>(FileSize(dir_ + "movie.m2v"));
  EXPECT_NE(m2v, 200002);
  EXPECT_TRUE(Logged("Only Movie Size:         " + std::to_string(m2v) + " bytes\r\n")) << Log();
  EXPECT_EQ(ThisJob().encodedSizeBytes, m2v);
}

// Both audio sizes are zeroed before the bitrate is worked out, so the result is the 3993 of a job
// without sound. Taking the 150000 bytes off the target would give about 3393.
TEST_F(VideoStageTest, WmvComputesWithoutAudio) {
  ThisJob().audio1SizeBytes = 100000.0f;
  ThisJob().audio2SizeBytes = 50000.0f;
  gui::SetText(GadgetEncoder, "WMV");
  EncodeVideoStage();
  EXPECT_EQ(ThisJob().audio1SizeBytes, 0.0f);
  EXPECT_EQ(ThisJob().audio2SizeBytes, 0.0f);
  EXPECT_EQ(ThisJob().videoBitrate, "3993");
}

// Mode 2 has no plan, so the stage runs without x264. AutoCrop Only takes the source's 704 and a
// number is taken as it stands; the marker "kept" shows that Automatic and NONE leave the field
// alone.
TEST_F(VideoStageTest, AutoCropOnlyTakesTheSourceWidth) {
  WriteLines("x264profile.xml", ProfileLines({{"EncodingMode", "2"}}));
  ThisJob().source.sourceWidthText = "704";
  const std::pair<const char*, const char*> cases[] = {
      {"AutoCrop Only", "704"}, {"Automatic", "kept"}, {"NONE", "kept"}, {"512", "512"}};
  for (const auto& [width, best] : cases) {
    SCOPED_TRACE(width);
    ThisJob().bestWidthText = "kept";
    gui::SetText(GadgetOutputWidth, width);
    EncodeVideoStage();
    EXPECT_EQ(ThisJob().bestWidthText, best);
  }
}

}  // namespace
}  // namespace tolvana
