// Real runs through the program folder: the analysis scripts played by
// exe/encoder/x264.exe on a generated 4:3 source with black bars, the
// fallback from filter to filter on a source nothing opens, the m2ts aspect
// from MediaInfo, and the movie.avs written afterwards opened by the
// frameserver's renderer, with deinterlacing, the filter tail and the sound
// of a WMV encode.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/state/globals.h"
#include "avisynth/autocrop_analysis.h"
#include "avisynth/script_test_fixture.h"
#include "avisynth/write_avisynth_script.h"
#include "job/mux/mux_command_lines.h"
#include "job/services/job_record.h"
#include "tools/mediainfo/generated_media.h"

namespace tolvana {
namespace {

using testing::DistPath;
using testing::ReadWholeFile;

// The tests share the job record and the gadget texts: a test fills in the source fields, calls
// AnalyseSourceAndAutocrop or WriteAviSynthScript, and reads the results back from the record, the
// job log and the files in the work folder.
class AnalysisRunTest : public testing::ScriptFolderTest {
 protected:
  // The base set-up comes first because Folder() and filterDir are used below. Tools come from the
  // real program folder while the filter folder belongs to the test.
  void SetUp() override {
    ScriptFolderTest::SetUp();
    // The last argument makes setenv replace an inherited value. The variable holds for the whole
    // process, so the programs started by a test see it too.
    setenv("TOLVANA_APPDIR", DistPath("").c_str(), 1);
    toolsDir = DistPath("exe/");
    // The shipped base.avs, in a filter folder of the test's own.
    filterDir = Folder() + "exe/filter/";
    // copy_file throws when its source is missing, so a program folder without base.avs is passed
    // over here instead of ending the set-up.
    if (std::filesystem::exists(DistPath("exe/filter/base.avs")))
      std::filesystem::copy_file(DistPath("exe/filter/base.avs"), filterDir + "base.avs");
  }

  // A 640 x 480 clip of 4:3 whose picture is 640 x 360 between black bars of 60 rows.
  std::string MakeLetterboxedSource(const std::string& name) {
    // The pad filter places the 640 x 360 picture at column 0, row 60, so 60 + 360 + 60 = 480
    // rows. With 640 x 480 shown at 4:3 the pixels are square, and 50 frames at 25 a second last 2
    // seconds.
    const std::string path = Folder() + name;
    const testing::RunResult r = tolvana::testing::Run(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-frames:v", "50", "-vf",
         "pad=640:480:0:60:black,setdar=4/3", "-c:v", "mpeg4", "-q:v", "3", path});
    // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and cannot stand in a
    // function that returns a string. The path is returned even when ffmpeg failed.
    EXPECT_EQ(r.code, 0) << r.err;
    return path;
  }

  // The log lies in outputDir, not in the work folder, so a loop that empties the work folder
  // between cases has to remove the log separately.
  std::string JobLog() { return ReadWholeFile(outputDir + "movie.log"); }

  // The letterboxed picture encoded by ffmpeg with `codec` into `name`.
  std::string MakeLetterboxedVideo(const std::string& name, const std::string& codec, const std::string& format) {
    // The container is named by `format` and not left to the file extension: film.mpg is written
    // as vob and film.m2ts as mpegts. Picture, bars and length equal those of
    // MakeLetterboxedSource, so the same measurements are expected.
    const std::string path = Folder() + name;
    const testing::RunResult r = tolvana::testing::Run(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-frames:v", "50", "-vf",
         "pad=640:480:0:60:black,setdar=4/3", "-c:v", codec, "-f", format, path});
    EXPECT_EQ(r.code, 0) << r.err;
    return path;
  }

