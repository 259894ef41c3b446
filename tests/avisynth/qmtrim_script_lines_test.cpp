// The QMtrim lines of the video script: the size marks of the level scripts
// by width choice, the adaptive filter's level functions made from its
// template, its imports and body in the script, the statistics line of
// QMtrim.avs, the level script with the trim line in the encoding scripts
// and the AutoResize sample, and the zone optimiser's parameters and tag.
#include "avisynth/qmtrim_script_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "avisynth/write_avisynth_script.h"
#include "avisynth/zone_optimizer.h"
#include "job/services/job_record.h"
#include "script_test_fixture.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

// Follows a level script from its text to the finished AviSynth scripts. The first tests call the
// helpers directly: size marks are filled in, the template's function lines take the filters of
// their levels, and the same levels become zone parameters. The fixture then lays out a crop log,
// a base.avs, a two-level script and a template, and searches the written scripts for the results.
// Files in the work folder steer the writer as the gadgets do, so statfile.txt and t.txt are
// created or removed between runs.
TEST(LevelSizesTest, SizeMarksFollowTheWidthChoice) {
  struct Case {
    const char* width;
    bool manual;
    const char* line;  // what "C2 = LanczosResize(XXX,yyy)" becomes
  };
  // The manual flag overrides every width choice here, which is why "Original" gives 512,288 with
  // it. A plain number fixes the width alone and leaves the height to the script variable.
  const Case cases[] = {
      {"Original", false, "C2 = LanczosResize(720,576)"},
      {"AutoCrop Only", false, "C2 = LanczosResize(out_width,out_height)"},
      {"Automatic", false, "C2 = LanczosResize(out_width,out_height)"},
      {"640", false, "C2 = LanczosResize(640,out_height)"},
      {"Automatic", true, "C2 = LanczosResize(512,288)"},
      {"Original", true, "C2 = LanczosResize(512,288)"},
      // No row of the table applies: the marks stay.
      {"0", false, "C2 = LanczosResize(XXX,yyy)"},
  };
  for (const Case& c : cases) {
    const LevelSizes sizes = LevelSizesOf(c.width, c.manual, "512", "288", "720", "576");
    EXPECT_EQ(WithLevelSizes("C2 = LanczosResize(XXX,yyy)", sizes), c.line) << c.width << " " << c.manual;
  }
  // The marks are found in any letter case and inside longer text: the first three letters of
  // "xxxx" become W and the fourth stays.
  EXPECT_EQ(WithLevelSizes("xXx yyY xxxx", {true, "W", "H"}), "W H Wx");
}

