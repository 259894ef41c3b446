// The texts of the two interlace measurement scripts and of the encode parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/avisynth_globals.h"
#include "job/interlace/interlace_analysis.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

// Sets the job fields that the script writers read, so that each test changes only those it is
// about. The job record is shared, and values from an earlier test would otherwise show up in the
// texts. Nothing is opened: the paths are made up and only appear in the lines.
class InterlaceScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ThisJob().workDir = "W/";
    // With the DLL absent, the expected plugin lists have no line for it.
    filterDir = "F/";  // no FFMS2.dll there
    ThisJob().source.sourcePath = "S/movie.mkv";
    ThisJob().source.fpsText = "25.000";
    ThisJob().mpeg2CpuOption = "";
    ThisJob().assumeFpsRate = "";
    // Between the two sampling limits: the combing script still reads every frame, the field-order
    // script already samples.
    ThisJob().source.frameCountText = "3000";
    ThisJob().source.sourceType = 4;
    ThisJob().source.sourceFilter = 2;
  }
};

// AviSynth runs the FrameEvaluate lines from the last one up: first the luma difference, then
// IsMoving, which needs it, then the combing test, and WriteFile writes a and b when they are set
// for that frame. The order of these lines is therefore part of the result. Comptest(3) gives
// floor(15 / 0.03) = 500, that is 15 frames out of every 500, or three sections of five.
const Lines kCombingBody = {
    "function Comptest(clip c, float percent)",
    "{",
    "frange=floor(15./(percent/100.))",
    "Return SelectRangeEvery(c, frange, 15)",
    "}",
    "last=movie",
    "file=\"W/interlaced.log\"",
    "Global sep=\"-\"",
    "Global diff=1.0",
    "Global a=true",
    "function IsMoving() {",
    "Global b = (diff < 1.0) ? false : true}",
    "c = last",
    "Global clip = last",
    "c = WriteFile(c, file, \"a\", \"sep\", \"b\")",
    "c = FrameEvaluate(c,\"Global a = IsCombedTIVTC(clip, cthresh=9)\")",
    "c = FrameEvaluate(c,\"IsMoving\")",
    "c = FrameEvaluate(c,\"Global diff = YDifferenceFromPrevious(clip)\")",
    "crop(c,0,0,32,32)",
};

// The fields are separated once as bottom first (diffa) and once as top first (diffb). In the
// wrong order motion jumps back and forth and the difference grows, so diffb below diffa speaks
// for top first. Luma weighs one half and each chroma plane a quarter. Comptest(1) takes 15 frames
// out of every 1500.
const Lines kFieldOrderBody = {
    "function Comptest(clip c, float percent)",
    "{",
    "frange=floor(15./(percent/100.))",
    "Return SelectRangeEvery(c, frange,15)",
    "}",
    "last=movie",
    "file=\"W/ff_interlace.log\"",
    "Global sep=\"-\"",
    "d = last",
    "Global abff = d.assumebff().separatefields()",
    "Global atff = d.assumetff().separatefields()",
    "c = d.loop(2)",
    "c = WriteFile(c, file, \"diffa\", \"sep\", \"diffb\")",
    "c = FrameEvaluate(c,\"Global diffa = 0.50*YDifferenceFromPrevious(abff) + 0.25*UDifferenceFromPrevious(abff) + "
    "0.25*VDifferenceFromPrevious(abff)\")",
    "c = FrameEvaluate(c,\"Global diffb = 0.50*YDifferenceFromPrevious(atff) + 0.25*UDifferenceFromPrevious(atff) + "
    "0.25*VDifferenceFromPrevious(atff)\")",
    "crop(c,0,0,32,32)",
};

// Puts a script together in its fixed order: plugins, source lines, body and the closing sampling
// line. The first list is taken by value, so the shared constants stay as they are.
Lines Join(Lines a, const Lines& b, const Lines& c, const std::string& last) {
  a.insert(a.end(), b.begin(), b.end());
  a.insert(a.end(), c.begin(), c.end());
  a.push_back(last);
  return a;
}

// TIVTC is loaded for IsCombedTIVTC, which only the combing body calls; the field-order list does
// without it.
const Lines kCombingPlugins = {"LoadPlugin(\"F/dgdecode.dll\")", "LoadPlugin(\"F/decomb.dll\")",
                               "LoadPlugin(\"F/TIVTC.dll\")", "LoadPlugin(\"F/DGAVCDecode.dll\")"};
const Lines kFieldOrderPlugins = {"LoadPlugin(\"F/dgdecode.dll\")", "LoadPlugin(\"F/decomb.dll\")",
                                  "LoadPlugin(\"F/DGAVCDecode.dll\")"};