  // Measures the source, writes movie.avs and renders it; the header line of the Y4M output.
  std::string AnalyseWriteAndRender() {
    // The analysis has to come before the script is written, since the crop and the sizes it
    // leaves in the job record are what the final script is built on.
    AnalyseSourceAndAutocrop();
    ThisJob().bestWidthText = "640";
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetResizer, "Spline36Resize (neutral sharp)");
    WriteAviSynthScript("movie.avs");
    const testing::RunResult render =
        tolvana::testing::Run({DistPath("bin/avsrender"), "-f", "y4m", "-o", ThisJob().workDir + "movie.y4m",
                               ThisJob().workDir + "movie.avs"});
    // A failed render prints the script along with the error. The function still goes on to return
    // a header, which the caller checks in turn.
    EXPECT_EQ(render.code, 0) << render.err << ReadWholeFile(ThisJob().workDir + "movie.avs");
    const std::string y4m = ReadWholeFile(ThisJob().workDir + "movie.y4m");
    // A Y4M stream starts with one text line of parameters. Without a line break find gives npos
    // and the whole text is returned, so an empty output gives an empty header and the caller's
    // search for the size fails.
    return y4m.substr(0, y4m.find('\n'));
  }
};

// Index projects: the MPEG-2 project in the work folder (program stream,
// DVD title, transport stream, elementary video), the user's own project,
// and the AVC project.
TEST_F(AnalysisRunTest, IndexProjectSourcesAreMeasuredAndRendered) {
  // Both films are made once, in the test's folder and not in the work folder, because the loop
  // empties the work folder for each case.
  const std::string mpeg = MakeLetterboxedVideo("film.mpg", "mpeg2video", "vob");
  const std::string avc = MakeLetterboxedVideo("film.m2ts", "libx264", "mpegts");
  // A small project text: its heading, the number of files, the path of the film, an empty line
  // and the field operation. No frame data follows.
  const std::string d2v = "DGIndexProjectFile16\r\n1\r\n" + mpeg + "\r\n\r\nField_Operation=0\r\n";
  const struct {
    int type;
    const char* project;  // written into the work folder, or "" for the user's own
  } cases[] = {{0, "movie.d2v"}, {1, "movie.d2v"},  {2, "movie.d2v"}, {6, "movie.d2v"},
               {3, ""},          {81, "movie.dga"}, {8, "movie.dga"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("SourceType " + std::to_string(c.type));
    // A project, script or report left by the previous case could otherwise be taken for this
    // one's. The log goes too, as the last check of the loop looks for a line that an earlier case
    // may have written.
    std::filesystem::remove_all(ThisJob().workDir);
    std::filesystem::create_directories(ThisJob().workDir);
    std::filesystem::remove(outputDir + "movie.log");
    ThisJob().source.sourceType = c.type;
    ThisJob().source.sourceFilter = 1;
    ThisJob().source.sourceAspect = "4:3";
    // The project is wrapped in a std::string because comparing two char pointers would compare
    // addresses. For movie.dga the source path is the project itself; for movie.d2v it is the
    // film, and the project only lies in the work folder.
    if (std::string(c.project) == "movie.dga") {
      testing::WriteWholeFile(ThisJob().workDir + "movie.dga", "DGAVCIndexFileNV\r\n" + avc + "\r\n\r\nSTREAM 0\r\n");
      ThisJob().source.sourcePath = ThisJob().workDir + "movie.dga";
    } else if (std::string(c.project) == "movie.d2v") {
      testing::WriteWholeFile(ThisJob().workDir + "movie.d2v", d2v);
      ThisJob().source.sourcePath = mpeg;
    } else {
      // The user's project lies outside the work folder and no movie.d2v is written, so the
      // analysis can reach the film only through the source path.
      testing::WriteWholeFile(Folder() + "own.d2v", d2v);
      ThisJob().source.sourcePath = Folder() + "own.d2v";
    }
    const std::string header = AnalyseWriteAndRender();
    EXPECT_EQ(ThisJob().source.frameCountText, "50");
    EXPECT_EQ(ThisJob().source.sourceWidthText, "640");
    EXPECT_EQ(ThisJob().source.sourceHeightText, "480");
    // The two bars of 60 rows are gone: 480 - 60 - 60 = 360.
    EXPECT_EQ(ThisJob().croppedHeightText, "360");
    EXPECT_EQ(ThisJob().source.sourceFilter, 1) << "the filter only changes when the source cannot be opened";
    // The blanks around the two fields keep a longer number, such as W6400 or H3600, from
    // matching.
    EXPECT_NE(header.find(" W640 H360 "), std::string::npos) << header;
    // Types 0, 1, 2, 3 and 6 use a d2v project, 8 and 81 a dga. Comparing the two truth values
    // checks that the line is there for the first group and also that it is absent for the second.
    const bool dgindex = c.type != 8 && c.type != 81;
    EXPECT_EQ(JobLog().find("DgIndex AR:              4:3\r\n") != std::string::npos, dgindex) << JobLog();
  }
}

// Each case has to be measured by the filter it starts with, and then its script is written and
// rendered. All four read the same film, so the expected numbers are the same for each.
TEST_F(AnalysisRunTest, MeasuresLetterboxedSourceAndItsScriptRendersTheCroppedSize) {
  const std::string source = MakeLetterboxedSource("film.avi");
  // AviSource, DirectShowSource and FFVideoSource for a container, and a dvr-ms source.
  const struct {
    int type;
    int filter;
  } cases[] = {{4, 1}, {4, 0}, {4, 2}, {7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("SourceType " + std::to_string(c.type) + ", SourceFilter " + std::to_string(c.filter));
    std::filesystem::remove_all(ThisJob().workDir);
    std::filesystem::create_directories(ThisJob().workDir);
    std::filesystem::remove(outputDir + "movie.log");
    ThisJob().source.sourceType = c.type;
    ThisJob().source.sourceFilter = c.filter;
    ThisJob().source.sourcePath = source;
    // The results of the previous case are emptied first. All cases expect the same values, so a
    // case that measured nothing would otherwise pass on the numbers left over.
    ThisJob().source.frameCountText.clear();
    ThisJob().source.fpsText.clear();
    ThisJob().source.sourceWidthText.clear();
    ThisJob().source.sourceHeightText.clear();
    ThisJob().croppedWidthText.clear();
    ThisJob().croppedHeightText.clear();
    ThisJob().assumeFpsRate.clear();
    AnalyseSourceAndAutocrop();

    EXPECT_EQ(ThisJob().source.sourceFilter, c.filter);
    EXPECT_EQ(ThisJob().source.frameCountText, "50");
    EXPECT_EQ(ThisJob().source.fpsText, "25.000000");
    EXPECT_EQ(ThisJob().source.sourceWidthText, "640");
    EXPECT_EQ(ThisJob().source.sourceHeightText, "480");
    // 50 frames at 25 a second last 2 seconds; the length expected in the record, and in the log
    // below, is 3, one more than that quotient.
    EXPECT_EQ(ThisJob().source.durationSeconds, 3);
    EXPECT_EQ(ThisJob().autocropLeftText, "0");
    // The first picture row is 60, directly under the upper bar. The left edge stays 0 because
    // there are no bars at the sides.
    EXPECT_EQ(ThisJob().autocropTopText, "60");
    EXPECT_EQ(ThisJob().croppedWidthText, "640");
    EXPECT_EQ(ThisJob().croppedHeightText, "360");
    // The rate is kept here as numerator and denominator separated by a comma, 25 / 1, beside the
    // decimal text in fpsText.
    EXPECT_EQ(ThisJob().assumeFpsRate, "25,1");
    EXPECT_FALSE(std::filesystem::exists(ThisJob().workDir + "movielenght.mp4"));
    EXPECT_FALSE(std::filesystem::exists(ThisJob().workDir + "movielenght1.mp4"));
    const std::string log = JobLog();
    EXPECT_NE(log.find("Number of Frames:        50\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Framerate:               25.000000\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Movie length in Seconds: 3\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Movie Width/Height:      640/480\r\n"), std::string::npos) << log;
    // The fallback ends at filter 2, so for the case that starts there an unchanged filter number
    // does not prove that the source opened. The absence of this message does.
    EXPECT_EQ(log.find("Unable to determine"), std::string::npos) << log;
    // The aspect line of an index project must not appear for a container or a dvr-ms source.
    EXPECT_EQ(log.find("DgIndex AR:"), std::string::npos) << log;

    // The final script: cropped to 640 x 360, 4:3 of the whole frame gives 16:9.
    ThisJob().source.sourceAspect = "4:3";
    // The same steps as in AnalyseWriteAndRender follow, with another resizer and with a check of
    // the output height between writing and rendering.
    ThisJob().bestWidthText = "640";
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
    WriteAviSynthScript("movie.avs");
    // The width is 640 and the cropped picture is 16:9, so the height is 640 * 9 / 16 = 360 and
    // the picture is not scaled.
    EXPECT_EQ(ThisJob().outputHeight, 360);
    const testing::RunResult render =
        tolvana::testing::Run({DistPath("bin/avsrender"), "-f", "y4m", "-o", ThisJob().workDir + "movie.y4m",
                               ThisJob().workDir + "movie.avs"});
    // A failed ASSERT leaves the whole test, so the remaining cases are not run after a script
    // that does not render.
    ASSERT_EQ(render.code, 0) << render.err << ReadWholeFile(ThisJob().workDir + "movie.avs");
    const std::string y4m = ReadWholeFile(ThisJob().workDir + "movie.y4m");
    const std::string header = y4m.substr(0, y4m.find('\n'));
    EXPECT_NE(header.find(" W640 "), std::string::npos) << header;
    EXPECT_NE(header.find(" H360 "), std::string::npos) << header;
  }
}

// Sources measured at their rate by each filter that opens them, and muxed
// at exactly that rate: ffmpeg's AVI of MPEG-4 and MP3, whose muxer leaves
// an empty chunk for a frame time with no frame, at its header's 25; and a
// variable-rate source, 50 frames a second for its first second and 25
// after, which states 50, at the rate most of its frames keep, the job log
// saying that it is variable-rate.
TEST_F(AnalysisRunTest, SourcesAreMeasuredAtTheirRateAndMuxedAtIt) {
  // The moving test picture with noise has no end of its own; the -t of each case limits it.
  const std::vector<std::string> grain = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25,noise=alls=20:allf=t"};
  const struct {
    const char* file;
    std::vector<std::string> ffmpeg;
    // The values of sourceFilter tried with this file. The Matroska file is not tried with 1,
    // AviSource, which is for AVI files.
    std::vector<int> filters;
    // Both files hold 125 frames. The AVI has 5 seconds at 25. The other has 50 frames in its
    // first second, and of the 150 in the next three seconds every second one is kept: 50 + 75 =
    // 125.
    const char* frames;
    bool variable;
  } cases[] = {
      {"ffmpeg.avi",
       {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "5", "-c:v", "mpeg4", "-c:a", "libmp3lame",
        "-shortest"},
       {1, 0, 2},
       "125",
       false},
      {"variable.mkv",
       {"-t", "4", "-vf", "fps=50,select='lt(t,1)+not(mod(n,2))'", "-fps_mode", "vfr", "-c:v", "libx264", "-preset",
        "ultrafast"},
       {2, 0},
       "125",
       true},
  };
  appDir = DistPath("");  // the program folder, whose frameserver the job loads
  for (const auto& c : cases) {
    const std::string source = Folder() + c.file;
    // The order matters to ffmpeg: the picture input comes first, then the case's own arguments
    // with any further input and the output options, and the output file last. An option applies
    // to the file that follows it.
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), grain.begin(), grain.end());
    argv.insert(argv.end(), c.ffmpeg.begin(), c.ffmpeg.end());
    argv.push_back(source);
    const testing::RunResult made = tolvana::testing::Run(argv);
    // Nothing can be measured without the file, so a failed encode ends the test here.
    ASSERT_EQ(made.code, 0) << made.err;
    for (int filter : c.filters) {
      SCOPED_TRACE(std::string(c.file) + ", SourceFilter " + std::to_string(filter));
      std::filesystem::remove_all(ThisJob().workDir);
      std::filesystem::create_directories(ThisJob().workDir);
      std::filesystem::remove(outputDir + "movie.log");
      ThisJob().source.sourceType = 4;
      ThisJob().source.sourceFilter = filter;
      ThisJob().source.sourcePath = source;
      // Both rate fields are emptied because every run expects the same rate, and a leftover from
      // the previous filter would hide a run that measured none.
      ThisJob().source.fpsText.clear();
      ThisJob().assumeFpsRate.clear();
      AnalyseSourceAndAutocrop();
      EXPECT_EQ(ThisJob().source.fpsText, "25.000000");
      EXPECT_EQ(ThisJob().source.frameCountText, c.frames);
      EXPECT_EQ(ThisJob().assumeFpsRate, "25,1");
      const std::string log = JobLog();
      EXPECT_NE(log.find("Framerate:               25.000000\r\n"), std::string::npos) << log;
      // Comparing with c.variable checks both ways: the line has to be there for the variable-rate
      // file and has to be missing for the constant one.
      EXPECT_EQ(log.find("Variable frame rate:     the movie runs at 25.000000, the rate most of the source's "
                         "frames keep\r\n") != std::string::npos,
                c.variable)
          << log;
      // The measured text goes straight into the two muxers' parameters. 25.000000 becomes
      // 25000/1000 for the Matroska switch and plain 25 for the transport stream, so neither
      // drifts from the sound.
      EXPECT_EQ(MkvDurationSwitch(ThisJob().source.fpsText, "", "NONE"), " --default-duration 0:25000/1000fps ");
      EXPECT_EQ(M2tsFpsParameter(ThisJob().source.fpsText), ", fps=25");
    }
  }
}

