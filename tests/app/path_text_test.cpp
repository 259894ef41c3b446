// The checks of an output folder's text and the final separator of a folder.
#include "app/state/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvana {
namespace {

// A folder that is already a lone separator counts as finished, and an empty text stays empty: a
// separator added to it would turn "no folder" into the root.
TEST(PathText, AFolderGetsItsFinalSeparatorOnce) {
  EXPECT_EQ(FolderWithSeparator("/media/out"), "/media/out/");
  EXPECT_EQ(FolderWithSeparator("/media/out/"), "/media/out/");
  EXPECT_EQ(FolderWithSeparator("/"), "/");
  EXPECT_EQ(FolderWithSeparator(""), "");
}

TEST(PathText, NamesLongerThanAFileNameCanBe) {
  // The longest name still allowed. One more byte tips the check, whether the name stands between
  // separators or is the whole text.
  const std::string longest(MaxFileNameBytes, 'n');
  EXPECT_FALSE(HoldsTooLongName("/media/" + longest + "/x.mkv"));
  EXPECT_TRUE(HoldsTooLongName("/media/" + longest + "n/x.mkv"));
  EXPECT_TRUE(HoldsTooLongName(longest + "n"));
  EXPECT_FALSE(HoldsTooLongName(""));
}

TEST(PathText, AnOutputFolderMustBeAFullPathOfSafeShortNames) {
  const struct {
    std::string folder;
    const char* problem;  // how the problem starts; "" none
  } cases[] = {
      {"/media/out/", ""},
      {"/", ""},
      {"", "no output folder is set"},
      {"out/", "the output folder is not a full path: out/"},
      {"/media/o\"ut/", "the output folder's name holds a double quote or a control character"},
      {"/media/o\nut/", "the output folder's name holds a double quote or a control character"},
      {"/media/" + std::string(256, 'o') + "/", "the output folder holds a name longer than a file name can be (255"},
  };
  // Only the start of each message is compared, since some go on with further detail. An empty
  // start fits any text, so the second check is what proves that a good folder gives no problem at
  // all, and that a bad one gives some.
  for (const auto& c : cases) {
    const std::string problem = OutputFolderTextProblem(c.folder);
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.folder;
    EXPECT_EQ(problem.empty(), *c.problem == '\0') << c.folder;
  }
}

}  // namespace
}  // namespace tolvana
