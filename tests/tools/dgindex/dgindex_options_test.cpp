// The indexer's command line as the program writes it, and what it refuses.
#include "tools/dgindex/dgindex_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvana::dgindex {
namespace {

// Runs ParseOptions on argument lists without touching any file. The first test compares each
// field with a complete expected Options, the second the exact text of each refusal. As the
// expected values are written out in full, a switch left out of a line is checked too, through its
// default: the line with brackets in its path has neither -OM nor -YR and expects 0 and 2.
TEST(DgindexOptions, TakeTheProgramsLines) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    Options want;
  } cases[] = {
      {"the analysis preview",
       {"-FO=0", "-OM=0", "-OF=[/cache/a/movie]", "-AIF=[/src/movie.mpg]", "-preview", "-exit"},
       {0, {}, {}, std::nullopt, 2, "/src/movie.mpg", "/cache/a/movie", true}},
      {"a program stream's tracks",
       {"-FO=0", "-OM=1", "-TN=80,c0", "-YR=2", "-AIF=[/src/VTS_01_1.VOB]", "-OF=[/out/temp/movie]", "-exit",
        "-minimize"},
       {1, {0x80, 0xc0}, {}, std::nullopt, 2, "/src/VTS_01_1.VOB", "/out/temp/movie", false}},
      {"a transport stream's PIDs",
       {"-FO=0", "-OM=1", "-AP=110,111", "-VP=1011", "-YR=2", "-AIF=[/src/rec.ts]", "-OF=[/w/movie]"},
       {1, {}, {0x110, 0x111}, 0x1011, 2, "/src/rec.ts", "/w/movie", false}},
      {"paths split at their blanks, as a parameter text is split",
       {"-FO=0", "-OM=2", "-YR=1", "-AIF=[/my", "films/a", "b.m2v]", "-OF=[/out", "dir/temp/movie]"},
       {2, {}, {}, std::nullopt, 1, "/my films/a b.m2v", "/out dir/temp/movie", false}},
      {"a path holding brackets", {"-AIF=[/a]b/[c].mpg]", "-OF=[/w/movie]"},
       {0, {}, {}, std::nullopt, 2, "/a]b/[c].mpg", "/w/movie", false}},
      {"switches in any case", {"-fo=0", "-om=2", "-aif=[/s.mpg]", "-of=[/w/m]", "-PREVIEW"},
       {2, {}, {}, std::nullopt, 2, "/s.mpg", "/w/m", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Options for each case keeps values of the case before from passing as defaults.
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(c.args, o, error)) << error;
    EXPECT_EQ(o.outputMethod, c.want.outputMethod);
    // Track numbers are hexadecimal without a prefix: -TN=80,c0 gives 0x80 and 0xc0.
    EXPECT_EQ(o.tracks, c.want.tracks);
    EXPECT_EQ(o.audioPids, c.want.audioPids);
    EXPECT_EQ(o.videoPid, c.want.videoPid);
    EXPECT_EQ(o.yuvRgbScale, c.want.yuvRgbScale);
    // A path split at blanks is joined again with one blank between the pieces, up to the closing
    // bracket: "/my", "films/a", "b.m2v]" gives "/my films/a b.m2v".
    EXPECT_EQ(o.input, c.want.input);
    EXPECT_EQ(o.outputBase, c.want.outputBase);
    EXPECT_EQ(o.preview, c.want.preview);
  }
}

// The limits show in the values: -VP=2000 is one past 0x1fff, the highest PID of 13 bits, and
// -AP=110, ends in an empty number.
TEST(DgindexOptions, RefuseWhatTheyCannotDo) {
  const std::vector<std::string> in = {"-AIF=[/s.mpg]", "-OF=[/w/m]"};
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"-FO=1"}, "only -FO=0 (the pulldown flags honoured) is available"},
      {{"-OM=3"}, "-OM takes 0, 1 or 2: -OM=3"},
      {{"-TN=8x"}, "-TN takes a list of hex numbers: -TN=8x"},
      {{"-AP=110,"}, "-AP takes a list of hex numbers: -AP=110,"},
      {{"-VP=2000"}, "-VP takes a hex PID: -VP=2000"},
      {{"-YR=3"}, "-YR takes 1 or 2: -YR=3"},
      {{"-IA=4"}, "unknown switch: -IA=4"},
      {{"-AIF=[/open"}, "-AIF=[ has no closing \"]\""},
  };
  for (const auto& c : cases) {
    // A valid input and output come first, so the refusal can only come from the switch added
    // behind them.
    std::vector<std::string> args = in;
    args.insert(args.end(), c.args.begin(), c.args.end());
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(args, o, error)) << c.args.front();
    EXPECT_EQ(error, c.error);
  }
  Options o;
  std::string error;
  EXPECT_FALSE(ParseOptions({"-OF=[/w/m]"}, o, error));
  EXPECT_EQ(error, "no input: -AIF=[file] is missing");
  // The same Options is used again: the output named in the call before must not count for this
  // one.
  EXPECT_FALSE(ParseOptions({"-AIF=[/s.mpg]"}, o, error));
  EXPECT_EQ(error, "no output: -OF=[base] is missing");
}

}  // namespace
}  // namespace tolvana::dgindex