// The lines of a deinterlaced, filtered, re-timed, trimmed and recoloured
// job with the sound of a WMV encode run in our frameserver as written.
TEST_F(AnalysisRunTest, DeinterlacedScriptWithItsTailAndSoundPlaysThrough) {
  // Many options are switched on together so that one script has to carry them all. The text is
  // checked first, then the script is rendered for its picture and again for its sound.
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 2;
  ThisJob().source.sourcePath = MakeLetterboxedSource("film.avi");
  AnalyseSourceAndAutocrop();
  // A tone of two seconds is put into the work folder as audio1.wav before the script is written
  // and rendered.
  const testing::RunResult sound =
      tolvana::testing::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                             ThisJob().workDir + "audio1.wav"});
  ASSERT_EQ(sound.code, 0) << sound.err;
  ThisJob().source.sourceAspect = "4:3";
  ThisJob().bestWidthText = "640";
  gui::SetText(GadgetOutputWidth, "Automatic");
  gui::SetText(GadgetResizer, "Spline36Resize (neutral sharp)");
  gui::SetText(GadgetDeinterlacer, "Interlaced");
  // The field order chosen here shows up as order=1 in the LeakKernelDeint line that is checked
  // below.
  gui::SetText(GadgetFieldOrder, "TFF");
  // The test relies on this default without selecting it. If it changed, the script would no
  // longer cover a filter line, so the test stops here.
  ASSERT_EQ(gui::GetText(GadgetFilter), "RemoveGrain(mode=2)") << "the default filter";
  gui::SetState(GadgetAvsGreyscale, 1);
  gui::SetState(GadgetLimiter, 1);
  gui::SetText(GadgetChangeFpsMode, "AssumeFPS");
  // Numerator and denominator separated by a comma. AssumeFPS changes the rate without adding or
  // dropping frames, and the Y4M header then reads F24000:1001.
  gui::SetText(GadgetChangeFpsValue, "24000,1001");
  // Trim counts from 0 and includes its end frame, so frames 0 to 19 remain, 20 of the 50.
  trimEndFrame = "19";
  gui::SetText(GadgetColorConversion, "ConvertToYV12(interlaced=true)");
  tweakEnabled = "s";
  // Hue 0.0, saturation 1.0 and contrast 1.0 leave the picture as it is in Tweak; only the
  // brightness of 4.0 changes it.
  tweakHue = "0.0";
  tweakSaturation = "1.0";
  tweakBrightness = "4.0";
  tweakContrast = "1.0";
  gui::SetState(GadgetUseLastAvsLine, 1);
  gui::SetText(GadgetLastAvsLine, "Sharpen(0.3)");
  gui::SetText(GadgetAudioCodec1, "WMV");
  WriteAviSynthScript("movie.avs");
  const std::string script = ReadWholeFile(ThisJob().workDir + "movie.avs");
  ASSERT_NE(script.find("movie = LeakKernelDeint(movie,order=1,sharp=true)\r\n"), std::string::npos) << script;
  // The script falls back to the bare picture when the audio clip has no sound, so a successful
  // render alone does not prove that there is any. The WAV run below does that.
  ASSERT_NE(script.find("HasAudio(audio) ? AudioDub(audio,last) : last\r\n"), std::string::npos) << script;

  const testing::RunResult video = tolvana::testing::Run(
      {DistPath("bin/avsrender"), "-f", "y4m", "-o", ThisJob().workDir + "movie.y4m", ThisJob().workDir + "movie.avs"});
  ASSERT_EQ(video.code, 0) << video.err << script;
  const std::string y4m = ReadWholeFile(ThisJob().workDir + "movie.y4m");
  const std::string header = y4m.substr(0, y4m.find('\n'));
  EXPECT_NE(header.find(" W640 H360 F24000:1001 "), std::string::npos) << header << "\n" << script;
  std::size_t frames = 0;
  // Each Y4M frame begins with the word FRAME. The search goes on 5 characters after a hit, the
  // length of the word, so no marker is counted twice.
  for (std::size_t at = y4m.find("FRAME"); at != std::string::npos; at = y4m.find("FRAME", at + 5)) ++frames;
  EXPECT_EQ(frames, 20u);

  const testing::RunResult audio = tolvana::testing::Run(
      {DistPath("bin/avsrender"), "-f", "wav", "-o", ThisJob().workDir + "movie.wav", ThisJob().workDir + "movie.avs"});
  ASSERT_EQ(audio.code, 0) << audio.err << script;
  // A WAV without samples is little more than its header of a few dozen bytes, so more than 45056
  // bytes means that sound was really written.
  EXPECT_GT(std::filesystem::file_size(ThisJob().workDir + "movie.wav"), 44u * 1024);
}

