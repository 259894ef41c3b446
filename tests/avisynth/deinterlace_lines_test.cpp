// The deinterlacing of the video script: the lines each DeinterlaceCode and
// field order give with and without "HQ Deint" and for container sources,
// the deinterlacer and field-order choices turned into the codes, the
// user's typed deinterlacer line, and the ColorMatrix line from the matrix
// digit of the DGIndex project.
#include "avisynth/deinterlace_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "avisynth/script_test_fixture.h"
#include "avisynth/write_avisynth_script.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using testing::CrLfLines;
using testing::WriteWholeFile;
using Lines = std::vector<std::string>;

// Checks the deinterlacing and ColorMatrix lines at two levels. The first tests call the line
// builders directly, with the code, field order and post-processing argument placed in the job
// record; the fixture tests set gadgets, write a whole movie.avs and read its lines back. The job
// record is the shared state: the writer turns the gadget choices into its codes and leaves them
// there for the next script, so a test has to set them again or count on what the previous row
// left.
const std::string kEedi2 = "edeintted = movie.SeparateFields().SelectEven().EEDI2(field=-1)";
// The order 1 form calls AssumeTFF and the order 0 form below calls AssumeBFF, because SelectEven
// keeps whichever field comes first. For order -1 the clip's own field order is used.
const std::string kEedi2Tff = "edeintted = movie.AssumeTFF().SeparateFields().SelectEven().EEDI2(field=-1)";
const std::string kEedi2Bff = "edeintted = movie.AssumeBFF().SeparateFields().SelectEven().EEDI2(field=-1)";

struct LinesCase {
  std::string code;
  std::string order;
  bool hq;
  bool container;
  Lines lines;
};

// "HQ Deint" changes codes 3 and 4, which then build the EEDI2 clip first; code 1 builds it for
// order -1 whether the box is set or not. Codes 2 and 5 give the same lines, and a container
// source leaves them with tdecimate alone. Codes 0 and "" give no lines, nor does code 4 with an
// unknown order.
TEST(DeinterlaceLinesTest, LinesOfEveryCodeOrderAndSource) {
  // The path ends in a slash because the project name is appended to it directly, giving
  // /jobs/temp/movie.d2v.
  ThisJob().workDir = "/jobs/temp/";
  ThisJob().tfmPostProcess = "PP=2";
  const std::string tfm = "movie = tfm(movie,d2v=\"/jobs/temp/movie.d2v\",PP=2).tdecimate()";
  const std::string anime = "movie = tfm(movie,d2v=\"/jobs/temp/movie.d2v\",mode=5,PP=5).tdecimate(mode=1,hybrid=1)";
  const LinesCase cases[] = {
      {"1", "1", false, false, {"movie = LeakKernelDeint(movie,order=1,sharp=true)"}},
      {"1", "0", true, true, {"movie = Tdeint(movie,order=0)"}},
      {"1", "-1", false, false, {kEedi2, "movie = TDeint(movie,edeint=edeintted)"}},
      {"1", "-1", true, false, {kEedi2, "movie = TDeint(movie,edeint=edeintted)"}},
      {"2", "1", false, false, {tfm}},
      {"5", "-1", true, false, {tfm}},
      {"2", "1", true, true, {"movie = tdecimate(movie)"}},
      {"5", "0", false, true, {"movie = tdecimate(movie)"}},
      {"3", "1", false, false, {"movie = tfm(movie,d2v=\"/jobs/temp/movie.d2v\").tdecimate(hybrid=3)"}},
      // A container source has no DGIndex project: the field matching runs without one.
      {"3", "1", false, true, {"movie = tfm(movie).tdecimate(hybrid=3)"}},
      {"3",
       "1",
       true,
       false,
       {kEedi2Tff, "tdeintted = TDeint(movie,edeint=edeintted,order=1)",
        "movie = tfm(movie,order=1,clip2=tdeintted).tdecimate(hybrid=3)"}},
      {"3",
       "0",
       true,
       true,
       {kEedi2Bff, "tdeintted = TDeint(movie,edeint=edeintted,order=0)",
        "movie = tfm(movie,order=0,clip2=tdeintted).tdecimate(hybrid=3)"}},
      {"3",
       "-1",
       true,
       false,
       {kEedi2, "tdeintted = TDeint(movie,edeint=edeintted)",
        "movie = tfm(movie,order=-1,clip2=tdeintted).tdecimate(hybrid=3)"}},
      {"4", "1", false, false, {"movie = TDeint(movie,order=1,full=false)"}},
      {"4", "1", true, false, {kEedi2Tff, "movie = TDeint(movie,order=1,full=false,edeint=edeintted)"}},
      {"4", "0", false, true, {"movie = TDeint(movie,order=0,full=false)"}},
      {"4", "0", true, false, {kEedi2Bff, "movie = TDeint(movie,order=0,full=false,edeint=edeintted)"}},
      {"4", "-1", false, false, {"movie = TDeint(movie,full=false)"}},
      {"4", "-1", true, false, {kEedi2, "movie = TDeint(movie,full=false,edeint=edeintted)"}},
      {"6", "1", true, false, {anime}},
      {"6", "1", false, true, {"movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"}},
      {"0", "1", true, false, {}},
      {"", "-1", false, false, {}},
      {"4", "unk", false, false, {}},
  };
  for (const LinesCase& c : cases) {
    ThisJob().deinterlaceCode = c.code;
    ThisJob().fieldOrder = c.order;
    EXPECT_EQ(DeinterlaceLines(c.hq, c.container), c.lines)
        << "code " << c.code << " order " << c.order << " hq " << c.hq << " container " << c.container;
  }
  // The TFM line keeps its comma when the post-processing argument is the default.
  ThisJob().tfmPostProcess = "";
  // The field order is still "unk" from the last row of the table. Code 5 does not depend on it,
  // so the line is written all the same.
  ThisJob().deinterlaceCode = "5";
  EXPECT_EQ(DeinterlaceLines(false, false), Lines{"movie = tfm(movie,d2v=\"/jobs/temp/movie.d2v\",).tdecimate()"});
}

