// HCenc: hcenc.ini as the settings and the bitrate make it, the settings
// window without a screen, and the real encode of a DVD-sized script by the
// stand-in, whose stream dvdauthor takes and whose peak stays under the
// maximum bitrate.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/hcenc_settings.h"
#include "video/hcenc_settings_window.h"
#include "video/video_globals.h"
#include "video/video_job_window.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

class HcencTest : public testing::VideoJobTest {
 protected:
  void SetUp() override {
    VideoJobTest::SetUp();
    SetHcencInitialChoices();
  }
  // The folders and the source name are fixed, so the expected lines can be written out in full.
  // The derived maximum goes to the caller's string, or to a local one that is dropped when the
  // test does not ask for it.
  std::vector<std::string> Ini(const std::string& bitrate, std::string* derived = nullptr) {
    std::string ignored;
    return HcencIniLines(bitrate, "/w/", "/o/", "/in/film.vob", derived ? *derived : ignored);
  }
};

// Pins the order of the lines as well as their text, because the other tests address lines by
// index: 5 is the bitrate, 6 the maximum. With no maximum typed, it is derived as twice the
// bitrate, 1500 to 3000.
TEST_F(HcencTest, IniOfTheInitialChoices) {
  std::string derived;
  EXPECT_EQ(Ini("1500", &derived),
            (std::vector<std::string>{"*ASPECT 16:9", "*AUTOGOP 15", "*MATRIX mpeg", "*BIAS 30", "*DC_PREC 9",
                                      "*BITRATE 1500", "*MAXBITRATE 3000", "*INFILE /w/movie.avs",
                                      "*LOGFILE /o/film.vob.log", "*OUTFILE /w/movie.m2v", "*PROFILE NORMAL",
                                      "*WAIT 3"}));
  EXPECT_EQ(derived, "3000");
}

TEST_F(HcencTest, RateLinesAndFlags) {
  std::string derived;
  // Twice 4500 would be 9000, so the 8700 expected here shows the ceiling on the derived maximum.
  std::vector<std::string> lines = Ini("4500", &derived);
  EXPECT_EQ(lines[6], "*MAXBITRATE 8700");
  EXPECT_EQ(derived, "8700");
  EXPECT_EQ(Ini("x")[6], "*MAXBITRATE 0") << "a bitrate without digits";

  hcencMaxBitrate = "6000";
  lines = Ini("4500", &derived);
  EXPECT_EQ(lines[6], "*MAXBITRATE 6000");
  EXPECT_EQ(derived, "") << "a typed maximum is not derived";

  // In this mode the CQ line takes the place of BITRATE at index 5 and MAXBITRATE goes away, which
  // moves INFILE up from 7 to 6. A CQ maximum, once set, is put in between the two.
  hcencEncodingMode = "CQ Mode";
  lines = Ini("4500");
  EXPECT_EQ(lines[5], "*CQ 3");
  EXPECT_EQ(lines[6], "*INFILE /w/movie.avs") << "no other CQ line and no BITRATE line";
  hcencCqMaxBitrate = "8000";
  EXPECT_EQ(Ini("4500")[6], "*CQ_MAXBITRATE 8000");
  // An unknown mode writes no rate line at all, though the CQ maximum set above is still there, so
  // INFILE follows DC_PREC directly at index 5.
  hcencEncodingMode = "Other";
  EXPECT_EQ(Ini("4500")[5], "*INFILE /w/movie.avs");

  // The settings are globals that still hold the values of the steps above, so the flags start
  // again from the initial choices.
  SetHcencInitialChoices();
  hcencGop = "12 2";
  hcencLumGain = "0";
  hcencTff = "TRUE";
  hcencClosedGops = "TRUE";
  hcencScanMethod = "ALT";
  hcencChapter = "100 200";
  hcencAutoGop = "FALSE";
  hcencBias = "";
  lines = Ini("1500");
  // Without AUTOGOP and BIAS, PROFILE moves from index 10 to 8, and the tail starts there. It also
  // shows that a luminance gain of 0 leaves no line of its own.
  const std::vector<std::string> tail(lines.begin() + 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"*PROFILE NORMAL", "*CLOSEDGOPS", "*GOP 12 2", "*CHAPTER 100 200",
                                            "*SCANMETHOD ALT", "*TFF", "*WAIT 3"}));
  EXPECT_EQ(lines[1], "*MATRIX mpeg") << "no AUTOGOP line for FALSE, no BIAS line when empty";
}

