// The settings-file reader and writer as the settings writers, loaders and
// the language files use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/temp_folder.h"
#include "platform/ini/ini.h"

namespace tolvana {
namespace {

class SettingsFileTest : public testing::TempFolderTest {
 protected:
  void TearDown() override {
    CloseSettingsFile();
    TempFolderTest::TearDown();
  }
  // Opens dir + name and selects `group`; false when the open failed.
  bool OpenIn(const std::string& name, const std::string& group) {
    const bool opened = OpenSettingsFile(dir + name);
    SelectSettingsGroup(group);
    return opened;
  }
};

// What the defaults writer produces: two comments, the group, the version key
// with its trailing blank, text, empty, whole-number and decimal values.
void WriteDefaultsLikeFile(const std::string& path) {
  ASSERT_TRUE(CreateSettingsFile(path));
  EXPECT_TRUE(WriteSettingsComment("Tolvana default parameters"));
  EXPECT_TRUE(WriteSettingsComment("If Tolvana.ini is present then specified parameters will be loaded"));
  SelectSettingsGroup("Tolvana");
  EXPECT_TRUE(WriteSettingsString("Tolvana version ", "0.98.3"));
  EXPECT_TRUE(WriteSettingsString("Input Folder", "/home/u/Videos/"));
  EXPECT_TRUE(WriteSettingsString("Movie Title Name", ""));
  EXPECT_TRUE(WriteSettingsLong("Resizer", 4));
  EXPECT_TRUE(WriteSettingsLong("AQ Mode", -1));
  EXPECT_TRUE(WriteSettingsFloat("FPS", 23.976f));
  EXPECT_TRUE(CloseSettingsFile());
}

const char* const defaultsLikeBytes =
    "; Tolvana default parameters\r\n"
    "; If Tolvana.ini is present then specified parameters will be loaded\r\n"
    "[Tolvana]\r\n"
    "Tolvana version  = 0.98.3\r\n"
    "Input Folder = /home/u/Videos/\r\n"
    "Movie Title Name = \r\n"
    "Resizer = 4\r\n"
    "AQ Mode = -1\r\n"
    "FPS = 23.976000\r\n";

TEST_F(SettingsFileTest, WriterProducesExactBytesAndReadsThemBack) {
  WriteDefaultsLikeFile(dir + "tolvana.ini");
  EXPECT_EQ(Content("tolvana.ini"), defaultsLikeBytes);

  ASSERT_TRUE(OpenIn("tolvana.ini", "Tolvana"));
  EXPECT_EQ(ReadSettingsString("Tolvana version", ""), "0.98.3");
  EXPECT_EQ(ReadSettingsString("Tolvana version ", ""), "0.98.3");
  EXPECT_EQ(ReadSettingsString("Input Folder", "x"), "/home/u/Videos/");
  EXPECT_EQ(ReadSettingsString("Movie Title Name", "x"), "");
  EXPECT_EQ(ReadSettingsLong("Resizer", 0), 4);
  EXPECT_EQ(ReadSettingsLong("AQ Mode", 0), -1);
  EXPECT_EQ(ReadSettingsFloat("FPS", 0.0f), 23.976f);
  EXPECT_TRUE(CloseSettingsFile());
}

TEST_F(SettingsFileTest, SavingTwiceGivesIdenticalFiles) {
  WriteDefaultsLikeFile(dir + "tolvana.ini");
  WriteDefaultsLikeFile(dir + "tolvana.ini");
  EXPECT_EQ(Content("tolvana.ini"), defaultsLikeBytes);
}

TEST_F(SettingsFileTest, CreatingReplacesTheOldFileWhole) {
  Put("preset.ini", "[Tolvana]\r\nLimiter = 1\r\nContainer = AVI\r\n");
  ASSERT_TRUE(CreateSettingsFile(dir + "preset.ini"));
  SelectSettingsGroup("Tolvana");
  WriteSettingsString("Container", "MKV");
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("preset.ini"), "[Tolvana]\r\nContainer = MKV\r\n");
}

TEST_F(SettingsFileTest, SecondWriteReplacesInPlaceWithLaterCase) {
  ASSERT_TRUE(CreateSettingsFile(dir + "a.ini"));
  SelectSettingsGroup("Tolvana");
  WriteSettingsString("Filter", "RemoveGrain(mode=2)");
  WriteSettingsString("Last Line AVS Script", "first");
  WriteSettingsLong("Enable Last Line AVS Script", 1);
  WriteSettingsString("Last line AVS Script", "second");
  SelectSettingsGroup("TOLVANA");
  WriteSettingsString("  filter\t", "Undot()");
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("a.ini"),
            "[Tolvana]\r\n"
            "  filter\t = Undot()\r\n"
            "Last line AVS Script = second\r\n"
            "Enable Last Line AVS Script = 1\r\n");
}

