// The translation of the program's x264 options, case by case.
#include "option_rules.h"

#include <gtest/gtest.h>

#include "frameserver/io/io_test_support.h"
#include "library_path.h"

namespace tolvana::x264 {
namespace {

using tolvana::testing::Words;

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

struct Case {
  const char* name;
  const char* in;
  const char* out;
};

class TranslateTest : public ::testing::TestWithParam<Case> {};

TEST_P(TranslateTest, GivesTheNewDialect) {
  const Case& c = GetParam();
  TranslatedCommand t = TranslateArguments(Words(c.in));
  EXPECT_EQ(Joined(t.args), c.out);
  EXPECT_FALSE(t.mp4_arg.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Options, TranslateTest,
    ::testing::Values(
        Case{"progress_dropped", "--bitrate 500 --progress --keyint 250", "--bitrate 500 --keyint 250"},
        Case{"psnr_ssim_dropped", "--no-psnr --ref 3 --no-ssim", "--ref 3"},
        Case{"pre_scenecut_dropped", "--pre-scenecut --scenecut 40", "--scenecut 40"},
        Case{"fpel_cmp_dropped_with_value", "--fpel-cmp 1 --sar 1:1", "--sar 1:1"},
        Case{"fpel_cmp_last", "--qpmin 10 --fpel-cmp", "--qpmin 10"},
        Case{"b_pyramid_gets_normal", "--b-pyramid --no-chroma-me", "--b-pyramid normal --no-chroma-me"},
        Case{"b_pyramid_at_end", "--bframes 3 --b-pyramid", "--bframes 3 --b-pyramid normal"},
        Case{"b_pyramid_value_kept", "--b-pyramid strict", "--b-pyramid strict"},
        Case{"b_pyramid_number_kept", "--b-pyramid 1 --ref 2", "--b-pyramid 1 --ref 2"},
        Case{"me_0", "--me 0", "--me dia"}, Case{"me_1", "--me 1", "--me hex"}, Case{"me_2", "--me 2", "--me umh"},
        Case{"me_3", "--me 3", "--me esa"}, Case{"me_4", "--me 4", "--me tesa"},
        Case{"me_name_kept", "--me dia --subme 1", "--me dia --subme 1"},
        Case{"me_out_of_range_kept", "--me 7", "--me 7"},
        Case{"output_nul", "--output NUL in.avs", "--output /dev/null in.avs"},
        Case{"output_nul_any_case", "--output nul in.avs", "--output /dev/null in.avs"},
        Case{"short_output_nul", "-o Nul: in.avs", "-o /dev/null in.avs"},
        Case{"output_264_kept", "--output /w/movie.264 /w/movie.avs", "--output /w/movie.264 /w/movie.avs"},
        Case{"output_mkv_kept", "-o /w/movie.mkv /w/movie.avs", "-o /w/movie.mkv /w/movie.avs"},
        Case{"accepted_aliases_kept", "--nf --mixed-refs --weightb --filter -1,-1 --thread-input",
             "--nf --mixed-refs --weightb --filter -1,-1 --thread-input"},
        Case{"nul_as_input_name_kept", "--stats NUL", "--stats NUL"},
        Case{"first_pass",
             "--pass 1 --bitrate 500 --stats /w/.stats --ref 1 --progress --keyint 250 --no-psnr --subme 2 "
             "--me dia --no-ssim --b-pyramid --partitions none --threads auto --thread-input --output NUL "
             "/w/movie.avs",
             "--pass 1 --bitrate 500 --stats /w/.stats --ref 1 --keyint 250 --subme 2 --me dia "
             "--b-pyramid normal --partitions none --threads auto --thread-input --output /dev/null "
             "/w/movie.avs"},
        Case{"analysis_run",
             "--threads 0 --bitrate 200 --thread-input --trellis 0 --no-cabac --merange 4 --subme 1 "
             "--no-chroma-me --partitions none --me dia --sar 1:1 --progress --no-psnr --output /w/o.264 /w/p.avs",
             "--threads 0 --bitrate 200 --thread-input --trellis 0 --no-cabac --merange 4 --subme 1 "
             "--no-chroma-me --partitions none --me dia --sar 1:1 --output /w/o.264 /w/p.avs"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TranslateMp4, MarksTheOutputForTheIntermediateFile) {
  for (const char* out : {"/w/movielenght.mp4", "/w/QMtrim.MP4"}) {
    TranslatedCommand t =
        TranslateArguments(Words(std::string("--bitrate 200 --progress --output ") + out + " /w/time.avs"));
    ASSERT_TRUE(t.mp4_arg.has_value()) << out;
    EXPECT_EQ(t.mp4_path, out);
    EXPECT_EQ(t.args.at(*t.mp4_arg), out);
    EXPECT_EQ(t.args.at(*t.mp4_arg - 1), "--output");
    EXPECT_EQ(Joined(t.args), std::string("--bitrate 200 --output ") + out + " /w/time.avs");
  }
}

TEST(LibraryPath, LibFolderBesideBin) {
  EXPECT_EQ(LibraryFolderBeside("/opt/t/dist/bin/x264-shim"), "/opt/t/dist/lib");
  EXPECT_EQ(LibraryFolderBeside(""), "");
}

TEST(LibraryPath, PutInFrontOnce) {
  struct {
    const char* current;
    const char* result;
  } cases[] = {
      {"", "/d/lib"},       {"/usr/local/lib", "/d/lib:/usr/local/lib"}, {"/a:/d/lib", "/a:/d/lib"},
      {"/d/lib", "/d/lib"}, {"/d/lib2:/a", "/d/lib:/d/lib2:/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithEntryInFront(c.current, "/d/lib"), c.result) << c.current;
}

}  // namespace
}  // namespace tolvana::x264
