// The ffmpeg source probe and the fallback re-encode of a broken result: the
// batch file of each codec, container and rate mode, the names the muxer
// takes, and real re-encodes of a tiny source through exe/BeSweet/ffmpeg.exe,
// also from the video stage.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/encoding_job.h"
#include "job/job_stages.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/ffmpeg_fallback_encode.h"
#include "video/ffmpeg_source_probe.h"
#include "video/ffmpeg_test_window.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_stage.h"

namespace tolvana {
namespace {

// Drives the source probe and the fallback encode through the job record, the window and the work
// folder. A test picks a codec and mode with UseMode(), sets the container, runs the fallback with
// the reason of the earlier failure, and then reads the batch file, the log, the recorded failure
// and the movie.
class FfmpegFallbackTest : public testing::FfmpegTest {
 protected:
  void SetUp() override {
    FfmpegTest::SetUp();
    // Over two seconds: 3991 kbit/s with 24 bytes a frame set aside, 3993
    // with Matroska's 15.
    ThisJob().size.targetSizeBytes = 1000000.0f;
    gui::SetText(GadgetContainer, "MKV");
  }
  // A working copy holding the one rate-mode tag of the codec (and the
  // library's default profile, without which the reader reads nothing).
  void UseMode(const std::string& codec, const std::string& mode) {
    // The rate mode sits under a different tag for WMV, v_mode instead of EncodingMode, so the tag
    // is looked up together with the file names.
    const struct {
      const char* codec;
      const char* workingCopy;
      const char* library;
      const char* tag;
    } copies[] = {{"X264", "x264profile.xml", "X264-profiles", "EncodingMode"},
                  {"XviD", "xvidprofile.xml", "XviD-profiles", "EncodingMode"},
                  {"WMV", "wmvprofile.xml", "WMV-profiles", "v_mode"}};
    // The working copies of all three codecs are removed, and just that of the asked codec is
    // written again. A codec outside the table, such as DivX, ends up with none, which is what its
    // row among the batch cases needs.
    for (const auto& copy : copies) {
      DeleteFile(dir_ + copy.workingCopy);
      if (codec != copy.codec) continue;
      WriteLines(std::string("profiles/") + copy.library + "/default.xml", {});
      WriteLines(copy.workingCopy, ProfileLines({{copy.tag, mode}}));
    }
    // The job record is shared by the cases of a test, so the tag value held from the preceding
    // one is dropped before the new mode is read.
    ThisJob().profileTagValue.clear();
    gui::SetText(GadgetEncoder, codec);
  }
  std::vector<std::string> Lines(const std::string& name) const { return ReadTextLines(ThisJob().workDir + name); }