struct ReadCase {
  const char* name;
  const char* file;
  const char* group;
  const char* key;
  const char* expected;  // with default "<default>"
};

TEST_F(SettingsFileTest, ReaderRulesForKeysGroupsBlanksAndGarbage) {
  const ReadCase cases[] = {
      {"exact", "[Tolvana]\r\nContainer = MKV\r\n", "Tolvana", "Container", "MKV"},
      {"key case", "[Tolvana]\r\nContainer = MKV\r\n", "Tolvana", "CONTAINER", "MKV"},
      {"group case", "[tolvana]\r\nContainer = MKV\r\n", "TolVana", "Container", "MKV"},
      {"blanks and tabs", "[Tolvana]\r\n \t start encoding \t=\t Avvia \t\r\n", "Tolvana", "Start Encoding", "Avvia"},
      {"blanks in group line", "[ Tolvana ]\r\nA=1\r\n", "Tolvana", "A", "1"},
      {"no blanks", "[Tolvana]\r\nA=1\r\n", "Tolvana", "a", "1"},
      {"value keeps inner blanks and =", "[Tolvana]\r\nFilter = Crop(2, 2) # a=b\r\n", "Tolvana", "Filter",
       "Crop(2, 2) # a=b"},
      {"empty value", "[Tolvana]\r\nMovie Title Name = \r\n", "Tolvana", "Movie Title Name", ""},
      {"trailing blank in key", "[Tolvana]\r\nTolvana version  = 0.98.2\r\n", "Tolvana", "Tolvana version", "0.98.2"},
      {"first of two", "[Tolvana]\r\nA = 1\r\na = 2\r\n", "Tolvana", "A", "1"},
      {"other group ignored", "[Other]\r\nA = x\r\n[Tolvana]\r\nB = y\r\n", "Tolvana", "A", "<default>"},
      {"group missing", "[Other]\r\nA = x\r\n", "Tolvana language parameters", "A", "<default>"},
      {"key before any group", "A = x\r\n[Tolvana]\r\n", "Tolvana", "A", "<default>"},
      {"key before any group, group empty", "A = x\r\n", "", "A", "<default>"},
      {"comment", "[Tolvana]\r\n; A = x\r\n  ;B = y\r\n", "Tolvana", "A", "<default>"},
      {"comment is no key", "[Tolvana]\r\n;B = y\r\n", "Tolvana", ";B", "<default>"},
      {"line without =", "[Tolvana]\r\nContainer\r\nMKV\r\n", "Tolvana", "Container", "<default>"},
      {"no key before =", "[Tolvana]\r\n = x\r\n", "Tolvana", "", "<default>"},
      {"unclosed group", "[Tolvana\r\nA = 1\r\n", "Tolvana", "A", "1"},
      {"text after group", "[Tolvana] trailing\r\nA = 1\r\n", "Tolvana", "A", "1"},
      {"LF lines", "[Tolvana]\nA = 1\nB = 2\n", "Tolvana", "B", "2"},
      {"lone CR lines", "[Tolvana]\rA = 1\rB = 2\r", "Tolvana", "B", "2"},
      {"last line without end", "[Tolvana]\r\nA = 1", "Tolvana", "A", "1"},
      {"BOM", "\xEF\xBB\xBF[Tolvana]\r\nA = 1\r\n", "Tolvana", "A", "1"},
      {"BOM keeps UTF-8 text", "\xEF\xBB\xBF[Tolvana]\r\nA = \xC3\xA9t\xC3\xA9\r\n", "Tolvana", "A",
       "\xC3\xA9t\xC3\xA9"},
      {"BOM only at start",
       "[Tolvana]\r\n\xEF\xBB\xBF"
       "A = 1\r\n",
       "Tolvana", "A", "<default>"},
      {"empty file", "", "Tolvana", "A", "<default>"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put("read.ini", c.file);
    ASSERT_TRUE(OpenIn("read.ini", c.group));
    EXPECT_EQ(ReadSettingsString(c.key, "<default>"), c.expected);
    CloseSettingsFile();
  }
}

TEST_F(SettingsFileTest, BinaryGarbageWithNulBytesIsSkipped) {
  const char bytes[] = "\x00\xFF\xFE[\x01]\r\n=\x7F\x80\r\n\x00=\x00\r\n[Tolvana]\r\nA = 1\r\n\x00\x00";
  const std::string garbage(bytes, sizeof bytes - 1);
  Put("bad.ini", garbage);
  ASSERT_TRUE(OpenIn("bad.ini", "Tolvana"));
  EXPECT_EQ(ReadSettingsString("A", ""), "1");
  EXPECT_EQ(ReadSettingsLong("\x01", 9), 9);
  CloseSettingsFile();
  // Reading changes nothing on disk.
  EXPECT_EQ(Content("bad.ini"), garbage);
}

TEST_F(SettingsFileTest, MissingOrUnreadableFileGivesEveryDefault) {
  MakeFolder("folder.ini");
  for (const std::string name : {"missing.ini", "folder.ini", "nofolder/x.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(OpenIn(name, "Tolvana"));
    EXPECT_EQ(ReadSettingsString("Container", "MKV"), "MKV");
    EXPECT_EQ(ReadSettingsLong("Resizer", 4), 4);
    EXPECT_EQ(ReadSettingsFloat("FPS", 25.0f), 25.0f);
    // Nothing is open, so nothing can be written, and closing creates nothing.
    EXPECT_FALSE(WriteSettingsString("Container", "AVI"));
    EXPECT_TRUE(CloseSettingsFile());
  }
  EXPECT_FALSE(Exists("missing.ini"));
}

TEST_F(SettingsFileTest, NumbersWithDefaultsAndMalformedValues) {
  Put("n.ini", "[Tolvana]\r\nA = 12abc\r\nB = \r\nC = -3\r\nD = 0.35\r\nE = x\r\n");
  ASSERT_TRUE(OpenIn("n.ini", "Tolvana"));
  EXPECT_EQ(ReadSettingsLong("A", 7), 12);
  EXPECT_EQ(ReadSettingsLong("B", 7), 0);  // present but empty: no digits
  EXPECT_EQ(ReadSettingsLong("C", 7), -3);
  EXPECT_EQ(ReadSettingsLong("missing", 7), 7);
  EXPECT_EQ(ReadSettingsFloat("D", 1.0f), 0.35f);
  EXPECT_EQ(ReadSettingsFloat("E", 1.0f), 0.0f);
  EXPECT_EQ(ReadSettingsFloat("missing", 1.0f), 1.0f);
}

TEST_F(SettingsFileTest, WriterRefusesWhatWouldNotReadBackTheSame) {
  ASSERT_TRUE(CreateSettingsFile(dir + "w.ini"));
  EXPECT_FALSE(WriteSettingsString("Filter", "x")) << "no group selected";
  EXPECT_FALSE(WriteSettingsComment("two\r\nlines"));
  SelectSettingsGroup("Tolvana");
  WriteSettingsString("Filter", "kept");
  const char* const badKeys[] = {"", "  ", "a=b", "line\nbreak", "cr\rkey", "; comment", "[group]"};
  for (const char* key : badKeys) EXPECT_FALSE(WriteSettingsString(key, "v")) << '"' << key << '"';
  const char* const badValues[] = {"a\r\nb", "a\nb", "a\rb", "\n"};
  for (const char* value : badValues) EXPECT_FALSE(WriteSettingsString("Filter", value));
  SelectSettingsGroup("bad]group");
  EXPECT_FALSE(WriteSettingsString("Filter", "x"));
  EXPECT_FALSE(WriteSettingsComment("x"));
  SelectSettingsGroup("");
  EXPECT_FALSE(WriteSettingsString("Filter", "x"));
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("w.ini"), "[Tolvana]\r\nFilter = kept\r\n");
}

struct BracketKeyCase {
  const char* key;
  const char* value;
  bool written;  // false: refused, as the line would read back another key
};

TEST_F(SettingsFileTest, KeyMayHoldAnEqualsSignWithinBrackets) {
  const BracketKeyCase cases[] = {
      {"DGDecode_Deblock(cpu=)", "3", true},
      {"f(a=b)", "c = d", true},
      {"nested(a(b=c)=d)", "e", true},
      {"(=)", "", true},
      {"open (", "1", true},
      {"Filter", "RemoveGrain(mode=2)", true},
      {"f(a=", "b)", false},
      {"f(x)=y", "v", false},
      {"a)=(b", "v", false},
      {"f(", "x) = y", false},
  };
  for (const BracketKeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(CreateSettingsFile(dir + "k.ini"));
    SelectSettingsGroup("Tolvana");
    EXPECT_EQ(WriteSettingsString(c.key, c.value), c.written);
    ASSERT_TRUE(CloseSettingsFile());
    if (!c.written) {
      EXPECT_EQ(Content("k.ini"), "");
      continue;
    }
    EXPECT_EQ(Content("k.ini"), std::string("[Tolvana]\r\n") + c.key + " = " + c.value + "\r\n");
    ASSERT_TRUE(OpenIn("k.ini", "Tolvana"));
    EXPECT_EQ(ReadSettingsString(c.key, "<default>"), c.value);
    CloseSettingsFile();
  }
}

TEST_F(SettingsFileTest, KeyEndsAtTheFirstEqualsSignOutsideBrackets) {
  Put("k.ini",
      "[Tolvana]\r\n"
      "DGDecode_Deblock(cpu=)=4\r\n"
      "Filter=RemoveGrain(mode=2)\r\n"
      "unclosed (a = b\r\n"
      "closed) = y\r\n");
  ASSERT_TRUE(OpenIn("k.ini", "Tolvana"));
  EXPECT_EQ(ReadSettingsLong("dgdecode_deblock(CPU=)", 0), 4);
  EXPECT_EQ(ReadSettingsString("DGDecode_Deblock(cpu", "<default>"), "<default>")
      << "the line answers to its whole key";
  EXPECT_EQ(ReadSettingsString("Filter", ""), "RemoveGrain(mode=2)");
  EXPECT_EQ(ReadSettingsString("unclosed (a", ""), "b") << "no \"=\" outside brackets: the first one";
  EXPECT_EQ(ReadSettingsString("closed)", ""), "y");
}

TEST_F(SettingsFileTest, ChangedFileKeepsItsOtherLinesAndGetsCrLf) {
  Put("job.ini",
      "; note\n"
      "stray = before group\n"
      "[Tolvana]\n"
      "Container = AVI\n"
      "garbage line\n"
      "\n"
      "[Other]\n"
      "X = 1\n");
  ASSERT_TRUE(OpenIn("job.ini", "tolvana"));
  EXPECT_TRUE(WriteSettingsString("Container", "MKV"));
  EXPECT_TRUE(WriteSettingsString("Slice", "2"));
  SelectSettingsGroup("New");
  EXPECT_TRUE(WriteSettingsComment("made later"));
  EXPECT_TRUE(WriteSettingsLong("Y", 5));
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("job.ini"),
            "; note\r\n"
            "stray = before group\r\n"
            "[Tolvana]\r\n"
            "Container = MKV\r\n"
            "Slice = 2\r\n"
            "garbage line\r\n"
            "\r\n"
            "[Other]\r\n"
            "X = 1\r\n"
            "[New]\r\n"
            "; made later\r\n"
            "Y = 5\r\n");
}