// The rate goes into AssumeFPS as it stands, numerator and denominator with their comma.
TEST_F(InterlaceScripts, FfVideoSourceWithRateAt3000Frames) {
  ThisJob().assumeFpsRate = "24000,1001";
  const Lines source = {"movie = FFVideoSource(\"S/movie.mkv\",seekmode=0)",
                        "movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                        "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie", "movie = AssumeFPS(movie,24000,1001)"};
  EXPECT_EQ(InterlaceCombingScriptLines(), Join(kCombingPlugins, source, kCombingBody, "SelectRangeEvery(15,15)"));
  EXPECT_EQ(InterlaceFieldOrderScriptLines(), Join(kFieldOrderPlugins, source, kFieldOrderBody, "Comptest(1)"));
}

// SelectRangeEvery(15,15) takes 15 frames out of every 15, so nothing is left out. The field-order
// script samples from 1001 frames on and the combing script from 4001; 1000 and 4000 themselves
// still belong to the lower range.
TEST_F(InterlaceScripts, SamplingByFrameCount) {
  const struct {
    const char* frames;
    const char* combing;
    const char* fieldOrder;
  } kRows[] = {{"1000", "SelectRangeEvery(15,15)", "SelectRangeEvery(15,15)"},
               {"1001", "SelectRangeEvery(15,15)", "Comptest(1)"},
               {"4000", "SelectRangeEvery(15,15)", "Comptest(1)"},
               {"4001", "Comptest(3)", "Comptest(1)"}};
  for (const auto& row : kRows) {
    ThisJob().source.frameCountText = row.frames;
    EXPECT_EQ(InterlaceCombingScriptLines().back(), row.combing) << row.frames;
    EXPECT_EQ(InterlaceFieldOrderScriptLines().back(), row.fieldOrder) << row.frames;
  }
}

// Each kind of source has its own opening line. The avisource and DirectShow kinds are converted
// to YV12 as interlaced, FFVideoSource plainly and with the job's rate after it, and mpeg2source
// and AVCSource get no conversion. Type 10 has no source lines, and the rest of the script is
// written all the same.
TEST_F(InterlaceScripts, SourceLinesByKind) {
  ThisJob().mpeg2CpuOption = ",cpu=4";
  ThisJob().assumeFpsRate = "25,1";
  const Lines interlacedPair = {"movie = isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie",
                                "movie = isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie"};
  const Lines plainPair = {"movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                           "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie"};
  // Adds the conversion pair to the opening line and, for the FFVideoSource kinds, the rate line
  // at the end.
  auto with = [](Lines first, const Lines& pair, const char* last = nullptr) {
    first.insert(first.end(), pair.begin(), pair.end());
    if (last) first.push_back(last);
    return first;
  };
  const struct {
    int type;
    // Tells the type 4 rows apart: 1 is avisource, 0 and 3 are directshowsource and 4 is
    // FFVideoSource. Filters 3 and 4 read lossless.avi in the work folder, not the source path.
    // The rows of other types use 1 throughout.
    int filter;
    Lines lines;
  } kRows[] = {
      {3, 1, {"movie = mpeg2source(\"S/movie.mkv\",cpu=4)"}},
      {4, 1, with({"movie = avisource(\"S/movie.mkv\",audio=false)"}, interlacedPair)},
      {4, 0,
       with({"movie = directshowsource(\"S/movie.mkv\",fps=25.000,convertfps=true,audio=false)"}, interlacedPair)},
      {4, 3,
       with({"movie = directshowsource(\"W/lossless.avi\",fps=25.000,convertfps=true,audio=false)"}, interlacedPair)},
      {4, 4,
       with({"movie = FFVideoSource(\"W/lossless.avi\",seekmode=0)"}, plainPair, "movie = AssumeFPS(movie,25,1)")},
      {0, 1, {"movie = mpeg2source(\"W/movie.d2v\",cpu=4)"}},
      {6, 1, {"movie = mpeg2source(\"W/movie.d2v\",cpu=4)"}},
      {8, 1, {"movie = AVCSource(\"W/movie.dga\")"}},
      {81, 1, {"movie = AVCSource(\"W/movie.dga\")"}},
      {82, 1, with({"movie = FFVideoSource(\"S/movie.mkv\",seekmode=0)"}, plainPair, "movie = AssumeFPS(movie,25,1)")},
      {7, 1,
       with({"movie = DirectShowSource(\"S/movie.mkv\",fps=25.000,convertfps = true,audio=false)"}, interlacedPair)},
      {10, 1, {}},
  };
  for (const auto& row : kRows) {
    ThisJob().source.sourceType = row.type;
    ThisJob().source.sourceFilter = row.filter;
    EXPECT_EQ(InterlaceCombingScriptLines(), Join(kCombingPlugins, row.lines, kCombingBody, "SelectRangeEvery(15,15)"))
        << row.type << "/" << row.filter;
    EXPECT_EQ(InterlaceFieldOrderScriptLines(), Join(kFieldOrderPlugins, row.lines, kFieldOrderBody, "Comptest(1)"))
        << row.type << "/" << row.filter;
  }
}

// An imported script makes the two texts differ in more than the body: the combing script loads no
// plugins and has conversion lines on `last`, while the field-order script loads its plugins and
// only imports.
TEST_F(InterlaceScripts, AviSynthScriptSource) {
  ThisJob().source.sourceType = 9;
  ThisJob().source.sourcePath = "S/movie.avs";
  EXPECT_EQ(InterlaceCombingScriptLines(),
            Join({"movie=Import(\"S/movie.avs\")", "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
                  "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last"},
                 {}, kCombingBody, "SelectRangeEvery(15,15)"));
  EXPECT_EQ(InterlaceFieldOrderScriptLines(),
            Join(kFieldOrderPlugins, {"movie=Import(\"S/movie.avs\")"}, kFieldOrderBody, "Comptest(1)"));
}

// The two names are passed bare and come out under the work folder, in quotes, the output before
// the input script.
TEST_F(InterlaceScripts, EncodeParameters) {
  EXPECT_EQ(InterlaceEncodeArguments("createautodeintmovie.avs", "createautodeintmovie.mp4"),
            " --threads 0 --bitrate 200 --thread-input --trellis 0 --no-cabac --merange 4 --subme 1 --no-chroma-me "
            "--partitions none --me dia --sar 1:1 --progress --no-psnr --output \"W/createautodeintmovie.mp4\" "
            "\"W/createautodeintmovie.avs\"");
}

}  // namespace
}  // namespace tolvana