  // Why the encode before failed, as the video stage hands it on.
  const std::string failure_ = "x264 [error]: could not open input file `movie.avs'";
};

// ---- the source probe ----

TEST_F(FfmpegFallbackTest, ProbeRefreshesTheSourcePropertiesFromMediaInfo) {
  MakeSource();
  // Placeholders that no probe could report, so the values checked below must have come from the
  // source.
  ThisJob().source.sourceWidthText = ThisJob().source.sourceHeightText = ThisJob().source.frameCountText =
      ThisJob().source.fpsText = "old";
  // The shape is turned into a decimal cut after four places, not rounded: 16:9 is 1.77777... and
  // becomes 1.7777. A shape that is a decimal already, such as 2.35, passes unchanged.
  const std::pair<const char*, const char*> aspects[] = {
      {"16:9", "1.7777"}, {"4:3", "1.3333"}, {"1:1", "1"}, {"2.35", "2.35"}};
  for (const auto& [before, after] : aspects) {
    SCOPED_TRACE(before);
    // Set again for each case because the probe overwrites it with the decimal.
    ThisJob().source.sourceAspect = before;
    ProbeFfmpegSource();
    // The report's aspect line holds "4/3", which the probe passes over.
    EXPECT_EQ(ThisJob().source.sourceAspect, after);
    EXPECT_EQ(ThisJob().source.sourceWidthText, "320");
    EXPECT_EQ(ThisJob().source.sourceHeightText, "240");
    EXPECT_EQ(ThisJob().source.frameCountText, "50");
    EXPECT_EQ(ThisJob().source.fpsText, "25.000");
    EXPECT_EQ(ThisJob().source.durationSeconds, 2) << "not recomputed";
  }
  // The batch file is a single command that sends MediaInfo's full report to frame.txt in the work
  // folder.
  EXPECT_EQ(Lines("ffmpeglenght.bat"),
            std::vector<std::string>{"\"" + toolsDir + "encoder/MediaInfo.exe\" -full \"" + source_ + "\" >\"" +
                                     ThisJob().workDir + "frame.txt\""});
  EXPECT_TRUE(FileExists(ThisJob().workDir + "ffmpeglenght.vbs"));
  EXPECT_EQ(Log(), "") << "the probe logs nothing";
}

// With no report to read, the size, frame rate and frame count stay as the fixture set them. The
// aspect is still converted to its decimal, since that works on the job's own value and not on the
// report.
TEST_F(FfmpegFallbackTest, ProbeOfAMissingSourceKeepsWhatTheJobFound) {
  ThisJob().source.sourcePath = dir_ + "missing.mkv";
  ThisJob().source.sourceAspect = "16:9";
  ProbeFfmpegSource();
  EXPECT_EQ(ThisJob().source.sourceAspect, "1.7777");
  EXPECT_EQ(ThisJob().source.sourceWidthText, "320");
  EXPECT_EQ(ThisJob().source.fpsText, "25.000");
  EXPECT_EQ(ThisJob().source.frameCountText, "50");
}

// ---- the batch files ----

// The lines of every codec, container and mode, written by a run whose tools
// folder holds no programs: the probe finds nothing and ffmpeg does not start.
TEST_F(FfmpegFallbackTest, BatchFileOfEachCodecContainerAndMode) {
  toolsDir = dir_ + "no-tools/";
  ThisJob().source.sourcePath = dir_ + "source.mkv";
  // In the expected lines, T, S and W stand for the tools folder, the source and the work folder.
  // Expected() puts the real paths in before the comparison.
  const std::string start = "\"T/BeSweet/ffmpeg.exe\" ";
  // The 320x240 picture of 4:3 at 87 per cent: 288 wide, and as high as its shape gives.
  const std::string pic = " -s 288x216 ";
  // The -b switch is in bit/s, so 3991 kbit/s is written as 3991000. Matroska sets less aside for
  // each frame, which leaves it 3993000.
  const std::string xvidAvi2 = "-an -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3991000" + pic;
  const std::string xvidMkv2 = "-an -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3993000" + pic;
  struct BatchCase {
    const char* codec;
    const char* container;
    const char* mode;
    const char* batch;  // "" none
    // One command for ffmpeg_single.bat, two for ffmpeg_2pass.bat in the order of the passes, and
    // none where the row expects no batch file.
    std::vector<std::string> lines;
  };
  // For XviD, mode 0 is one pass at a bitrate, 1 a fixed -qscale and 4 two passes. WMV is the
  // codec here that encodes sound as well, so its video gets the total less the audio: 3991000 -
  // 128000 = 3863000. The rows without lines are combinations that have no command: XviD in M2TS
  // or in mode 2, x264 in mode 8, WMV in mode 1, and DivX.
  const BatchCase cases[] = {
      {"XviD", "AVI", "0", "ffmpeg_single.bat", {start + xvidAvi2 + " -r 25.000 -y \"W/movie.avi\""}},
      {"XviD",
       "AVI",
       "1",
       "ffmpeg_single.bat",
       {start + "-an -threads 2 -i \"S\" -vcodec libxvid -bf 2 -qscale 2.5 " + pic + " -r 25.000 -y \"W/movie.avi\""}},
      {"XviD",
       "AVI",
       "4",
       "ffmpeg_2pass.bat",
       {start + "-pass 1 -an -r 25.000 -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3991000" + pic +
            " -y \"W/movie.avi\"",
        start + "-pass 2 -an -r 25.000 -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3991000" + pic +
            " -y \"W/movie.avi\""}},
      {"XviD", "MKV", "0", "ffmpeg_single.bat", {start + xvidMkv2 + " -r 25.000 -y \"W/movie.avi\""}},
      {"XviD",
       "MKV",
       "4",
       "ffmpeg_2pass.bat",
       {start + "-an -r 25.000 -pass 1 -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3993000" + pic +
            " -y \"W/movie.avi\"",
        start + "-an -r 25.000 -pass 2 -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3993000" + pic +
            " -y \"W/movie.avi\""}},
      {"XviD", "MP4", "0", "ffmpeg_single.bat", {start + xvidAvi2 + " -an -r 25.000 -y \"W/movie.mp4\""}},
      {"XviD",
       "MP4",
       "1",
       "ffmpeg_single.bat",
       {start + "-an -threads 2 -i \"S\" -vcodec libxvid -bf 2 -qscale 2.5 " + pic +
        " -an -r 25.000 -y \"W/movie.mp4\""}},
      {"XviD",
       "MP4",
       "4",
       "ffmpeg_2pass.bat",
       {start + "-an -r 25.000 -pass 1 -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3991000" + pic +
            " -y \"W/movie.mp4\"",
        start + "-an -r 25.000 -pass 2 -threads 2 -i \"S\" -vcodec libxvid -bf 2 -b 3991000" + pic +
            " -y \"W/movie.mp4\""}},
      {"XviD", "M2TS", "0", "", {}},
      {"XviD", "AVI", "2", "", {}},
      {"X264",
       "M2TS",
       "0",
       "ffmpeg_single.bat",
       {start + "-an -threads 2 -i \"S\" -vcodec libx264 -bf 3 -b 3991000" + pic +
        " -an -directpred 2 -refs 1 -r 25.000 -y \"W/movie.mp4\""}},
      {"X264",
       "MKV",
       "9",
       "ffmpeg_single.bat",
       {start + "-an -threads 2 -i \"S\" -vcodec libx264 -bf 3 -qscale 19 " + pic +
        " -an -directpred 2 -refs 2 -r 25.000 -y \"W/movie.mp4\""}},
      {"X264",
       "AVI",
       "1",
       "ffmpeg_single.bat",
       {start + "-an -threads 2 -i \"S\" -vcodec libx264 -bf 3 -qscale 19 " + pic +
        " -an -directpred 2 -refs 2 -r 25.000 -y \"W/movie.mp4\""}},
      {"X264",
       "MP4",
       "4",
       "ffmpeg_2pass.bat",
       {start + "-an -pass 1 -r 25.000 -threads 2 -i \"S\" -vcodec libx264 -bf 3 -b 3991000" + pic +
            " -an -deblockalpha -1 -deblockbeta -1 -directpred 2 -refs 3 -subq 8 -mixed_refs -dct8x8 -o "
            "-y \"W/movie.mp4\"",
        start + "-an -pass 2 -r 25.000 -threads 2 -i \"S\" -vcodec libx264 -bf 3 -b 3991000" + pic +
            " -an -deblockalpha -1 -deblockbeta -1 -directpred 2 -refs 3 -subq 8 -mixed_refs -dct8x8 -o "
            "-y \"W/movie.mp4\""}},
      {"X264", "MKV", "8", "", {}},
      {"WMV",
       "WMV",
       "2",
       "ffmpeg_single.bat",
       {start + "-i \"S\" -vcodec wmv1 -b 3863000" + pic +
        " -acodec wmav2 -ac 2 -ab 128000 -ar 48000 -r 25.000 -y \"W/movie.wmv\""}},
      {"WMV",
       "WMV",
       "3",
       "ffmpeg_2pass.bat",
       {start + "-i \"S\" -vcodec wmv1 -b 3863000" + pic +
            " -acodec wmav2 -ac 2 -ab 128000 -ar 48000 -r 25.000 -passlogfile wmv_2pass -pass 1 -y \"W/movie.wmv\"",
        start + "-i \"S\" -vcodec wmv1 -b 3863000" + pic +
            " -acodec wmav2 -ac 2 -ab 128000 -ar 48000 -r 25.000 -passlogfile wmv_2pass -pass 2 -y \"W/movie.wmv\""}},
      {"WMV", "WMV", "1", "", {}},
      {"DivX", "AVI", "0", "", {}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.container + " " + c.mode);
    // The checks ask which of the two batch files exists and what was logged, so the traces of the
    // preceding row have to go first.
    DeleteFile(dir_ + "ffmpeg_single.bat");
    DeleteFile(dir_ + "ffmpeg_2pass.bat");
    DeleteFile(dir_ + "movie.log");
    UseMode(c.codec, c.mode);
    gui::SetText(GadgetContainer, c.container);
    RunFfmpegFallbackEncode(failure_);
    // The record keeps the full rate that the size allows. For WMV that is 3991 too, although its
    // command asks for 3863000 after the audio is taken off.
    EXPECT_EQ(ThisJob().videoBitrate, std::string(c.container) == "MKV" ? "3993" : "3991");
    // The picture options are worked out even for the rows that end without a command line.
    EXPECT_EQ(ThisJob().ffmpegPictureOptions, pic);
    EXPECT_TRUE(Logged("BREAK ! FILE NOT SUPPORTED ! LAST TRY WITH FFMPEG!\r\n"));
    // No video script here: nothing of it is lost.
    const std::string switched = "Switched to FFmpeg for Video Encoding! Reason: " + failure_ + ". Not kept: nothing.";
    EXPECT_TRUE(Logged(switched + "\r\n"));
    EXPECT_EQ(gui::GetText(StatusBarMain), switched);
    const std::string batch = c.batch;
    // Exactly the file named by the row may exist. An empty name equals neither, so both must then
    // be absent.
    for (const char* name : {"ffmpeg_single.bat", "ffmpeg_2pass.bat"})
      EXPECT_EQ(FileExists(dir_ + name), batch == name) << name;
    if (batch.empty()) {
      EXPECT_TRUE(Logged("FFmpeg Encoding FAILED: no FFmpeg command line for codec " + std::string(c.codec)));
      // Without a batch file there are no lines to compare, and the failure text checked above is
      // another one than that of an ffmpeg that did not start.
      continue;
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Expected(line));
    EXPECT_EQ(Lines(batch), expected);
    for (const std::string& line : expected) EXPECT_TRUE(Logged("FFmpeg.exe String: " + line + "\r\n")) << line;
    // Cut after the dot because the extension depends on codec and container. The -1 in the next
    // check is the size reported for a file that does not exist.
    EXPECT_TRUE(Logged("FFmpeg Encoding FAILED: movie.")) << "ffmpeg did not start";
    EXPECT_TRUE(Logged(" is missing or looks broken (-1 bytes)\r\n"));
    EXPECT_FALSE(Logged("Fished FFmpeg Encoding!"));
    EXPECT_NE(RunningJobFailure().find("the FFmpeg re-encode left no usable movie."), std::string::npos)
        << RunningJobFailure();
  }
}

// Two inputs are passed on loosely. An empty processor count leaves -threads without a number, and
// the typed "800kb" stays as it is in the record, while the command takes its leading number times
// 1000, which gives 800000.
TEST_F(FfmpegFallbackTest, ThreadCountAndSpecifiedBitrate) {
  toolsDir = dir_ + "no-tools/";
  ThisJob().source.sourcePath = dir_ + "source.mkv";
  setenv("NUMBER_OF_PROCESSORS", "", 1);
  gui::SetState(GadgetSpecifyBitrate, 1);
  gui::SetText(GadgetBitrate, "800kb");
  UseMode("X264", "0");
  RunFfmpegFallbackEncode(failure_);
  EXPECT_EQ(ThisJob().videoBitrate, "800kb") << "the typed text as it stands";
  const std::vector<std::string> lines = Lines("ffmpeg_single.bat");
  // An assertion that ends the test, because the checks after it read the first line and there
  // would be none.
  ASSERT_EQ(lines.size(), 1u) << Log();
  EXPECT_NE(lines[0].find(" -an -threads  -i \""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" -b 800000 -s "), std::string::npos) << lines[0];
}

// For these source types the fallback stops after the bitrate and the probe: no batch file, and
// not even the notice of the switch to ffmpeg in the log.
TEST_F(FfmpegFallbackTest, SourcesFfmpegCannotReadAreLeftAlone) {
  toolsDir = dir_ + "no-tools/";
  UseMode("X264", "0");
  for (int type : {1, 3, 5, 8, 10, 81, 82}) {
    SCOPED_TRACE(type);
    // The type is what stops the run; codec and mode are a pair that gets a command line in the
    // batch cases above.
    ThisJob().source.sourceType = type;
    RunFfmpegFallbackEncode(failure_);
    EXPECT_EQ(ThisJob().videoBitrate, "3993") << "the bitrate is recomputed first";
    EXPECT_TRUE(FileExists(dir_ + "ffmpeglenght.bat")) << "and the source probed";
    EXPECT_FALSE(FileExists(dir_ + "ffmpeg_single.bat"));
    EXPECT_EQ(Log(), "");
  }
}

// ---- real re-encodes ----

TEST_F(FfmpegFallbackTest, ReEncodesLeaveTheMovieTheMuxerTakes) {
  MakeSource();
  // The row gives the names before and after the renaming, and the streams the finished movie must
  // hold.
  struct EncodeCase {
    const char* codec;
    const char* container;
    const char* mode;
    const char* movie;  // the name the muxer takes
    const char* gone;   // ffmpeg's name, renamed away ("" none)
    const char* video;  // codec of the video stream
    const char* audio;  // codec of the audio stream ("" none)
  };
  // ffmpeg writes x264 to movie.mp4 and XviD to movie.avi or movie.mp4, and the result is then
  // renamed, for example movie.avi to movie.mkv. For WMV the name is right from the start, so
  // nothing has to disappear.
  const EncodeCase cases[] = {
      {"X264", "MKV", "0", "movie.264", "movie.mp4", "h264", ""},
      {"XviD", "MKV", "1", "movie.mkv", "movie.avi", "mpeg4", ""},
      {"XviD", "MP4", "4", "movie.m4v", "movie.mp4", "mpeg4", ""},
      {"WMV", "WMV", "3", "movie.wmv", "", "wmv1", "wmav2"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.container);
    DeleteFile(dir_ + "movie.log");
    for (const char* name : {"ffmpeg_single.bat", "ffmpeg_2pass.bat", c.movie}) DeleteFile(dir_ + name);
    // An earlier broken result of that name is replaced.
    WriteLines(c.movie, {"broken"});
    // The probe of the preceding case left the decimal form here, so each case starts again from
    // the ratio.
    ThisJob().source.sourceAspect = "4:3";
    UseMode(c.codec, c.mode);
    gui::SetText(GadgetContainer, c.container);
    RunFfmpegFallbackEncode(failure_);
    const std::string movie = ThisJob().workDir + c.movie;
    // Far above the few bytes of the "broken" file written before the run, so passing means that
    // the file was replaced.
    EXPECT_GT(FileSize(movie), 10000) << Log();
    // The movie was moved to its new name and no second copy stays behind.
    if (*c.gone) EXPECT_FALSE(FileExists(ThisJob().workDir + c.gone));
    EXPECT_EQ(testing::Probe(movie, "codec_name"), c.video);
    EXPECT_EQ(testing::Probe(movie, "width"), "288");
    EXPECT_EQ(testing::Probe(movie, "height"), "216");
    // For the codecs encoded with -an there is no audio stream, and the probe's answer must be
    // empty.
    EXPECT_EQ(testing::Probe(movie, "codec_name", "a:0"), c.audio);
    // The leading 0 keeps std::stod from throwing when ffprobe prints nothing. A real answer is
    // unchanged by it: "02.0" is still 2, while an empty one becomes 0 and fails the check below.
    const double seconds = std::stod("0" + testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                                                "format=duration", "-of", "default=nw=1:nk=1", movie})
                                               .out);
    EXPECT_NEAR(seconds, 2.0, 0.1);
    EXPECT_TRUE(Logged("Fished FFmpeg Encoding!\r\n")) << Log();
  }
}

