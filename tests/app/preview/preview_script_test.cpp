// preview.avs: the source line by extension, the preview's own deinterlacing
// codes and lines, the user's filter and last line, the halving; and the
// picture lines of a DGIndex project.
#include "avisynth/preview_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/script_test_fixture.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

// Puts the controls behind the script into a neutral state, so that a test sets just the ones it
// is about. With no deinterlacer, filter or last line the script comes down to five lines: the
// source, two colour conversions, "last = movie" and "return last".
class PreviewScriptTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    gui::SetText(GadgetDeinterlacer, "NONE");
    gui::SetText(GadgetFieldOrder, "AUTO");
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetLastAvsLine, "");
    gui::SetState(GadgetHqDeinterlace, 0);
    gui::SetState(GadgetDeblock, 0);
  }
  // Writes path and extension straight into the job record, without any source analysis. The
  // extension is lowered and the path is not, so "/m/film.DGA" picks AVCSource but is still
  // written with its capitals.
  static void Source(const std::string& path) {
    ThisJob().source.sourcePath = path;
    ThisJob().source.sourceExtension = ExtensionOfLower(path);
  }
  static std::string ExtensionOfLower(const std::string& path) {
    // Without a dot, rfind gives npos, which wraps to 0 when 1 is added, so the whole path would
    // come back as the extension.
    std::string ext = path.substr(path.rfind('.') + 1);
    // The cast is needed because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
  }
};

// An extension without a reader of its own falls to directshowsource. An IFO is not opened itself:
// its final "0" becomes "1", so VTS_02_0.IFO leads to VTS_02_1.vob.
TEST_F(PreviewScriptTest, TheSourceLineFollowsTheExtension) {
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"/m/film.d2v", "movie = mpeg2source(\"/m/film.d2v\")"},
      {"/m/film.DGA", "movie = AVCSource(\"/m/film.DGA\")"},
      {"/dvd/VIDEO_TS/VTS_02_0.IFO", "movie = directshowsource(\"/dvd/VIDEO_TS/VTS_02_1.vob\",audio=false)"},
      {"/m/own.avs", "movie = import(\"/m/own.avs\").KillAudio()"},
      {"/m/film.mkv", "movie = directshowsource(\"/m/film.mkv\",audio=false)"},
  };
  for (const auto& c : cases) {
    Source(c.path);
    EXPECT_EQ(PreviewSourceLine(), c.line) << c.path;
  }
  // The deblocking level goes to mpeg2source.
  Source("/m/film.d2v");
  // Level 0, as in the first d2v row, leaves the argument out; level 2 adds "cpu=2".
  gui::SetState(GadgetDeblock, 2);
  EXPECT_EQ(PreviewSourceLine(), "movie = mpeg2source(\"/m/film.d2v\",cpu=2)");
}

TEST_F(PreviewScriptTest, TheWholeScriptInItsOrder) {
  Source("/m/film.mkv");
  testing::WriteWholeFile(Folder() + "exe/filter/a.dll", "");
  testing::WriteWholeFile(Folder() + "exe/filter/b.avsi", "");
  // This one lies in the filter folder too but must not turn up among the expected lines, while
  // b.avsi beside it is imported.
  testing::WriteWholeFile(Folder() + "exe/filter/Limited_qmf.avsi", "");
  gui::SetText(GadgetFilter, "Undot()");
  gui::SetText(GadgetLastAvsLine, "Sharpen(0.2)");
  const std::string filter = Folder() + "exe/filter/";
  // The whole list is compared, so the order counts: plugins before the source that may need them,
  // conversions to YV12 before the user's filter, and the last line just before the return.
  EXPECT_EQ(PreviewScriptLines(false), (Lines{"LoadPlugin(\"" + filter + "a.dll\")", "Import(\"" + filter + "b.avsi\")",
                                              "movie = directshowsource(\"/m/film.mkv\",audio=false)",
                                              "movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                                              "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie", "last = movie",
                                              "Undot()", "Sharpen(0.2)", "return last"}));
  const Lines halved = PreviewScriptLines(true);
  // Guards the index below, which would wrap round on a list of fewer than two lines.
  ASSERT_GE(halved.size(), 2u);
  EXPECT_EQ(halved[halved.size() - 2], "Reduceby2()");
  // The file has to hold the same lines as the list, each ended by CR LF.
  ASSERT_TRUE(WritePreviewScript(Folder() + "preview.avs", true));
  EXPECT_EQ(testing::CrLfLines(Folder() + "preview.avs"), halved);
}