TEST_F(SettingsFileTest, ChangedFileLosesItsByteOrderMark) {
  Put("bom.ini", "\xEF\xBB\xBF[Tolvana]\r\nA = 1");
  ASSERT_TRUE(OpenIn("bom.ini", "Tolvana"));
  EXPECT_TRUE(WriteSettingsLong("A", 2));
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("bom.ini"), "[Tolvana]\r\nA = 2\r\n");
}

TEST_F(SettingsFileTest, UnchangedFileIsNotRewritten) {
  const std::string lfOnly = "[Tolvana language parameters]\nStart Encoding = Avvia\n";
  Put("tolvana.ita", lfOnly);
  ASSERT_TRUE(OpenIn("tolvana.ita", "Tolvana language parameters"));
  EXPECT_EQ(ReadSettingsString("start encoding", "Start Encoding"), "Avvia");
  EXPECT_EQ(ReadSettingsString("Add to Queue", "Add to Queue"), "Add to Queue");
  SelectSettingsGroup("Missing group");
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("tolvana.ita"), lfOnly);
}

TEST_F(SettingsFileTest, CommentsGoBeforeTheFirstGroupUntilAGroupIsSelected) {
  Put("c.ini", "; old\r\n[Tolvana]\r\nA = 1\r\n");
  ASSERT_TRUE(OpenSettingsFile(dir + "c.ini"));
  EXPECT_TRUE(WriteSettingsComment("new top"));
  SelectSettingsGroup("Tolvana");
  EXPECT_TRUE(WriteSettingsComment("in group"));
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_EQ(Content("c.ini"), "; old\r\n; new top\r\n[Tolvana]\r\nA = 1\r\n; in group\r\n");
}