TEST_F(HcencTest, SettingsWindowWithoutAScreen) {
  // An empty mode stands for settings not made yet; the "Bitrate" expected below can then only
  // come from the dialog call.
  hcencEncodingMode.clear();
  RunHcencSettingsDialog();
  EXPECT_FALSE(gui::IsWindow(WindowHcencSettings));
  EXPECT_EQ(hcencAspect, "16:9");
  EXPECT_EQ(hcencAutoGop, "15");
  EXPECT_EQ(hcencLumGain, "0");
  EXPECT_EQ(hcencEncodingMode, "Bitrate");
  EXPECT_EQ(hcencCq, "3");

  // Choices made in the window are taken by "OK"; until then the start values stand.
  OpenHcencSettingsDialog();
  EXPECT_EQ(gui::GetText(GadgetHcencMatrix), "mpeg");
  EXPECT_EQ(gui::CountItems(GadgetHcencMatrix), 16);
  EXPECT_EQ(hcencAutoGop, "") << "the start value while the window is open";
  EXPECT_EQ(gui::GetText(GadgetHcencFirstLabel), "Aspect");
  // These changes reach only the controls. The click on OK is made before the event loop runs, so
  // that the loop finds it waiting, and the globals are checked after the loop has returned.
  gui::SetText(GadgetHcencGop, "12 2");
  gui::SetText(GadgetHcencMatrix, "hvsbest");
  gui::SetText(GadgetHcencEncodingMode, "CQ Mode");
  gui::SimulateClick(GadgetHcencOk);
  RunHcencSettingsEvents();
  EXPECT_EQ(hcencGop, "12 2");
  EXPECT_EQ(hcencMatrix, "hvsbest");
  EXPECT_EQ(hcencEncodingMode, "CQ Mode");
  // This choice was not touched in the window, yet OK has to replace its empty start value with
  // the 15 that is the initial choice.
  EXPECT_EQ(hcencAutoGop, "15");
}

// The peak of the stream over any second (the sizes of 25 frames in a row), in kbit/s.
double PeakKbps(const std::string& stream) {
  const testing::RunOutput packets = testing::RunProgram(
      {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "packet=size", "-of", "csv=p=0", stream});
  std::vector<long> sizes;
  std::istringstream in(packets.out);
  // One packet size per line; an empty line is skipped because std::stol throws on it.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) sizes.push_back(std::stol(line));
  double peak = 0;
  long window = 0;
  // A sliding sum: at i = 25 the size at index 0 leaves, so the sum covers 1 to 25. The first full
  // window is reached at i = 24, and a stream of fewer than 25 packets gives a peak of 0. 25
  // packets of 15000 bytes are 375000 bytes, or 3000 kbit/s. The window is one second only at 25
  // fps.
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    window += sizes[i];
    if (i >= 25) window -= sizes[i - 25];
    if (i >= 24) peak = std::max(peak, window * 8 / 1000.0);
  }
  return peak;
}