// A run that writes nothing leaves the broken result where it was.
TEST_F(FfmpegFallbackTest, NoCommandLineKeepsTheBrokenResult) {
  // The source is real and the tools are in place, so the missing command line for mode 8 is the
  // one thing that stops the encode.
  MakeSource();
  WriteLines("movie.264", {"broken"});
  UseMode("X264", "8");
  RunFfmpegFallbackEncode(failure_);
  // The six letters of "broken" and a line end of two bytes make 8, so the file was neither
  // replaced nor emptied.
  EXPECT_EQ(FileSize(dir_ + "movie.264"), 8);
  EXPECT_TRUE(Logged("FFmpeg Encoding FAILED: no FFmpeg command line for codec X264 with this profile\r\n"));
  EXPECT_FALSE(Logged("Fished FFmpeg Encoding!"));
  // No movie to mux: the job fails here.
  EXPECT_EQ(RunningJobFailure(),
            "the video encode failed and FFmpeg has no command line for codec X264 with this profile");
}

// A file of ffmpeg's name that an earlier step left does not pass for the
// re-encode's result when ffmpeg writes nothing.
TEST_F(FfmpegFallbackTest, AnEarlierFileOfFfmpegsNameIsNotTakenForItsResult) {
  // The source is made and then removed, so the job still names a path, but ffmpeg finds nothing
  // to read there.
  MakeSource();
  std::filesystem::remove(ThisJob().source.sourcePath);
  // 200000 bytes under the name ffmpeg writes to, large enough to look like a good movie if the
  // size were the sole test.
  WriteLines("movie.mp4", {std::string(200000, 'x')});
  UseMode("X264", "0");
  RunFfmpegFallbackEncode(failure_);
  // The old movie.mp4 must not have been renamed to the muxer's name either.
  EXPECT_FALSE(FileExists(dir_ + "movie.264"));
  EXPECT_FALSE(Logged("Fished FFmpeg Encoding!"));
  EXPECT_EQ(RunningJobFailure(), "the video encode failed and the FFmpeg re-encode left no usable movie.264");
}