TEST_F(SettingsFileTest, OneFileAtATime) {
  ASSERT_TRUE(CreateSettingsFile(dir + "first.ini"));
  SelectSettingsGroup("Tolvana");
  WriteSettingsString("A", "1");
  // Opening another file closes, and so writes out, the first.
  Put("second.ini", "[Tolvana]\r\nA = 2\r\n");
  ASSERT_TRUE(OpenSettingsFile(dir + "second.ini"));
  EXPECT_EQ(Content("first.ini"), "[Tolvana]\r\nA = 1\r\n");
  EXPECT_EQ(ReadSettingsString("A", "none"), "none") << "the group selection belongs to the closed file";
  SelectSettingsGroup("Tolvana");
  EXPECT_EQ(ReadSettingsString("A", "none"), "2");
  // A failed open leaves no file open: the second is closed unchanged.
  EXPECT_FALSE(OpenSettingsFile(dir + "missing.ini"));
  SelectSettingsGroup("Tolvana");
  EXPECT_EQ(ReadSettingsString("A", "none"), "none");
  EXPECT_FALSE(WriteSettingsString("A", "3"));
  EXPECT_EQ(Content("second.ini"), "[Tolvana]\r\nA = 2\r\n");
}

TEST_F(SettingsFileTest, CreatedFileExistsAtOnceAndReadsBeforeClosing) {
  ASSERT_TRUE(CreateSettingsFile(dir + "queue3.ini"));
  EXPECT_TRUE(Exists("queue3.ini"));
  SelectSettingsGroup("Tolvana");
  WriteSettingsLong("Slice", 2);
  EXPECT_EQ(ReadSettingsLong("slice", 0), 2);
}

