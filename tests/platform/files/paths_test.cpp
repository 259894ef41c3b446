// Paths that resolve without regard to case, and Windows patterns.
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/files/temp_folder.h"

namespace tolvana {
namespace {

class ResolvePathTest : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeFolder("Exe/Encoder");
    MakeFolder("profiles/XviD-profiles");
    Put("Exe/Encoder/x264.exe", "x");
    Put("profiles/XviD-profiles/Default.xml", "x");
  }
};

TEST_F(ResolvePathTest, FindsTheSpellingOnDisk) {
  struct Case {
    std::string asked, expected;
  };
  const Case cases[] = {
      {"Exe/Encoder/x264.exe", "Exe/Encoder/x264.exe"},  // exact spelling
      {"exe/encoder/X264.EXE", "Exe/Encoder/x264.exe"},  // every component differs
      {"profiles/xvid-profiles/default.xml", "profiles/XviD-profiles/Default.xml"},
      {"exe/encoder/new.txt", "Exe/Encoder/new.txt"},              // last component missing
      {"exe/missing/Sub/File.TXT", "Exe/missing/Sub/File.TXT"},    // missing in the middle
      {"exe/encoder/", "Exe/Encoder/"},                            // trailing slash kept
      {"EXE//ENCODER/x264.exe", "Exe//Encoder/x264.exe"},          // doubled slash kept
      {"exe/encoder/x264.exe/more", "Exe/Encoder/x264.exe/more"},  // below a file
      {"Nothing/At/ALL.txt", "Nothing/At/ALL.txt"},                // nothing of it exists
      {"exe/./ENCODER/../encoder/x264.exe", "Exe/./Encoder/../Encoder/x264.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(dir + c.asked), dir + c.expected) << c.asked;
  EXPECT_EQ(ResolvePath("/no-such-folder-at-all/Movie.AVS"), "/no-such-folder-at-all/Movie.AVS");
}

TEST_F(ResolvePathTest, EmptyStaysEmpty) { EXPECT_EQ(ResolvePath(""), ""); }

TEST_F(ResolvePathTest, RelativePathsResolveFromTheCurrentFolder) {
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  EXPECT_EQ(ResolvePath("EXE/encoder/x264.EXE"), "Exe/Encoder/x264.exe");
  EXPECT_EQ(ResolvePath("./exe/ENCODER"), "./Exe/Encoder");
  EXPECT_EQ(ResolvePath("nothing.ini"), "nothing.ini");
  ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(ResolvePathTest, OfSeveralSpellingsTheFirstInByteOrderWins) {
  Put("Exe/a.txt", "lower");
  Put("Exe/A.TXT", "upper");
  EXPECT_EQ(ResolvePath(dir + "exe/a.Txt"), dir + "Exe/A.TXT");
  EXPECT_EQ(ResolvePath(dir + "exe/a.txt"), dir + "Exe/a.txt");  // exact spelling first
}

TEST(MatchesPatternTest, WindowsPatterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"movie.avs", "*.*", true},
      {"README", "*.*", true},  // "*.*" matches names without a dot
      {".hidden", "*.*", true},
      {"", "*", true},
      {"Filter.AVSI", "*.avsi", true},  // case ignored
      {"filter.avsi.bak", "*.avsi", false},
      {"filter.avs", "*.avsi", false},
      {"queue12.ini", "queue*.ini", true},
      {"Queue3.INI", "queue*.ini", true},
      {"myqueue3.ini", "queue*.ini", false},
      {"movie", "movie*.*", true},
      {"movie.264", "movie*.*", true},
      {"audio1.ac3", "audio*.*", true},
      {"xaudio1.ac3", "audio*.*", false},
      {"abc.txt", "a?c.txt", true},
      {"ac.txt", "a?c.txt", false},
      {"abbc.txt", "a?c.txt", false},
      {"a.b.c", "*.c", true},
      {"tolvana.ita", "tolvana.*", true},
      {"tolvana", "tolvana.*", true},
      {"x.lvl", "*.LVL", true},
      {"aXbXc", "*X*X*", true},
      {"aXb", "*X*X*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

}  // namespace
}  // namespace tolvana