// The size 600 x 400 and the crop in the log both differ from the 640 x 360 that autocrop would
// find in this film, so an autocrop that ran would show in either. The frame count proves that the
// source was still measured.
TEST_F(AnalysisRunTest, ManualCropResizeLeavesTheCropAlone) {
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 2;
  ThisJob().source.sourcePath = MakeLetterboxedSource("film.avi");
  gui::SetState(GadgetManualCropResize, 1);
  testing::WriteWholeFile(ThisJob().workDir + "AutoCrop.log", "Crop(8,72,704,432)\n");
  ThisJob().croppedWidthText = "600";
  ThisJob().croppedHeightText = "400";
  AnalyseSourceAndAutocrop();
  EXPECT_EQ(ThisJob().source.frameCountText, "50");
  EXPECT_EQ(ThisJob().croppedWidthText, "600");
  EXPECT_EQ(ThisJob().croppedHeightText, "400");
  EXPECT_EQ(ReadWholeFile(ThisJob().workDir + "AutoCrop.log"), "Crop(8,72,704,432)\n") << "no autocrop ran";
}

// The script opens the film itself, with FFVideoSource, although the filter number says 1. That
// number must stay as it is, and no time1.avs may be left in the work folder.
TEST_F(AnalysisRunTest, ScriptSourceIsMeasuredThroughTimeAvsAlone) {
  const std::string film = MakeLetterboxedSource("film.avi");
  ThisJob().source.sourceType = 9;
  ThisJob().source.sourceFilter = 1;
  ThisJob().source.sourcePath = Folder() + "edit.avs";
  testing::WriteWholeFile(ThisJob().source.sourcePath, "FFVideoSource(\"" + film + "\")\r\n");
  AnalyseSourceAndAutocrop();
  EXPECT_EQ(ThisJob().source.frameCountText, "50");
  EXPECT_EQ(ThisJob().source.fpsText, "25.000000");
  EXPECT_EQ(ThisJob().source.sourceWidthText, "640");
  EXPECT_EQ(ThisJob().source.sourceHeightText, "480");
  EXPECT_FALSE(std::filesystem::exists(ThisJob().workDir + "time1.avs"));
  EXPECT_EQ(ThisJob().source.sourceFilter, 1);
}