// The digit is the second field of the last line that holds frame data; the header, settings and
// "FINISHED" are passed over. In the third project both lines qualify and the later one wins with
// 5. Without a data line the second argument comes back, so a caller can pass the digit it already
// has.
TEST(DeinterlaceLinesTest, ColourMatrixDigitOfTheLastDataLine) {
  struct Case {
    Lines project;
    std::string digit;
  };
  const Case cases[] = {
      {{"DGIndexProjectFile16", "900 1 0 2048 0 1 1 f2 f2", "900 1 0 4096 0 1 1 f2"}, "1"},
      {{"800 5 0 2048", "d00 7 0 6144", "FINISHED"}, "7"},
      {{"900 1 0 2048", "800 5 0 4096"}, "5"},
      {{"DGIndexProjectFile16", "Field_Operation=0"}, "keep"},
      {{}, "keep"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourMatrixDigit(c.project, "keep"), c.digit) << c.project.size();
  EXPECT_EQ(ColorMatrixLine("1", false), "ColorMatrix(mode=\"Rec.709->Rec.601\")");
  EXPECT_EQ(ColorMatrixLine("7", true), "ColorMatrix(mode=\"SMPTE 240M->Rec.601\",interlaced=true)");
  // Digit 5 gives an empty text, which the script tests below see as a missing line.
  EXPECT_EQ(ColorMatrixLine("5", false), "");
}

class DeinterlaceScriptTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetResizer, "NONE");
  }

  // The lines between the getOrder function and the crop line.
  Lines DeinterlaceSection() {
    const Lines script = CrLfLines(ThisJob().workDir + "movie.avs");
    const auto begin = std::find(script.begin(), script.end(), "Return order } ");
    // Only the start is compared, since a crop may follow on the same line, as in
    // last=movie.Crop(...).
    const auto end =
        std::find_if(script.begin(), script.end(), [](const std::string& l) { return l.rfind("last=movie", 0) == 0; });
    if (begin == script.end() || end == script.end() || end < begin) return {"<no section>"};
    return Lines(begin + 1, end);
  }
};