TEST_F(SettingsFileTest, FileThatCannotBeCreatedReceivesNothing) {
  EXPECT_FALSE(CreateSettingsFile(dir + "no/such/folder/x.ini"));
  SelectSettingsGroup("Tolvana");
  EXPECT_FALSE(WriteSettingsString("A", "1"));
  EXPECT_TRUE(CloseSettingsFile());
  EXPECT_FALSE(Exists("no"));
}

TEST_F(SettingsFileTest, PathsResolveWithoutRegardToCase) {
  Put("tolvana.ini", "[Tolvana]\r\nLanguage = ita\r\n");
  ASSERT_TRUE(OpenIn("Tolvana.INI", "Tolvana"));
  EXPECT_EQ(ReadSettingsString("Language", "eng"), "ita");
  CloseSettingsFile();
  // Saving under another spelling writes the file that is there.
  ASSERT_TRUE(CreateSettingsFile(dir + "TOLVANA.ini"));
  SelectSettingsGroup("Tolvana");
  WriteSettingsString("Language", "eng");
  ASSERT_TRUE(CloseSettingsFile());
  EXPECT_FALSE(Exists("TOLVANA.ini"));
  EXPECT_EQ(Content("tolvana.ini"), "[Tolvana]\r\nLanguage = eng\r\n");
}

TEST_F(SettingsFileTest, ThreadsShareTheCurrentFileSafely) {
  ASSERT_TRUE(CreateSettingsFile(dir + "shared.ini"));
  SelectSettingsGroup("Tolvana");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        const std::string key = "Key " + std::to_string(t) + "." + std::to_string(i % 20);
        WriteSettingsLong(key, i);
        ReadSettingsLong(key, -1);
        ReadSettingsString("Key 0.0", "");
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 20; ++k)
      EXPECT_EQ(ReadSettingsLong("Key " + std::to_string(t) + "." + std::to_string(k), -1), 180 + k);
  ASSERT_TRUE(CloseSettingsFile());
  const std::string written = Content("shared.ini");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 81);
}

}  // namespace
}  // namespace tolvana
