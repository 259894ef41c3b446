// The command lines the program hands exe/encoder/MediaInfo.exe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_media.h"
#include "platform/files/temp_folder.h"

namespace tolvana {
namespace {

// A report line: the name padded to 33 columns, ": ", the value, LF.
std::string Line(const std::string& name, const std::string& value) {
  return name + std::string(33 - name.size(), ' ') + ": " + value + "\n";
}

class MediaInfoCommandLine : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::string error;
    ASSERT_TRUE(testing::MakeMedia({"clip.mov", "25", "16:9", 0, {"-c:v", "mpeg4"}, 5}, dir, error)) << error;
  }
  testing::RunResult Shim(std::vector<std::string> args) const {
    args.insert(args.begin(), testing::DistPath("exe/encoder/MediaInfo.exe"));
    return testing::Run(args, dir);
  }
};

TEST_F(MediaInfoCommandLine, FullReportByEveryOptionSpelling) {
  struct Case {
    std::vector<std::string> options;
    bool full;
  };
  const Case cases[] = {
      {{}, false}, {{"-f"}, true}, {{"-full"}, true}, {{"--full"}, true}, {{"--Full"}, true}, {{"-FULL"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(dir + "clip.mov");
    testing::RunResult run = Shim(args);
    std::string label = c.options.empty() ? "bare path" : c.options[0];
    ASSERT_EQ(run.code, 0) << label << ": " << run.err;
    EXPECT_EQ(run.out.find(Line("Display Aspect ratio", "16/9")) != std::string::npos, c.full) << label;
    EXPECT_EQ(run.out.find(Line("Display aspect ratio", "16/9")) != std::string::npos, !c.full) << label;
    EXPECT_EQ(run.out.find(Line("Width", "320")) != std::string::npos, c.full) << label;
    EXPECT_NE(run.out.find(Line("Width", "320 pixels")), std::string::npos) << label;
  }
}

TEST_F(MediaInfoCommandLine, RelativePathFromTheWorkingFolder) {
  testing::RunResult run = Shim({"-full", "clip.mov"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.rfind("General\n", 0), 0u) << run.out;
}

TEST_F(MediaInfoCommandLine, SeveralFilesGiveOneReportEach) {
  testing::RunResult run = Shim({dir + "clip.mov", "clip.mov"});
  ASSERT_EQ(run.code, 0) << run.err;
  size_t first = run.out.find("General\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(run.out.find("\n\nGeneral\n", first), std::string::npos) << run.out;
}

TEST_F(MediaInfoCommandLine, RefusedCommandLinesSayWhyOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no file given"},
      {{"-full"}, "no file given"},
      {{"--Inform=Video;%Width%", "clip.mov"}, "unknown option --Inform=Video;%Width%"},
      {{"-full", "missing.avi"}, "cannot open missing.avi"},
      {{dir}, "cannot open " + dir},
  };
  for (const Case& c : cases) {
    testing::RunResult run = Shim(c.args);
    EXPECT_NE(run.code, 0) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tolvana