TEST_F(AnalysisRunTest, UnopenableSourceFallsBackFilterByFilterToMediaInfo) {
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 1;
  ThisJob().source.sourcePath = Folder() + "broken.avi";
  // A file of 4096 equal letters has no container header, so each filter in turn fails on it.
  testing::WriteWholeFile(ThisJob().source.sourcePath, std::string(4096, 'x'));
  // A recognisable old value: the last check expects it untouched, which tells "left alone" from
  // "emptied" or "set to zero".
  ThisJob().source.frameCountText = "7";
  AnalyseSourceAndAutocrop();

  EXPECT_EQ(ThisJob().source.sourceFilter, 2);
  const std::string log = JobLog();
  const std::vector<std::string> steps = {
      "Unable to determine movie properties , switched to DirectShowSource\r\n",
      "Unable to determine movie properties with DirectShowSource, switched to FFVideoSource\r\n",
      "Unable to determine movie properties with FFVideoSource. Now analyzing with MediaInfo\r\n",
      "Aspect ratio:            ",
      "Number of Frames:        ",
  };
  std::size_t at = 0;
  // Each search starts at the previous hit, so a message logged out of order is not found. The
  // second search, one character further on, makes sure that the message does not come again.
  for (const std::string& step : steps) {
    const std::size_t found = log.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << "\n" << log;
    EXPECT_EQ(log.find(step, found + 1), std::string::npos) << "logged twice: " << step;
    at = found;
  }
  // The batch file now holds the MediaInfo command whose report replaced frame.txt.
  EXPECT_EQ(ReadWholeFile(ThisJob().workDir + "movielenght.bat"), "\"" + toolsDir + "encoder/MediaInfo.exe\" -full \"" +
                                                                      ThisJob().source.sourcePath + "\" >\"" +
                                                                      ThisJob().workDir + "frame.txt\"\r\n");
  EXPECT_TRUE(std::filesystem::exists(ThisJob().workDir + "movielenght.vbs"));
  // rfind with position 0 can match only at the very start, so this asks whether the report begins
  // with General.
  EXPECT_EQ(ReadWholeFile(ThisJob().workDir + "frame.txt").rfind("General", 0), 0u);
  EXPECT_EQ(ThisJob().source.frameCountText, "7") << "a report without a frame count leaves it as it was";
}

// No analysis runs here: with an empty aspect in the record, WriteAviSynthScript has to find it
// out. 720 x 576 in plain pixels would be 5:4, so 16:9 can come only from the aspect stored in the
// stream.
TEST_F(AnalysisRunTest, M2tsAspectComesFromMediaInfo) {
  const std::string path = Folder() + "film.m2ts";
  const testing::RunResult made = tolvana::testing::Run(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-frames:v", "10", "-vf",
       "setdar=16/9", "-c:v", "mpeg2video", "-f", "mpegts", "-mpegts_m2ts_mode", "1", path});
  ASSERT_EQ(made.code, 0) << made.err;
  ThisJob().source.sourceType = 82;
  ThisJob().source.sourcePath = path;
  ThisJob().source.sourceAspect = "";
  gui::SetText(GadgetOutputWidth, "Automatic");
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().source.sourceAspect, "16:9");
}

}  // namespace
}  // namespace tolvana
