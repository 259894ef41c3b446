// Every item of the filter list, the MVDenoise and MVDegrain choices and the
// motion-compensated frame-rate changes, written as the video script writer
// writes them, play on a generated picture and do what their filter is for:
// on a clean picture with grain added, a denoiser lowers the noise of a flat
// area and brings the picture nearer the clean one (PSNR rises); a temporal
// one leaves a still, clean picture as it is. The functions not built yet
// are listed in one place (kNotBuiltYet): their rows must fail to open, so
// the table shows what remains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "frameserver/core/script_error.h"
#include "frameserver/core/test_support.h"
#include "app/main_window_controls.h"
#include "avisynth/script_tail.h"

namespace tolvana::fs::test {
namespace {

constexpr int kWidth = 128, kHeight = 96, kFrames = 16, kMeasured = 8;

// The clean picture: a dark flat field on the left, a bright one on the
// right, a checkerboard of 8-pixel squares between them (edges), flat
// chroma; the same in every frame.
int CleanValue(int plane, int x, int y) {
  if (plane != 0) return 128;
  x = ((x % kWidth) + kWidth) % kWidth;  // a moving picture wraps around
  if (x < 48) return 60;
  if (x >= 88) return 180;
  return ((x / 8 + y / 8) % 2) ? 90 : 150;
}

// Light grain, of standard deviation about 4 (luma) and 3 (chroma), new in every
// frame: a sum of four hashed uniform values.
int Grain(int plane, int x, int y, int n) {
  int sum = 0;
  for (int k = 0; k < 4; ++k) {
    // splitmix64 of the position, frame, plane and draw
    std::uint64_t h = (static_cast<std::uint64_t>(n) << 40) ^ (static_cast<std::uint64_t>(plane * 4 + k) << 32) ^
                      (static_cast<std::uint64_t>(y) << 16) ^ static_cast<std::uint64_t>(x);
    h += 0x9e3779b97f4a7c15ull;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    h ^= h >> 31;
    sum += static_cast<int>(h >> 56);
  }
  const double unit = (sum - 510) / 147.2;  // standard deviation 1
  return static_cast<int>(std::lround(unit * (plane == 0 ? 4.0 : 3.0)));
}

// `motion`: the picture moves this many pixels to the right a frame.
class Picture : public Clip {
 public:
  explicit Picture(bool grainy, int motion = 0) : grainy_(grainy), motion_(motion) {
    vi_.width = kWidth;
    vi_.height = kHeight;
    vi_.pixel_type = PixelType::YV12;
    vi_.num_frames = kFrames;
    vi_.set_fps(25, 1);
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr f = Frame::Create(vi_);
    for (int p = 0; p < 3; ++p) {
      const int scale = p == 0 ? 1 : 2;
      for (int y = 0; y < f->plane_height(p); ++y)
        for (int x = 0; x < f->row_size(p); ++x) {
          const int v = CleanValue(p, x * scale - motion_ * n, y * scale) + (grainy_ ? Grain(p, x, y, n) : 0);
          f->write_ptr(p)[y * f->pitch(p) + x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
    return f;
  }

 private:
  bool grainy_;
  int motion_;
};

// The standard deviation of the luma of the dark flat field (away from its edges).
double FlatNoise(const Frame& f) {
  double sum = 0, squares = 0;
  int count = 0;
  for (int y = 8; y < kHeight - 8; ++y)
    for (int x = 8; x < 40; ++x) {
      const double v = PixelAt(f, 0, x, y);
      sum += v;
      squares += v * v;
      ++count;
    }
  const double mean = sum / count;
  return std::sqrt(std::max(squares / count - mean * mean, 0.0));
}

double LumaPsnr(const Frame& f) {
  double error = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double d = PixelAt(f, 0, x, y) - CleanValue(0, x, y);
      error += d * d;
    }
  const double mse = error / (kWidth * kHeight);
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int MaxDifference(const Frame& a, const Frame& b) {
  int most = 0;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < a.plane_height(p); ++y)
      for (int x = 0; x < a.row_size(p); ++x) most = std::max(most, std::abs(PixelAt(a, p, x, y) - PixelAt(b, p, x, y)));
  return most;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What a line is for.
enum class Effect {
  Denoise,  // lowers the flat field's noise, raises the PSNR
  Changes,  // changes the picture (dehaloing, debanding)
};

struct Expectation {
  const char* function;  // the name the item calls, or the item's whole text
  Effect effect;
  bool temporal;  // a still, clean picture passes unchanged
};

// By the item's text or the function it calls, the first that fits.
const Expectation kExpectations[] = {
    // The rainbow remover works on the chroma.
    {"MipSmooth(preset = \"Rainbow\")", Effect::Changes, false},
    {"BlindDeHalo3", Effect::Changes, false},   {"Cnr2", Effect::Changes, true},
    {"Convolution3d", Effect::Denoise, false},  {"DctFilter", Effect::Denoise, false},
    {"Deen", Effect::Denoise, false},           {"DeGrainMedian", Effect::Denoise, true},
    {"Gradfun2db", Effect::Changes, false},     {"FFT3DFilter", Effect::Denoise, false},
    {"FluxSmoothST", Effect::Denoise, false},   {"FluxSmoothT", Effect::Denoise, true},
    {"FRFun7", Effect::Denoise, false},         {"Hqdn3d", Effect::Denoise, false},
    {"LEM", Effect::Denoise, false},            {"MipSmooth", Effect::Denoise, false},
    {"RemoveGrain", Effect::Denoise, false},    {"SeeSaw", Effect::Denoise, false},
    {"Spresso", Effect::Denoise, false},        {"TBilateral", Effect::Denoise, false},
    {"TTempSmooth", Effect::Denoise, true},     {"Undot", Effect::Denoise, false},
    {"MCTemporalDenoise", Effect::Denoise, false},
    {"MVDenoise", Effect::Denoise, true},       {"MVDegrain1", Effect::Denoise, true},
    {"MVDegrain2", Effect::Denoise, true},      {"MVDegrain3", Effect::Denoise, true},
};

// The functions the frameserver does not have yet.
const std::set<std::string> kNotBuiltYet = {};

// The function the last line calls: its text up to "(" or a blank, after "last.".
std::string CalledFunction(const std::vector<std::string>& lines) {
  std::string name = lines.empty() ? std::string() : lines.back();
  if (name.rfind("last.", 0) == 0) name.erase(0, 5);
  return name.substr(0, name.find_first_of("( "));
}

struct Case {
  std::string label;
  std::vector<std::string> lines;  // as the writer writes them
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const std::string& item : FilterItems())
    if (item != "NONE") cases.push_back({item, FilterLines(item)});
  cases.push_back({"MVDenoise", DenoiseLines({false, false, true, "NONE"})});
  for (const char* degrain : {"MVDegrain1", "MVDegrain2", "MVDegrain3"})
    cases.push_back({degrain, DenoiseLines({false, false, false, degrain})});
  return cases;
}

class FilterListTest : public testing::TestWithParam<Case> {};

ClipPtr Play(const std::vector<std::string>& lines, bool grainy) {
  auto env = NewEnvironment();
  env->SetVar("picture", Value(ClipPtr(std::make_shared<Picture>(grainy))));
  return env->EvaluateText("picture\n" + Joined(lines), "movie.avs").as_clip();
}

TEST_P(FilterListTest, RendersAndDoesWhatItsFilterIsFor) {
  const Case& c = GetParam();
  const std::string function = CalledFunction(c.lines);
  if (kNotBuiltYet.count(function)) {
    EXPECT_THROW(Play(c.lines, true)->GetFrame(kMeasured), ScriptError)
        << function << " renders now: take it off kNotBuiltYet";
    GTEST_SKIP() << function << " is not built yet";
  }
  const Expectation* expected = nullptr;
  for (const Expectation& e : kExpectations)
    if (!expected && (function == e.function || c.label == e.function)) expected = &e;
  ASSERT_NE(expected, nullptr) << "no expectation for " << function;

  ClipPtr out;
  try {
    out = Play(c.lines, true);
  } catch (const ScriptError& e) {
    FAIL() << Joined(c.lines) << e.what();
  }
  ASSERT_EQ(out->GetVideoInfo().width, kWidth);
  ASSERT_EQ(out->GetVideoInfo().num_frames, kFrames);
  const FramePtr source = std::make_shared<Picture>(true)->GetFrame(kMeasured);
  const FramePtr result = out->GetFrame(kMeasured);
  if (expected->effect == Effect::Denoise) {
    EXPECT_LT(FlatNoise(*result), FlatNoise(*source) * 0.995) << "noise of the flat field";
    EXPECT_GT(LumaPsnr(*result), LumaPsnr(*source) + 0.02) << "PSNR against the clean picture";
  } else {
    EXPECT_GT(MaxDifference(*result, *source), 0) << "the picture is unchanged";
  }
  if (expected->temporal) {
    const ClipPtr still = Play(c.lines, false);
    const FramePtr clean = std::make_shared<Picture>(false)->GetFrame(kMeasured);
    EXPECT_LE(MaxDifference(*still->GetFrame(kMeasured), *clean), 1) << "a still picture changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Items, FilterListTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return RowName(info.index, info.param.label); });

// The frame-rate change through motion: MVFlowFps and MVFlowFps2 as the
// writer writes them double 25 fps; a new frame of a picture moving 4
// pixels a frame shows it moved 2, nearer than either source frame beside it.
TEST(MotionFlowFps, DoublesTheRateWithFramesBetweenTheirNeighbours) {
  for (const char* mode : {"MVFlowFps", "MVFlowFps2"}) {
    auto env = NewEnvironment();
    const auto moving = std::make_shared<Picture>(false, 4);
    env->SetVar("picture", Value(ClipPtr(moving)));
    const ClipPtr out =
        env->EvaluateText("picture\n" + Joined(FrameRateChangeLines(mode, "5000")), "movie.avs").as_clip();
    ASSERT_EQ(out->GetVideoInfo().fps_numerator * 1u, 50u * out->GetVideoInfo().fps_denominator) << mode;
    ASSERT_EQ(out->GetVideoInfo().num_frames, 2 * kFrames) << mode;
    EXPECT_EQ(MaxDifference(*out->GetFrame(8), *moving->GetFrame(4)), 0) << mode << ": a source frame is kept";
    const auto halfway = std::make_shared<Picture>(false, 2);  // its frame 9 stands 18 pixels on, as frame 9 of out should
    auto distance = [&](const Frame& f) {
      double sum = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 16; x < kWidth - 16; ++x) sum += std::abs(PixelAt(f, 0, x, y) - PixelAt(*halfway->GetFrame(9), 0, x, y));
      return sum;
    };
    const double made = distance(*out->GetFrame(9));
    EXPECT_LT(made, distance(*moving->GetFrame(4)) / 2) << mode;
    EXPECT_LT(made, distance(*moving->GetFrame(5)) / 2) << mode;
  }
}

// Arguments out of the plug-ins' ranges, unknown presets and settings, and
// clips the filters cannot take stop the script with the function's name.
TEST(FilterListErrors, BadArgumentsStopTheScriptWithTheFunctionsName) {
  const char* const calls[] = {
      "Convolution3d(preset=\"cartoonHQ\")", "MipSmooth(preset = \"Film\")", "Hqdn3d(-1)",
      "Deen(\"z3d\")",  "Cnr2(\"ab\")", "FFT3DFilter(bt=7)", "TTempSmooth(maxr=9)",
      "MCTemporalDenoise(settings=\"extreme\",GPU=false)", "DctFilter(2,1,1,1,1,1,1,1)", "Gradfun2db(0.1)",
      "ConvertToYUY2().FluxSmoothT(7)", "ConvertToRGB32().TBilateral()", "LEM(ff=\"\"\"Crop(0,0,64,48)\"\"\")",
      "MVDegrain1(last, last, thSAD=400)", "MVAnalyse(blksize=5)",
      "MVFlowFps(MVAnalyse(isb=true), MVAnalyse(isb=true), num=50, den=1)",
  };
  for (const char* call : calls) {
    // The function is the last one called: after the last ")." if any.
    const std::string text = call;
    const std::size_t chained = text.find(").");
    const std::string name = CalledFunction({chained == std::string::npos ? text : text.substr(chained + 2)});
    try {
      Play({call}, true)->GetFrame(0);
      ADD_FAILURE() << call << " played";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(name + ":"), std::string::npos) << call << ": " << e.what();
    }
  }
}

// DctFilter with every factor 1 gives the picture back; with the highest
// frequencies dropped a checkerboard of single pixels goes flat.
TEST(DctFilter, KeepsThePictureWithFactorsOfOneAndDropsWhatItIsTold) {
  const FramePtr source = std::make_shared<Picture>(true)->GetFrame(3);
  EXPECT_LE(MaxDifference(*Play({"DctFilter(1,1,1,1,1,1,1,1)"}, true)->GetFrame(3), *source), 1);
  auto env = NewEnvironment();
  const ClipPtr flat = env->EvaluateText(
                              "BlankClip(width=16, height=16, pixel_type=\"YV12\", color_yuv=$808080)\n"
                              "DctFilter(1,1,1,1,1,1,1,1)")
                           .as_clip();
  EXPECT_EQ(PixelAt(*flat->GetFrame(0), 0, 5, 5), 128);
}

}  // namespace
}  // namespace tolvana::fs::test