// The video stage: an x264 encode that fails on its script is made again by ffmpeg.
TEST_F(FfmpegFallbackTest, VideoStageReEncodesAFailedX264Encode) {
  MakeSource();
  // The script calls a filter that does not exist, so x264 fails on opening it. The fallback reads
  // the source file itself and is not affected by the script.
  testing::WriteScript(dir_ + "movie.avs", {"NoSuchFilter()"});
  UseMode("X264", "0");
  // Runs the whole stage: the x264 encode fails first, and its error text becomes the reason
  // handed to the fallback.
  EncodeVideoStage();
  // The reason is x264's first error line; the script holds no choice of the window.
  EXPECT_NE(ThisJob().x264FailureText.find(" [error]: "), std::string::npos) << ThisJob().x264FailureText;
  const std::string switched =
      "Switched to FFmpeg for Video Encoding! Reason: " + ThisJob().x264FailureText + ". Not kept: nothing.";
  EXPECT_TRUE(Logged(switched + "\r\n")) << Log();
  EXPECT_EQ(gui::GetText(StatusBarMain), switched);
  EXPECT_EQ(ThisJob().unavailableStage, "");
  EXPECT_EQ(ThisJob().encodedVideoFile, "movie.264");
  EXPECT_EQ(testing::Probe(dir_ + "movie.264", "codec_name"), "h264");
  // The source has 50 frames, so the re-encode covered it to the end.
  EXPECT_EQ(testing::Probe(dir_ + "movie.264", "nb_read_frames"), "50");
  EXPECT_TRUE(Logged("Fished FFmpeg Encoding!\r\n"));
  // A fallback that succeeds leaves no failure on the job, although the first encode failed.
  EXPECT_EQ(RunningJobFailure(), "");
}

}  // namespace
}  // namespace tolvana