TEST(AdaptiveLevelFunctionsTest, EachFunctionLineTakesItsLevelsLines) {
  // "C0 = " is five characters long, so a filter is taken from the sixth on; for "C12 = Undot()"
  // that leaves a blank in front of Undot(). There is no C1 line, so level 1 can only match C12.
  // C3 stands twice, and C5 is missing for the bare-head case.
  const Lines levels = {"C0 = RemoveGrain(1)", "C12 = Undot()", "C3 = Deen()", "C3 = Deen(\"a3d\")",
                        "C7 = Hqdn3d(8,6,12,9).LanczosResize(xxx,yyy)"};
  struct Case {
    const char* name;
    Lines templateLines;
    Lines expected;
  };
  const Case cases[] = {
      {"lines with lvl are dropped, the rest kept",
       {"# head", "x = 1 # lvl", "global out_width=out_width"},
       {"# head", "global out_width=out_width"}},
      {"a level's one line",
       {"function f_m0(clip c){return c} # lvl"},
       {"function f_m0(clip c){return c.RemoveGrain(1)}"}},
            // Its filter is taken from the sixth character as well.
      {"C12 holds the tag of level 1", {"function f_m1 lvl"}, {"function f_m1(clip c){return c. Undot()}"}},
      {"two lines of a level give a second, stray line",
       {"function f_m3 lvl"},
       {"function f_m3(clip c){return c.Deen()}", "Deen(\"a3d\")}"}},
      {"a level without lines keeps the bare head", {"function f_m5 lvl"}, {"function f_m5(clip c){return c."}},
      {"a function line without lvl is kept as well",
       {"function f_m7(clip c){return c}"},
       {"function f_m7(clip c){return c}", "function f_m7(clip c){return c.Hqdn3d(8,6,12,9).LanczosResize(xxx,yyy)}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AdaptiveLevelFunctionLines(c.templateLines, levels), c.expected) << c.name;
  // At most 100 characters of a level line are taken.
  const std::string longFilter(150, 'a');
  // The five characters of "C2 = " do not count toward the limit: the full 100 come from the
  // filter text.
  EXPECT_EQ(AdaptiveLevelFunctionLines({"function f_m2 lvl"}, {"C2 = " + longFilter}),
            Lines{"function f_m2(clip c){return c." + longFilter.substr(0, 100) + "}"});
}

// The zone count is the digit after the C of the last tagged line plus one: C12 reads as 1 and
// gives 2, C3 gives 4, and no tag gives 0. The zone lines do not follow that count. Each line of
// the level script gives one, cut from its sixth character, so "# end" leaves "<.>" and "Undot()"
// leaves "<.()>".
TEST(ZoneParametersTest, ParTxtCountsTheZonesOfTheLevelScript) {
  struct Case {
    const char* name;
    Lines levels;
    std::string zones;
    Lines zoneLines;
  };
  const Case cases[] = {
      {"two levels", {"C0 = Deen()", "C1 = FluxSmoothT(7)"}, "2", {"<.Deen()>", "<.FluxSmoothT(7)>"}},
      {"C12 counts as level 1", {"C0 = a", "C3 = b", "C12 = x"}, "2", {"<.a>", "<.b>", "<. x>"}},
      {"the highest tag of the last tagged line", {"C0 = a", "C1 = b", "C2 = c", "C3 = d", "# end"}, "4",
       {"<.a>", "<.b>", "<.c>", "<.d>", "<.>"}},
      {"no tag", {"Undot()"}, "0", {"<.()>"}},
  };
  for (const Case& c : cases) {
    Lines expected = {"LOGFILE </w/output.log>", "KSTD <500>", "MIN  <125>", "SENS <50>", "NUMZONES <" + c.zones + ">"};
    expected.insert(expected.end(), c.zoneLines.begin(), c.zoneLines.end());
    expected.push_back("VIRTUALDUBMODPATH</t/VirtualDubMod.exe>");
    EXPECT_EQ(ZoneParameterLines("/w/output.log", c.levels, "/t/VirtualDubMod.exe"), expected) << c.name;
  }
  EXPECT_EQ(WithZoneTag("#filter2start"), "#@");
  // Each occurrence of a start tag is replaced, not just the first one.
  EXPECT_EQ(WithZoneTag("x #test4 y #test4"), "x #@ y #@");
  EXPECT_EQ(WithZoneTag("#filter2end"), "#filter2end");
}

class QmtrimScriptTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    testing::ScriptFolderTest::SetUp();
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
    testing::WriteWholeFile(ThisJob().workDir + "AutoCrop.log", "Crop(8,72,704,432)\r\n");
    testing::WriteWholeFile(filterDir + "base.avs", "#filter2start\r\n#filter2end\r\n");
    // Level 0 alone carries the size marks, so its line shows the sizes filled in while level 1
    // shows a filter copied unchanged.
    testing::WriteWholeFile(scriptDir + "Two.lvl", "C0 = RemoveGrain(1).LanczosResize(xxx,yyy)\r\nC1 = Deen()\r\n");
    testing::WriteWholeFile(scriptDir + "QMLF_Adaptive_LVL.avs",
                            "global out_width=out_width\r\nglobal out_height=out_height\r\n"
                            "global qmlf_width=xxx\r\nfunction f_m0 lvl\r\nfunction f_m1 lvl\r\n");
    gui::AddItem(GadgetQmtrimScript, -1, "Two.lvl");
    gui::SetText(GadgetQmtrimScript, "Two.lvl");
  }

  Lines Script(const std::string& name) { return testing::CrLfLines(ThisJob().workDir + name); }

  static bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The lines of `script` from `first` on, `count` of them.
  static Lines From(const Lines& script, const std::string& first, std::size_t count) {
    const auto at = std::find(script.begin(), script.end(), first);
    // Too few lines give an empty result instead of a range past the end. An expected block has
    // lines in it, so the comparison then fails.
    if (at == script.end() || static_cast<std::size_t>(script.end() - at) < count) return {};
    return Lines(at, at + static_cast<long>(count));
  }

  // The import names an .avsi file in the script folder, while the template read from there is the
  // .avs and the generated functions go to the work folder.
  static std::string AdaptiveImport() { return "Import(\"" + scriptDir + "QMLF_Adaptive_LVL.avsi\")"; }
  // The template after both steps, for the "Automatic" width: each function line has its level's
  // filter, and the mark in the qmlf_width line is filled although that is no function line.
  const Lines adaptiveBody = {"global out_width=out_width", "global out_height=out_height",
                              "global qmlf_width=out_width",
                              "function f_m0(clip c){return c.RemoveGrain(1).LanczosResize(out_width,out_height)}",
                              "function f_m1(clip c){return c.Deen()}"};
};

TEST_F(QmtrimScriptTest, TheAdaptiveFilterImportsItsFunctionsAndCopiesItsBody) {
  gui::SetText(GadgetFilter, "QMLF_Adaptive_LVL");
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(testing::CrLfLines(AdaptiveLevelScriptPath()), adaptiveBody);
  EXPECT_EQ(AdaptiveLevelScriptPath(), ThisJob().workDir + "QMLF_Adaptive_LVL_ok_.avs");
  const Lines script = Script("movie.avs");
  // The import before the deinterlacing and crop lines, the body after the
  // last base.avs block, then the call; no resize line of the script's own.
  const auto import = std::find(script.begin(), script.end(), AdaptiveImport());
  const auto crop = std::find(script.begin(), script.end(), "last=movie.Crop(8,72,704,432)");
  ASSERT_NE(import, script.end());
  EXPECT_LT(import, crop);
  Lines tail = adaptiveBody;
  tail.insert(tail.begin(), "#filter2start");
  tail.push_back("QMLF_Adaptive_LVL()");
  EXPECT_EQ(From(script, "#filter2start", tail.size()), tail);
  // SetUp selects SimpleResize, so its line would be here if the adaptive filter did not do the
  // resizing through level 0.
  EXPECT_FALSE(Has(script, "SimpleResize(out_width,out_height)"));
}

// With "Original" the marks become 720 and 576, and the lines that pass on out_width and
// out_height are blanked. They are emptied, not removed, so the expected block needs two empty
// texts before qmlf_width.
TEST_F(QmtrimScriptTest, SizesOfTheirOwnEmptyTheAdaptiveFiltersSizeGlobals) {
  gui::SetText(GadgetFilter, "QMLF_Adaptive_LVL");
  gui::SetText(GadgetOutputWidth, "Original");
  WriteAviSynthScript("movie.avs");
  const Lines expected = {"#filter2start", "", "", "global qmlf_width=720",
                          "function f_m0(clip c){return c.RemoveGrain(1).LanczosResize(720,576)}"};
  EXPECT_EQ(From(Script("movie.avs"), "#filter2start", expected.size()), expected);
}

TEST_F(QmtrimScriptTest, OtherQmlFiltersImportTheirOwnScript) {
  struct Case {
    const char* filter;
    bool adaptiveImport;
    std::string ownImport;
  };
  const Case cases[] = {
      // Holds the adaptive filter's name without being it: functions, no body.
      {"QMLF_Adaptive_LVL_light", true, ""},
      {"QMLF_Soft", false, "Import(\"" + scriptDir + "QMLF_Soft.avs\")"},
      {"Undot()", false, ""},
  };
  for (const Case& c : cases) {
    // The first row creates the generated file; left in place it would make the exists() test
    // below true for the other rows.
    std::filesystem::remove(AdaptiveLevelScriptPath());
    gui::SetText(GadgetFilter, c.filter);
    WriteAviSynthScript("movie.avs");
    const Lines script = Script("movie.avs");
    EXPECT_EQ(Has(script, AdaptiveImport()), c.adaptiveImport) << c.filter;
    EXPECT_EQ(std::filesystem::exists(AdaptiveLevelScriptPath()), c.adaptiveImport) << c.filter;
    EXPECT_FALSE(Has(script, "function f_m1(clip c){return c.Deen()}")) << c.filter;
    if (!c.ownImport.empty()) {
      EXPECT_TRUE(Has(script, c.ownImport)) << c.filter;
    }
    // Names that begin with QML are called with added brackets; "Undot()" is written as it was
    // chosen.
    const std::string call = std::string(c.filter) + (std::string(c.filter).find("QML") == 0 ? "()" : "");
    EXPECT_TRUE(Has(script, call)) << c.filter;
  }
}

// The line belongs to QMtrim.avs alone and depends on statfile.txt in the work folder: the first
// run has none and writes it, and once the file is there the same call leaves it out. movie.avs is
// checked in between, while the file is still missing.
TEST_F(QmtrimScriptTest, QmtrimAvsWritesItsStatisticsUntilTheyExist) {
  const std::string statistics =
      "QMwritefile(\"" + ThisJob().workDir + "statfile.txt\",chroma=true,Ysc=255,thSCD1=600,thSCD2=130)";
  WriteAviSynthScript("QMtrim.avs");
  EXPECT_TRUE(Has(Script("QMtrim.avs"), statistics));
  WriteAviSynthScript("movie.avs");
  EXPECT_FALSE(Has(Script("movie.avs"), statistics));
  testing::WriteWholeFile(ThisJob().workDir + "statfile.txt", "0 1 0 0 0 0\n");
  WriteAviSynthScript("QMtrim.avs");
  EXPECT_FALSE(Has(Script("QMtrim.avs"), statistics));
}

TEST_F(QmtrimScriptTest, EncodingScriptsPlayTheLevelScriptAndTheTrimLine) {
  const Lines levels = {"C0 = RemoveGrain(1).LanczosResize(out_width,out_height)", "C1 = Deen()",
                        "C0.Trim(0,-50)++C1.Trim(50,-50)"};
  struct Case {
    const char* name;
    bool qmtrim;
    bool trimFile;
    bool played;
  };
  // The box and t.txt are both needed; either one missing leaves the level script out.
  const Case cases[] = {
      {"QMtrim with its trim line", true, true, true},
      {"no trim line", true, false, false},
      {"QMtrim off", false, true, false},
  };
  for (const Case& c : cases) {
    gui::SetState(GadgetUseQmtrim, c.qmtrim ? 1 : 0);
    // The file of the row before would count for this one as well. Removing a file that is not
    // there is no error.
    std::filesystem::remove(ThisJob().workDir + "t.txt");
    if (c.trimFile) testing::WriteWholeFile(ThisJob().workDir + "t.txt", "C0.Trim(0,-50)++C1.Trim(50,-50)\r\n");
    trimEndFrame = "99";
    for (const char* name : {"movie.avs", "hgmovie.avs", "hgmovieres.avs"}) {
      WriteAviSynthScript(name);
      const Lines script = Script(name);
      // When the first level line is missing, From returns nothing and the comparison below is
      // false, which is the result wanted for the rows that must not play the levels.
      const Lines played = From(script, levels.front(), levels.size());
      EXPECT_EQ(played == levels, c.played) << c.name << " " << name;
      // Before the trim of the movie's end.
      if (c.played) {
        EXPECT_EQ(From(script, levels.back(), 2).back(), "Trim(0,99)") << name;
      }
    }
    // The AutoResize sample plays them between the sample function and its call.
    WriteAviSynthScript("resmovie.avs");
    // Five lines are the closing brace, the two levels, the trim line and the Comptest call.
    // Without the levels the call follows the brace directly, so two lines are enough to prove
    // that nothing came between.
    Lines sample = From(Script("resmovie.avs"), "}", c.played ? 5 : 2);
    Lines expected = {"}"};
    if (c.played) expected.insert(expected.end(), levels.begin(), levels.end());
    expected.push_back("Comptest(last,5)");
    EXPECT_EQ(sample, expected) << c.name;
  }
}

}  // namespace
}  // namespace tolvana
