// Dropped-file lists, requester filters, default files, tooltip wrapping,
// caption sizes and the label texts handed to FLTK.
#include <FL/filename.H>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/gui.h"
#include "platform/gui/fltk_internal.h"
#include "platform/gui/gui_internal.h"

namespace tolvana::gui {
namespace {

struct DropCase {
  const char* what;
  std::string uriList;
  std::string paths;
};

class DroppedFiles : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedFiles, Decode) { EXPECT_EQ(DecodeDroppedFiles(GetParam().uriList), GetParam().paths); }

INSTANTIATE_TEST_SUITE_P(
    Table, DroppedFiles,
    ::testing::Values(DropCase{"two_uris_crlf", "file:///home/u/a%20b.avi\r\nfile:///x/y.mkv\r\n",
                               "/home/u/a b.avi\n/x/y.mkv"},
                      DropCase{"host_part_is_skipped", "file://localhost/tmp/%41%2f", "/tmp/A/"},
                      DropCase{"lf_only", "file:///a\nfile:///b", "/a\n/b"},
                      DropCase{"plain_paths_stay", "/movies/clip.mkv\n", "/movies/clip.mkv"},
                      DropCase{"comments_and_blank_lines", "# from a file manager\n\nfile:///a\n", "/a"},
                      DropCase{"bad_escapes_stay", "file:///a%zz%4", "/a%zz%4"},
                      DropCase{"percent_sign_itself", "file:///50%25.avi", "/50%.avi"},
                      DropCase{"long_path", std::string("file:///").append(200, 'x').append(".vob"),
                               std::string("/").append(200, 'x').append(".vob")},
                      DropCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

struct LabelCase {
  const char* what;
  std::string text;
  std::string label;
};

class Labels : public ::testing::TestWithParam<LabelCase> {};

// A message box's text reaches FLTK as lines, never as a visible "^M".
TEST_P(Labels, ShowLinesAsLinesAndMarkupAsText) {
  EXPECT_EQ(detail::fltk::LabelText(GetParam().text), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Labels,
    ::testing::Values(LabelCase{"crlf_lines", "Field order: TFF\r\nInterlaced: 12 %\r\n", "Field order: TFF\nInterlaced: 12 %\n"},
                      LabelCase{"lone_cr", "one\rtwo", "one\ntwo"},
                      LabelCase{"lf_stays", "one\ntwo", "one\ntwo"},
                      LabelCase{"blank_line_between", "a\r\n\r\nb", "a\n\nb"},
                      LabelCase{"markup_doubled", "Tom & Jerry @ 25", "Tom && Jerry @@ 25"},
                      LabelCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

// A caption measured at half its size in pixels a character ("Frame:" is
// 36 pixels at 12): shrunk until it fits, never below the smallest size.
TEST(Captions, ShrinkUntilTheyFitTheirControl) {
  const auto frameLabel = [](int size) { return 6 * size / 2; };
  EXPECT_EQ(detail::FittingCaptionSize(40, 12, frameLabel), 12) << "fits as it is";
  EXPECT_EQ(detail::FittingCaptionSize(33, 12, frameLabel), 11);
  EXPECT_EQ(detail::FittingCaptionSize(30, 12, frameLabel), 10);
  EXPECT_EQ(detail::FittingCaptionSize(5, 12, frameLabel), detail::SmallestCaptionSize) << "no smaller than that";
  EXPECT_EQ(detail::FittingCaptionSize(5, 7, frameLabel), 7) << "a size below it stays";
}

TEST(Filters, PairsOfDescriptionAndPatterns) {
  const auto pairs = detail::ParseFilter("Audio, (*.ac3,*.wav)|*.ac3;*.wav|All, (*.*)|*.*");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, "Audio, (*.ac3,*.wav)");
  EXPECT_EQ(pairs[0].second, "*.ac3;*.wav");
  EXPECT_EQ(pairs[1].second, "*.*");
  EXPECT_EQ(detail::ParseFilter("Ini (*.ini)|*.ini").size(), 1u);
  EXPECT_TRUE(detail::ParseFilter("").empty());
  const auto odd = detail::ParseFilter("only a description");
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].second, "*.*");
}

struct PatternCase {
  const char* patterns;
  const char* name;
  bool matches;
};

class ChooserPatterns : public ::testing::TestWithParam<PatternCase> {};

// The pattern handed to FLTK's chooser matches as Windows does: without case.
TEST_P(ChooserPatterns, MatchLikeWindows) {
  const std::string pattern = detail::ChooserPattern(GetParam().patterns);
  EXPECT_EQ(fl_filename_match(GetParam().name, pattern.c_str()) != 0, GetParam().matches) << pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserPatterns,
    ::testing::Values(PatternCase{"*.ini", "Sample.ini", true}, PatternCase{"*.ini", "SAMPLE.INI", true},
                      PatternCase{"*.ini", "sample.ini.bak", false},
                      PatternCase{"*.Vob;*.Mpeg;*.DVR-MS", "vts_01_1.VOB", true},
                      PatternCase{"*.Vob;*.Mpeg;*.DVR-MS", "show.dvr-ms", true},
                      PatternCase{"*.Vob;*.Mpeg;*.DVR-MS", "movie.mpg", false},
                      PatternCase{"*.srt;*.ssa;*.ass;*.idx", "Subs.ASS", true}, PatternCase{"*.*", "README", true},
                      PatternCase{"*.txt; *.*", "noext", true}, PatternCase{"movie?.avs", "MOVIE1.AVS", true},
                      PatternCase{"a[1].txt", "a[1].txt", true}, PatternCase{"a[1].txt", "a1.txt", false}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(DefaultFiles, FolderAndName) {
  std::string folder, name;
  detail::SplitDefaultFile("/opt/tolvana/Sample.ini", folder, name);
  EXPECT_EQ(folder, "/opt/tolvana/");
  EXPECT_EQ(name, "Sample.ini");
  detail::SplitDefaultFile("/movies/*", folder, name);
  EXPECT_EQ(folder, "/movies/");
  EXPECT_EQ(name, "");
  const std::string dir = ::testing::TempDir();
  const std::string bare = dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
  detail::SplitDefaultFile(bare, folder, name);
  EXPECT_EQ(folder, bare + "/");
  EXPECT_EQ(name, "");
  detail::SplitDefaultFile("chapters.txt", folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "chapters.txt");
  detail::SplitDefaultFile("", folder, name);
  EXPECT_EQ(folder + name, "");
}

int SixPixelsEach(const std::string& s) { return static_cast<int>(s.size()) * 6; }

TEST(ToolTips, WrapAt180PixelsAndBreakAtNewlines) {
  // 180 pixels hold 30 characters of 6 pixels.
  const std::string text = "Best Quality mode. The size could not be predicted. Choose you quantitizer";
  const std::string wrapped = detail::WrapToolTip(text, 180, SixPixelsEach);
  std::size_t start = 0;
  int lines = 0;
  while (start <= wrapped.size()) {
    std::size_t end = wrapped.find('\n', start);
    if (end == std::string::npos) end = wrapped.size();
    EXPECT_LE(SixPixelsEach(wrapped.substr(start, end - start)), 180);
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 3);
  std::string joined = wrapped;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_EQ(joined, text) << "no word lost";

  EXPECT_EQ(detail::WrapToolTip("first\nsecond", 180, SixPixelsEach), "first\nsecond");
  EXPECT_EQ(detail::WrapToolTip("a\n\nb", 180, SixPixelsEach), "a\n\nb");
  const std::string word(40, 'w');
  EXPECT_EQ(detail::WrapToolTip("x " + word + " y", 180, SixPixelsEach), "x\n" + word + "\ny");
  EXPECT_EQ(detail::WrapToolTip("", 180, SixPixelsEach), "");
}

}  // namespace
}  // namespace tolvana::gui