// The values before the call differ from the expected ones where a choice must set them, and equal
// them where it must leave them alone. "TFF", "BFF" and "HYBRID" give 1, 0 and -1; "AUTO" keeps
// the order, but an empty one becomes -1. "Partly Film" gives 3 for MKV and 5 for WMV.
TEST_F(DeinterlaceScriptTest, ChoicesSetTheCodesBeforeTheLines) {
  struct Case {
    std::string deinterlacer, fieldChoice, container;
    std::string codeBefore, orderBefore;
    std::string code, order;
  };
  const Case cases[] = {
      {"Interlaced", "TFF", "MKV", "0", "0", "1", "1"},
      {"Progressive", "BFF", "MKV", "1", "1", "0", "0"},
      {"Decimating", "HYBRID", "MKV", "", "1", "2", "-1"},
      {"Film", "AUTO", "MKV", "", "", "5", "-1"},
      {"Partly Film", "AUTO", "MKV", "", "0", "3", "0"},
      {"Partly Film", "AUTO", "WMV", "", "0", "5", "0"},
      {"Decimating Anime", "AUTO", "MKV", "", "1", "6", "1"},
      {"Partly Interlaced", "AUTO", "MKV", "", "1", "4", "1"},
      {"Leave Interlaced", "AUTO", "MKV", "1", "1", "0", "1"},
      {"NONE", "AUTO", "MKV", "2", "1", "0", "1"},
      // The interlace analysis decides for "AUTO" and "Safe"; a typed line keeps its code too.
      {"AUTO", "AUTO", "MKV", "2", "0", "2", "0"},
      {"Safe", "AUTO", "MKV", "1", "1", "1", "1"},
      {"Yadif(mode=1)", "AUTO", "MKV", "4", "-1", "4", "-1"},
  };
  for (const Case& c : cases) {
    gui::SetText(GadgetDeinterlacer, c.deinterlacer);
    gui::SetText(GadgetFieldOrder, c.fieldChoice);
    gui::SetText(GadgetContainer, c.container);
    // The container decides between codes 3 and 5, so a gadget that did not take the text would
    // make the row test something else.
    ASSERT_EQ(gui::GetText(GadgetContainer), c.container);
    ThisJob().deinterlaceCode = c.codeBefore;
    ThisJob().fieldOrder = c.orderBefore;
    WriteAviSynthScript("movie.avs");
    EXPECT_EQ(ThisJob().deinterlaceCode, c.code) << c.deinterlacer << " " << c.container;
    EXPECT_EQ(ThisJob().fieldOrder, c.order) << c.deinterlacer << " " << c.fieldChoice;
  }
}

TEST_F(DeinterlaceScriptTest, LinesStandBetweenTheSourceAndTheCropAndFollowTheSource) {
  struct Case {
    int sourceType;
    std::string deinterlacer, tfmField;
    Lines section;
  };
  const std::string d2v = "d2v=\"" + ThisJob().workDir + "movie.d2v\"";
  const Case cases[] = {
      {0, "Film", "PP=6", {"movie = tfm(movie," + d2v + ",).tdecimate()"}},
      {2, "Decimating", "PP=2", {"movie = tfm(movie," + d2v + ",PP=2).tdecimate()"}},
      {4, "Film", "PP=6", {"movie = tdecimate(movie)"}},
      {4, "Interlaced", "PP=6", {"movie = LeakKernelDeint(movie,order=1,sharp=true)"}},
      // The user's own line follows the lines of the code in force, for every source.
      {4, "Yadif(mode=1)", "PP=6", {"movie = LeakKernelDeint(movie,order=1,sharp=true)", "Yadif(mode=1)"}},
      {82, "Interlaced", "PP=6", {}},
      {82, "Yadif(mode=1)", "PP=6", {"Yadif(mode=1)"}},
      {4, "Progressive", "PP=6", {}},
  };
  gui::SetText(GadgetFieldOrder, "TFF");
  // The order of the rows matters. A typed line such as Yadif(mode=1) leaves the code alone, so
  // its row for source type 4 still gets the LeakKernelDeint line of the "Interlaced" row before
  // it. For type 82 the same code gives no line, and the typed one stands alone.
  for (const Case& c : cases) {
    ThisJob().source.sourceType = c.sourceType;
    gui::SetText(GadgetDeinterlacer, c.deinterlacer);
    gui::SetText(GadgetTfmPp, c.tfmField);
    WriteAviSynthScript("movie.avs");
    EXPECT_EQ(DeinterlaceSection(), c.section) << c.sourceType << " " << c.deinterlacer;
    // "PP=6" is stored as an empty text, which is why the "Film" row for source type 0 ends in a
    // bare comma.
    EXPECT_EQ(ThisJob().tfmPostProcess, c.tfmField == "PP=6" ? "" : c.tfmField);
  }
}

