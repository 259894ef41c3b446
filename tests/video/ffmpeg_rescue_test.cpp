// The ffmpeg re-encode as a visible rescue: what of the job's video script it
// cannot keep, the line of the log and the status bar that tells of it, and
// a letterboxed source through the real script and video stage whose x264
// encode fails, re-encoded with its crop and its picture's shape.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "avisynth/write_avisynth_script.h"
#include "frameserver/io/io_test_support.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "video/ffmpeg_fallback_losses.h"
#include "video/video_globals.h"
#include "video/video_job_window.h"
#include "video/video_neighbours.h"
#include "video/video_stage.h"

namespace tolvana {
namespace {

class FfmpegRescueTest : public testing::VideoJobTest {
 protected:
  void SetUp() override {
    VideoJobTest::SetUp();
    setenv("NUMBER_OF_PROCESSORS", "2", 1);
    gui::SetText(GadgetFilter, "NONE");
  }
};

// ---- what the re-encode drops ----

TEST_F(FfmpegRescueTest, ChoicesOfTheScriptThatTheSwitchesDoNotCarry) {
  struct Case {
    const char* name;
    std::vector<std::string> script;
    const char* options;  // the picture switches
    const char* filter;   // GadgetFilter
    const char* fps;      // GadgetChangeFpsMode ("NONE": no change to 25)
    const char* last;     // the last script line ("" none)
    std::vector<std::string> dropped;
  };
  const std::string crop = " -cropleft 0 -croptop 60 -cropright 0 -cropbottom 60  -s 560x312 ";
  const Case cases[] = {
      {"nothing but the source",
       {"movie = FFVideoSource(\"s.mkv\")", "last=movie"},
       " -s 288x216 ",
       "NONE",
       "NONE",
       "",
       {}},
      {"crop and resize carried",
       {"last=movie.Crop(0,60,640,360)", "Spline36Resize(out_width,out_height)"},
       crop.c_str(),
       "NONE",
       "NONE",
       "",
       {}},
      {"crop and resize not carried",
       {"crop(4,6,-10,-12)", "Spline36Resize(out_width,out_height)"},
       "",
       "NONE",
       "NONE",
       "",
       {"the crop", "the resize (Spline36Resize)"}},
      {"deinterlacer without -deinterlace",
       {"edeintted = movie.SeparateFields().SelectEven().EEDI2(field=-1)", "movie = TDeint(movie,edeint=edeintted)"},
       " -s 288x216 ",
       "NONE",
       "NONE",
       "",
       {"the deinterlacer (TDeint, EEDI2)"}},
      {"deinterlacer carried by -deinterlace",
       {"movie = LeakKernelDeint(movie,order=1,sharp=true)"},
       " -s 288x216  -deinterlace ",
       "NONE",
       "NONE",
       "",
       {}},
      {"inverse telecine is no deinterlacing",
       {"movie = tfm(movie).tdecimate(hybrid=3)"},
       " -deinterlace ",
       "NONE",
       "NONE",
       "",
       {"the inverse telecine (tfm, tdecimate)"}},
      {"the filter, the denoising and the subtitles, in the script's order",
       {"VobSub(\"w/movie.idx\")", "MVDegrain2(super, bv1, fv1, bv2, fv2)", "RemoveGrain(mode=2)",
        "TextSub(\"w/film.srt\")"},
       "",
       "RemoveGrain(mode=2)",
       "NONE",
       "",
       {"the filter (RemoveGrain(mode=2))", "the denoising (MVDegrain2)", "the subtitles (VobSub, TextSub)"}},
      {"a filter of the window not in the script", {"last=movie"}, "", "RemoveGrain(mode=2)", "NONE", "", {}},
      {"frame rate, trim, colour and the last line",
       {"ChangeFPS(25)", "Trim(0,99)", "ColorMatrix(mode=\"Rec.709->Rec.601\")", "Tweak(hue=0,sat=1,bright=0,cont=1)",
        "Sharpen(0.3)", "Greyscale()", "Limiter()"},
       "",
       "NONE",
       "ChangeFPS",
       "Sharpen(0.3)",
       {"the greyscale", "the limiter", "the frame-rate change (ChangeFPS(25))", "the trim", "the colour matrix",
        "the colour tweak", "the last script line (Sharpen(0.3))"}},
      {"comments and names that only end like a function",
       {"#Trim(0,99)", "  # VobSub(\"x.idx\")", "movie = MyTweak(movie)", "LoadPlugin(\"exe/filter/TDeint.dll\")"},
       "",
       "NONE",
       "NONE",
       "",
       {}},
      {"the script language ignores case",
       {"movie = tdeint(movie)", "last=movie.CROP(0,8,0,8)"},
       "",
       "NONE",
       "NONE",
       "",
       {"the deinterlacer (TDeint)", "the crop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::SetText(GadgetFilter, c.filter);
    gui::SetText(GadgetChangeFpsMode, c.fps);
    gui::SetText(GadgetChangeFpsValue, "25");
    gui::SetState(GadgetUseLastAvsLine, *c.last ? 1 : 0);
    gui::SetText(GadgetLastAvsLine, c.last);
    EXPECT_EQ(ChoicesTheReEncodeDrops(c.script, c.options), c.dropped);
  }
}

TEST(SwitchedToFfmpegTextTest, TheReasonAndWhatIsNotKept) {
  EXPECT_EQ(SwitchedToFfmpegText("x264 [error]: could not open input file `movie.avs'", {}),
            "Switched to FFmpeg for Video Encoding! Reason: x264 [error]: could not open input file `movie.avs'. Not "
            "kept: nothing.");
  EXPECT_EQ(SwitchedToFfmpegText("the X264 encode left no movie.264", {"the filter (RemoveGrain(mode=2))", "the trim"}),
            "Switched to FFmpeg for Video Encoding! Reason: the X264 encode left no movie.264. Not kept: the filter "
            "(RemoveGrain(mode=2)), the trim.");
}

// ---- a letterboxed source through the video stage ----

// A 640x360 picture with black bars above and below, in a 640x480 frame of
// 4:3, cropped by the analysis; the width "Automatic". The job's script calls
// a filter that does not exist, so x264 cannot open it, and the video stage
// has ffmpeg encode the source instead: the cropped picture scaled to 560
// wide keeps its shape of 16:9, and only the filter is lost.
TEST_F(FfmpegRescueTest, ALetterboxedPictureIsScaledNotStretched) {
  UseLetterboxedSource("letterbox.mkv", 640, 360, 480, 50, false);
  ThisJob().bestWidthText = "560";
  UseProfile("1_Pass_Bitrate.xml");
  gui::SetText(GadgetResizer, "Spline36Resize (neutral sharp)");
  gui::SetText(GadgetFilter, "NoSuchFilter()");

  WriteAviSynthScript("movie.avs");
  const std::vector<std::string> script = ReadTextLines(ThisJob().workDir + "movie.avs");
  ASSERT_NE(std::find(script.begin(), script.end(), "last=movie.Crop(0,60,640,360)"), script.end());
  EncodeVideoStage();

  const std::string switched =
      "Switched to FFmpeg for Video Encoding! Reason: avs [error]: Script error: there is no function named "
      "\"NoSuchFilter\". Not kept: the filter (NoSuchFilter()).";
  EXPECT_TRUE(Logged(switched + "\r\n")) << Log();
  EXPECT_EQ(gui::GetText(StatusBarMain), switched);
  EXPECT_TRUE(Logged(" -cropleft 0 -croptop 60 -cropright 0 -cropbottom 60  -s 560x312 ")) << Log();
  EXPECT_TRUE(Logged("Fished FFmpeg Encoding!\r\n"));
  EXPECT_EQ(RunningJobFailure(), "");

  const std::string movie = ThisJob().workDir + "movie.264";
  const int width = std::atoi(testing::Probe(movie, "width").c_str());
  const int height = std::atoi(testing::Probe(movie, "height").c_str());
  ASSERT_GT(height, 0) << Log();
  EXPECT_EQ(width, 560);
  EXPECT_NEAR(static_cast<double>(width) / height, 640.0 / 360.0, 640.0 / 360.0 * 0.02) << width << "x" << height;
  // The picture's top rows are picture, not the black bar (luma 16).
  const testing::RunOutput top = testing::RunProgram(
      {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-frames:v", "1", "-vf",
       "crop=iw:8:0:0,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-f", "null", "-"});
  const std::size_t at = top.out.find("YAVG=");
  ASSERT_NE(at, std::string::npos) << top.err;
  EXPECT_GT(std::atof(top.out.c_str() + at + 5), 30.0) << top.out;
}

}  // namespace
}  // namespace tolvana