// "TFF" gives order=1 and "BFF" order=0, while "AUTO" leaves the argument out. The d2v argument
// appears for a project source, except in the WMV row, where the same deinterlacer writes none.
TEST_F(PreviewScriptTest, DeinterlacingByThePreviewsOwnCodes) {
  const struct {
    const char* deinterlacer;
    const char* order;
    bool hq;
    const char* path;
    const char* container;
    Lines lines;
  } cases[] = {
      {"AUTO", "AUTO", false, "/m/a.mkv", "MKV", {}},
      {"Safe", "TFF", true, "/m/a.mkv", "MKV", {}},
      {"Interlaced", "TFF", false, "/m/a.mkv", "MKV", {"movie = LeakKernelDeint(movie,order=1,sharp=true)"}},
      {"Interlaced",
       "AUTO",
       false,
       "/m/a.mkv",
       "MKV",
       {"edeintted = movie.SeparateFields().SelectEven().EEDI2(field=-1)", "movie = TDeint(movie,edeint=edeintted)"}},
      {"Decimating", "AUTO", false, "/m/a.d2v", "MKV", {"movie = tfm(movie,d2v=\"/m/a.d2v\",).tdecimate()"}},
      {"Decimating", "AUTO", true, "/m/a.mkv", "MKV", {"movie = tfm(movie).tdecimate()"}},
      {"Partly Film", "AUTO", false, "/m/a.d2v", "MKV", {"movie = tfm(movie,d2v=\"/m/a.d2v\").tdecimate(hybrid=3)"}},
      {"Partly Film",
       "BFF",
       true,
       "/m/a.mkv",
       "MKV",
       {"edeintted = movie.AssumeBFF().SeparateFields().SelectEven().EEDI2(field=-1)",
        "tdeintted = TDeint(movie,edeint=edeintted,order=0)",
        "movie = tfm(movie,order=0,clip2=tdeintted).tdecimate(hybrid=3)"}},
      // A WMV encode takes "Partly Film" as "Film", which a project of a WMV encode leaves alone.
      {"Partly Film", "AUTO", false, "/m/a.d2v", "WMV", {}},
      {"Film", "AUTO", false, "/m/a.mkv", "WMV", {"movie = tfm(movie).tdecimate()"}},
      {"Partly Interlaced", "BFF", false, "/m/a.mkv", "MKV", {"movie = TDeint(movie,order=0,full=false)"}},
      {"Partly Interlaced", "AUTO", false, "/m/a.mkv", "MKV", {"movie = TDeint(movie,full=false)"}},
      {"Decimating Anime",
       "AUTO",
       false,
       "/m/a.d2v",
       "WMV",
       {"movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"}},
      {"Decimating Anime",
       "AUTO",
       true,
       "/m/a.d2v",
       "MKV",
       {"movie = tfm(movie,d2v=\"/m/a.d2v\",mode=5,PP=5).tdecimate(mode=1,hybrid=1)"}},
      {"Decimating Anime", "AUTO", true, "/m/a.d2v", "WMV", {}},
      {"Decimating Anime",
       "AUTO",
       true,
       "/m/a.mkv",
       "WMV",
       {"movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.deinterlacer) + " " + c.order + (c.hq ? " HQ " : " ") + c.path + " " + c.container);
    // Each row sets all the inputs it varies, so nothing is carried over from the row before.
    Source(c.path);
    gui::SetText(GadgetDeinterlacer, c.deinterlacer);
    gui::SetText(GadgetFieldOrder, c.order);
    gui::SetState(GadgetHqDeinterlace, c.hq ? 1 : 0);
    gui::SetText(GadgetContainer, c.container);
    // No expected line holds this value: the anime rows still say PP=5, which shows that the
    // preview keeps its own setting.
    gui::SetText(GadgetTfmPp, "PP=6");
    const Lines script = PreviewScriptLines(false);
    // The filter folder is empty here, so the first three lines are the source and the two
    // conversions. With "NONE" as deinterlacer the script has five lines, both ends meet at index
    // 3 and the range is empty.
    const auto from = script.begin() + 3, to = script.end() - 2;  // after the conversions, before "last = movie"
    EXPECT_EQ(Lines(from, to), c.lines);
  }
}

TEST_F(PreviewScriptTest, TheJobsOwnCodesAreLeftAsTheyWere) {
  Source("/m/a.mkv");
  ThisJob().deinterlaceCode = "2";  // found by the interlace analysis for "AUTO"
  ThisJob().fieldOrder = "1";
  gui::SetText(GadgetDeinterlacer, "AUTO");
  const Lines script = PreviewScriptLines(false);
  // Index 3 follows directly on the conversions, so finding this line there proves that no
  // deinterlacing line was written, although the job holds a code.
  EXPECT_EQ(script[3], "last = movie") << "AUTO shows the picture as it is";
  EXPECT_EQ(ThisJob().deinterlaceCode, "2");
  EXPECT_EQ(ThisJob().fieldOrder, "1");
  // A typed deinterlacer line is written after the job's code's lines.
  gui::SetText(GadgetDeinterlacer, "movie = Bob(movie)");
  const Lines typed = PreviewScriptLines(false);
  // With a typed line the job's own code "2" counts again and gives the tfm line, which "AUTO" had
  // held back.
  EXPECT_EQ(Lines(typed.begin() + 3, typed.end() - 2), (Lines{"movie = tfm(movie).tdecimate()", "movie = Bob(movie)"}));
}

TEST(PreviewProjectTest, TheAspectAndSizeOfADgIndexProject) {
  // The keys are looked up by name, so the heading line in front does no harm.
  const ProjectPicture p = ReadProjectPicture({"DGIndexProjectFile16", "Aspect_Ratio=16:9", "Picture_Size=720x576"});
  EXPECT_EQ(p.aspect, "16:9");
  EXPECT_EQ(p.width, "720");
  EXPECT_EQ(p.height, "576");
  const ProjectPicture none = ReadProjectPicture({"Field_Operation=0"});
  // The joined text is empty only if all three fields are, which is how keys that are absent come
  // back.
  EXPECT_EQ(none.aspect + none.width + none.height, "");
}

}  // namespace
}  // namespace tolvana