TEST_F(HcencTest, DvdStreamOfAScript) {
  const std::string source = Folder() + "source.mkv";
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25,noise=alls=12:allf=t", "-frames:v", "100",
                   "-pix_fmt", "yuv420p", "-c:v", "ffv1", source});
  testing::WriteScript(ThisJob().workDir + "movie.avs", {"FFVideoSource(\"" + source + "\")"});
  ThisJob().source.sourcePath = source;
  ThisJob().videoBitrate = "3000";
  // A typed maximum, lower than the 6000 that doubling the bitrate would give, makes the peak
  // check below a tight one.
  hcencMaxBitrate = "4500";
  RunHcencEncode();
  EXPECT_TRUE(Logged("HCenc INI File:          " + ThisJob().workDir + "hcenc.ini")) << Log();
  EXPECT_TRUE(Logged("*MAXBITRATE 4500")) << Log();
  EXPECT_TRUE(Logged("Running HCenc:            " + toolsDir + "encoder/hcenc.exe -ini hcenc.ini")) << Log();
  const std::string stream = ThisJob().workDir + "movie.m2v";
  // Fatal, because file_size throws when the stream is missing.
  ASSERT_TRUE(stdfs::exists(stream)) << Log();
  EXPECT_TRUE(Logged("Only Movie.m2v Size:      " + std::to_string(stdfs::file_size(stream)) + " Bytes")) << Log();
  EXPECT_TRUE(stdfs::exists(outputDir + "source.mkv.log")) << "the encoder's log beside the movie";
  EXPECT_EQ(testing::Probe(stream, "codec_name"), "mpeg2video");
  EXPECT_EQ(testing::Probe(stream, "display_aspect_ratio"), "16:9");
  EXPECT_EQ(testing::Probe(stream, "nb_read_frames"), "100");
  // Two passes meet the average; the peak stays under the maximum.
  const double kbps = static_cast<double>(stdfs::file_size(stream)) * 8 / 1000 / 4.0;
  // 100 frames at 25 fps are the 4 seconds divided by above, so 3000 kbit/s means about 1500000
  // bytes, give or take 75000.
  EXPECT_NEAR(kbps, 3000, 3000 * 0.05);
  EXPECT_LE(PeakKbps(stream), 4500 * 1.02);
  // dvdauthor takes it as a title of a PAL DVD, in a program stream as the muxer makes it.
  const std::string program = ThisJob().workDir + "movie.mpg";
  testing::Ffmpeg({"-i", stream, "-c", "copy", "-f", "dvd", program});
  const testing::RunOutput authored = testing::RunProgram(
      {"/usr/bin/env", "VIDEO_FORMAT=PAL", "/usr/bin/dvdauthor", "-o", ThisJob().workDir + "dvd", "-t", program});
  EXPECT_EQ(authored.exit_code, 0) << authored.err;
  EXPECT_FALSE(stdfs::is_empty(ThisJob().workDir + "dvd/VIDEO_TS")) << authored.err;
  // The VOB carries the whole stream plus the headers of its packs, so it has to be larger than
  // the bare stream; a title cut short would fail here.
  EXPECT_GT(stdfs::file_size(ThisJob().workDir + "dvd/VIDEO_TS/VTS_01_1.VOB"), stdfs::file_size(stream));
}

TEST_F(HcencTest, QueuedJobWithoutTheWindowTakesTheInitialChoices) {
  // Empties the settings through the table, as they are when no settings window has filled them;
  // RunHcencEncode then has to supply the initial choices itself.
  for (const HcencSetting& setting : HcencSettings()) setting.value->clear();
  ThisJob().videoBitrate = "2000";
  RunHcencEncode();
  EXPECT_TRUE(Logged("*ASPECT 16:9")) << Log();
  EXPECT_TRUE(Logged("*AUTOGOP 15")) << Log();
  EXPECT_TRUE(Logged("MAXBITRATE 4000")) << Log();
  EXPECT_TRUE(Logged("Only Movie.m2v Size:      -1 Bytes")) << "no script: no stream";
}

// The AutoResize sample is HCenc's encode of resmovie.avs into resmovie.m2v,
// measured for the width estimate; a sample that could not be made measures -1.
TEST_F(HcencTest, AutoResizeSampleOfTheSampleScript) {
  const std::string source = Folder() + "sample.mkv";
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=480x272:rate=25,noise=alls=12:allf=t", "-frames:v", "50",
                   "-pix_fmt", "yuv420p", "-c:v", "ffv1", source});
  testing::WriteScript(ThisJob().workDir + "resmovie.avs", {"FFVideoSource(\"" + source + "\")"});
  ThisJob().source.sourcePath = source;
  ThisJob().videoBitrate = "1500";
  RunHcencSample();
  EXPECT_TRUE(Logged("*INFILE " + ThisJob().workDir + "resmovie.avs")) << Log();
  EXPECT_TRUE(Logged("*OUTFILE " + ThisJob().workDir + "resmovie.m2v")) << Log();
  EXPECT_TRUE(Logged("Finished AutoResize HCenc")) << Log();
  const std::string sample = ThisJob().workDir + "resmovie.m2v";
  ASSERT_TRUE(stdfs::exists(sample)) << Log();
  EXPECT_EQ(ThisJob().encodedSizeBytes, static_cast<std::int64_t>(stdfs::file_size(sample)));
  EXPECT_EQ(testing::Probe(sample, "codec_name"), "mpeg2video");
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "movie.m2v")) << "the movie's stream is not the sample's";

  // The first run left both a measured size and resmovie.m2v behind. Taking away only the script
  // shows that the second run reports its own failure and not the size of that older stream.
  stdfs::remove(ThisJob().workDir + "resmovie.avs");
  RunHcencSample();
  EXPECT_EQ(ThisJob().encodedSizeBytes, -1) << "no script: no sample, not the one before";
}

}  // namespace
}  // namespace tolvana
