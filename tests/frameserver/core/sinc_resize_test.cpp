// SincResize's pixels on the generated pattern, by golden checksums: sizes
// up and down, odd sizes, source windows within and beyond the picture and
// every pixel format, so that a faster resampler must give the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tolvana::fs::test {
namespace {

struct Golden {
  const char* type;
  int width, height;  // of the pattern
  const char* call;
  int frame;
  const char* checksum;
};

const Golden kGolden[] = {
    {"YV12", 40, 24, "SincResize(100, 60)", 3, "cf04d58929091b54"},
    {"YV12", 40, 24, "SincResize(64, 48, taps=10)", 4, "e128e809554a396"},
    {"YV12", 40, 24, "SincResize(20, 12, taps=10)", 5, "f3280ab75c9f527a"},
    {"YV12", 40, 24, "SincResize(8, 4, taps=20)", 6, "417e38b49b102e3d"},
    {"YV12", 40, 24, "SincResize(40, 24)", 7, "3041715aa1caf693"},
    {"YV12", 40, 24, "SincResize(40, 60, taps=3)", 8, "3ec58b9c1e7c40e0"},
    {"YV12", 40, 24, "SincResize(98, 24, taps=6)", 9, "73e3b42c613eff2"},
    {"YV12", 40, 24, "SincResize(56, 30, 2.5, 3, -4, 14, taps=8)", 10, "422cf91db26d4f50"},
    {"YV12", 40, 24, "SincResize(34, 20, -3.25, 1.5, 50, 30, taps=5)", 11, "34d329075f567c93"},
    {"YV12", 720, 576, "SincResize(1024, 768, taps=10)", 12, "7f46e370ba29ff20"},
    {"YV12", 720, 576, "SincResize(352, 288, 8, 0, -8, 0, taps=4)", 13, "17151062e6af9975"},
    {"YUY2", 40, 24, "SincResize(100, 60)", 14, "8581f09d60765d6b"},
    {"YUY2", 40, 24, "SincResize(22, 14, 1, 1, -3, -2, taps=10)", 15, "46706bef3b357fce"},
    {"RGB32", 40, 24, "SincResize(37, 61, taps=7)", 16, "84465adf21d9afe2"},
    {"RGB32", 40, 24, "SincResize(90, 16, 0.5, 2, 30, 20)", 17, "8349411956b7f545"},
    {"RGB24", 40, 24, "SincResize(53, 11, taps=2)", 18, "3123724e415bbfec"},
    {"Y8", 40, 24, "SincResize(77, 45, taps=1)", 19, "c772601fe81017ec"},
    {"Y8", 40, 24, "SincResize(13, 7, taps=20)", 20, "c3e4ce49db8507b1"},
    {"YV24", 40, 24, "SincResize(41, 25, taps=9)", 21, "43280576ff8f0660"},
    {"YV16", 40, 24, "SincResize(62, 18)", 22, "c6b1efd3e287edf5"},
    {"YV411", 40, 24, "SincResize(84, 30, taps=10)", 23, "81700cf01db580d8"},
    {"YV411", 40, 24, "SincResize(20, 24)", 24, "acf69ce248be692c"},
};

class SincResizeGoldenTest : public ::testing::TestWithParam<Golden> {};

TEST_P(SincResizeGoldenTest, MatchesItsChecksum) {
  const Golden& g = GetParam();
  auto env = NewEnvironment();
  const std::string script = "TestPattern(" + std::to_string(g.width) + "," + std::to_string(g.height) + ",\"" +
                             g.type + "\",30)." + g.call;
  ClipPtr c = env->EvaluateText(script, "sinc.avs").as_clip();
  EXPECT_EQ(Hex(Checksum(*c->GetFrame(g.frame))), g.checksum) << script;
}

INSTANTIATE_TEST_SUITE_P(Calls, SincResizeGoldenTest, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& i) {
                           return RowName(i.index, std::string(i.param.type) + i.param.call);
                         });

}  // namespace
}  // namespace tolvana::fs::test