// The digit 1 gives a line for source types 0 and 6 but none for type 4, and none once the box
// against it is set. "Leave Interlaced" adds interlaced=true.
TEST_F(DeinterlaceScriptTest, ColorMatrixLineAfterTheTrimForMpeg2Sources) {
  struct Case {
    int sourceType;
    std::string deinterlacer;
    int noColormatrix;
    std::string digitLine;
    std::string colorLine;  // "" for none
  };
  const Case cases[] = {
      {0, "Progressive", 0, "900 1 0 2048 0 1 1", "ColorMatrix(mode=\"Rec.709->Rec.601\")"},
      {6, "Leave Interlaced", 0, "900 1 0 2048 0 1 1", "ColorMatrix(mode=\"Rec.709->Rec.601\",interlaced=true)"},
      {1, "Progressive", 0, "d00 7 0 2048", "ColorMatrix(mode=\"SMPTE 240M->Rec.601\")"},
      {2, "Progressive", 0, "900 5 0 2048", ""},
      {0, "Progressive", 1, "900 1 0 2048", ""},
      {4, "Progressive", 0, "900 1 0 2048", ""},
  };
  // The end frame makes the writer add Trim(0,99), the mark searched for below. The colour
  // conversion comes right after the place of the ColorMatrix line, so a row without one shows
  // that nothing stands between.
  trimEndFrame = "99";
  gui::SetText(GadgetColorConversion, "ConvertToYUY2(interlaced=true)");
  for (const Case& c : cases) {
    ThisJob().source.sourceType = c.sourceType;
    // The digit outlives a script when no new one is read, so it is cleared to keep one row's
    // result out of the next.
    ThisJob().colourMatrixCode = "";
    gui::SetText(GadgetDeinterlacer, c.deinterlacer);
    gui::SetState(GadgetNoColormatrix, c.noColormatrix);
    WriteWholeFile(ThisJob().workDir + "movie.d2v", "DGIndexProjectFile16\r\n" + c.digitLine + "\r\n");
    WriteAviSynthScript("movie.avs");
    const Lines script = CrLfLines(ThisJob().workDir + "movie.avs");
    const auto trim = std::find(script.begin(), script.end(), "Trim(0,99)");
    ASSERT_NE(trim, script.end());
    Lines expected;
    if (!c.colorLine.empty()) expected.push_back(c.colorLine);
    expected.push_back("ConvertToYUY2(interlaced=true)");
    EXPECT_EQ(Lines(trim + 1, trim + 1 + static_cast<long>(expected.size())), expected) << c.sourceType;
  }
}

// For source type 3 the digit comes from the project at sourcePath, not from movie.d2v in the work
// folder. When that path cannot be read, the 7 of the first script stays in the job record, and
// the second script still gets its ColorMatrix line from it.
TEST_F(DeinterlaceScriptTest, UserProjectGivesTheDigitAndAnUnreadableOneKeepsIt) {
  ThisJob().source.sourceType = 3;
  ThisJob().source.sourcePath = Folder() + "own.d2v";
  WriteWholeFile(ThisJob().source.sourcePath, "900 7 0 2048\r\n");
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().colourMatrixCode, "7");
  ThisJob().source.sourcePath = Folder() + "missing.d2v";
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().colourMatrixCode, "7");
  const Lines script = CrLfLines(ThisJob().workDir + "movie.avs");
  EXPECT_NE(std::find(script.begin(), script.end(), "ColorMatrix(mode=\"SMPTE 240M->Rec.601\")"), script.end());
}

}  // namespace
}  // namespace tolvana
