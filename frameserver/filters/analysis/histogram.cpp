// Histogram and its modes, each a panel 256 samples wide beside the
// picture (Luma changes the picture itself):
// - Classic: row y of the panel shows the luma histogram of the picture's
//   row y: column v is the brighter the more samples of that row have luma
//   v (16 plus 4 * 219 * count / width, at most 235); the columns of values
//   outside 16 to 235 are tinted brown.
// - Levels: the histograms of the whole frame's Y, U and V, one graph of 64
//   rows each, 16 rows apart, bars from the bottom up to the share of the
//   fullest value; values outside 16 to 235 (U, V: 16 to 240) on a lighter
//   ground, the middle (128) dotted.
// - Color: a vectorscope: the sample (U, V) of the panel's top 256 rows is
//   the brighter the more pixels have that chroma (on a logarithmic scale,
//   the most frequent white); chroma outside 16 to 240 on a lighter ground.
// - Color2: each chroma of the frame drawn at (U, V) in its own colour, in
//   a circle of the largest valid saturation with a mark every 15 degrees.
// - Luma: the luma times 16, folded back at every 256 (a triangle wave),
//   without colour: small luma steps become visible.
// The panel keeps the clip's height, or grows the frame to the height it
// needs (the rows below the picture black). The sound modes (Stereo,
// StereoOverlay, StereoY8, AudioLevels) draw the clip's audio, which the
// frameserver's filters do not picture: they stop the script naming the
// mode. Planar YUV only. Each frame depends on its own source frame alone:
// several frames may be made at once.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "frameserver/core/limits.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

constexpr int kPanel = 256;

// The frame with the picture on the left and a black panel on the right
// (and below, where the panel is higher than the picture).
class PanelHistogram : public Filter {
 public:
  PanelHistogram(ClipPtr child, int panel_height) : Filter(std::move(child)) {
    vi_.width += kPanel;
    vi_.height = std::max(vi_.height, panel_height);
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr s = child_->GetFrame(n);
    FramePtr d = Frame::Create(vi_);
    for (int p = 0; p < d->plane_count(); ++p) {
      const std::uint8_t black = p ? 128 : 16;
      for (int y = 0; y < d->plane_height(p); ++y) {
        std::uint8_t* out = d->write_ptr(p) + y * d->pitch(p);
        const int picture = y < s->plane_height(p) ? s->row_size(p) : 0;
        std::memcpy(out, s->read_ptr(p) + std::min(y, s->plane_height(p) - 1) * s->pitch(p), picture);
        std::memset(out + picture, black, d->row_size(p) - picture);
      }
    }
    DrawPanel(*s, *d, s->row_size(PlaneY));
    return d;
  }

  virtual void DrawPanel(const Frame& s, Frame& d, int left) = 0;

  static void PutLuma(Frame& d, int x, int y, int v) {
    d.write_ptr(PlaneY)[y * d.pitch(PlaneY) + x] = static_cast<std::uint8_t>(v);
  }
  // The chroma sample that covers luma position (x, y).
  void PutChroma(Frame& d, int x, int y, int u, int v) const {
    if (d.plane_count() < 3) return;
    const int cx = x >> vi_.chroma_shift_x(), cy = y >> vi_.chroma_shift_y();
    d.write_ptr(PlaneU)[cy * d.pitch(PlaneU) + cx] = static_cast<std::uint8_t>(u);
    d.write_ptr(PlaneV)[cy * d.pitch(PlaneV) + cx] = static_cast<std::uint8_t>(v);
  }
};

class ClassicHistogram : public PanelHistogram {
 public:
  explicit ClassicHistogram(ClipPtr child) : PanelHistogram(std::move(child), 0) {}

 protected:
  void DrawPanel(const Frame& s, Frame& d, int width) override {
    std::vector<int> counts(256);
    for (int y = 0; y < s.height(); ++y) {
      const std::uint8_t* row = s.read_ptr(PlaneY) + y * s.pitch(PlaneY);
      std::fill(counts.begin(), counts.end(), 0);
      for (int x = 0; x < width; ++x) ++counts[row[x]];
      for (int v = 0; v < 256; ++v) PutLuma(d, width + v, y, std::min(235, 16 + 4 * 219 * counts[v] / width));
    }
    for (int p = 1; p < d.plane_count(); ++p) {
      const int sx = vi_.chroma_shift_x(), cw = s.row_size(p);
      for (int y = 0; y < s.plane_height(p); ++y) {
        std::uint8_t* out = d.write_ptr(p) + y * d.pitch(p);
        for (int c = 0; c < (kPanel >> sx); ++c) {
          const int v = c << sx;
          out[cw + c] = v < 16 || v > 235 ? (p == PlaneU ? 96 : 160) : 128;
        }
      }
    }
  }
};

// How many samples of the plane have each value. Four tables, one for
// each sample of a run of four, so that a run of like samples does not
// wait on one counter. A frame holds fewer than 2^32 samples.
static_assert(kMaxFrameBytes < (std::int64_t{1} << 32));
std::vector<long long> PlaneCounts(const Frame& s, int plane) {
  std::uint32_t counts[4][256] = {};
  const int width = s.row_size(plane);
  for (int y = 0; y < s.plane_height(plane); ++y) {
    const std::uint8_t* row = s.read_ptr(plane) + y * s.pitch(plane);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      ++counts[0][row[x]];
      ++counts[1][row[x + 1]];
      ++counts[2][row[x + 2]];
      ++counts[3][row[x + 3]];
    }
    for (; x < width; ++x) ++counts[0][row[x]];
  }
  std::vector<long long> total(256);
  for (int v = 0; v < 256; ++v) total[v] = std::int64_t{counts[0][v]} + counts[1][v] + counts[2][v] + counts[3][v];
  return total;
}

// Levels: three graphs of 64 rows, 16 rows apart.
constexpr int kGraph = 64, kGap = 16;

class LevelsHistogram : public PanelHistogram {
 public:
  explicit LevelsHistogram(ClipPtr child) : PanelHistogram(std::move(child), 3 * kGraph + 2 * kGap) {}

 protected:
  void DrawPanel(const Frame& s, Frame& d, int left) override {
    for (int p = 0; p < s.plane_count(); ++p) {
      std::vector<long long> counts = PlaneCounts(s, p);
      const long long most = std::max<long long>(1, *std::max_element(counts.begin(), counts.end()));
      const int top = p * (kGraph + kGap), high = p ? 240 : 235;
      for (int v = 0; v < 256; ++v) {
        const bool valid = v >= 16 && v <= high;
        const int bar = static_cast<int>((counts[v] * kGraph + most - 1) / most);
        for (int r = 0; r < kGraph; ++r) {
          const bool filled = r >= kGraph - bar;
          int luma = filled ? (valid ? 235 : 180) : (valid ? 16 : 48);
          if (!filled && v == 128 && r % 2 == 0) luma = 128;
          PutLuma(d, left + v, top + r, luma);
          // The U and V bars in the colour of their value.
          if (filled && p == PlaneU) PutChroma(d, left + v, top + r, v, 128);
          if (filled && p == PlaneV) PutChroma(d, left + v, top + r, 128, v);
        }
      }
    }
  }
};

class ColorHistogram : public PanelHistogram {
 public:
  ColorHistogram(ClipPtr child, bool own_colours) : PanelHistogram(std::move(child), kPanel), own_colours_(own_colours) {}

 protected:
  void DrawPanel(const Frame& s, Frame& d, int left) override {
    std::vector<std::uint32_t> counts(256 * 256);
    for (int y = 0; y < s.plane_height(PlaneU); ++y) {
      const std::uint8_t* u = s.read_ptr(PlaneU) + y * s.pitch(PlaneU);
      const std::uint8_t* v = s.read_ptr(PlaneV) + y * s.pitch(PlaneV);
      for (int x = 0; x < s.row_size(PlaneU); ++x) ++counts[v[x] * 256 + u[x]];
    }
    if (own_colours_) {
      DrawCircle(d, left);
      for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u)
          if (counts[v * 256 + u]) {
            PutLuma(d, left + u, v, 180);
            PutChroma(d, left + u, v, u, v);
          }
      return;
    }
    const double scale = std::log1p(double(*std::max_element(counts.begin(), counts.end())));
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        const std::uint32_t c = counts[v * 256 + u];
        const bool valid = u >= 16 && u <= 240 && v >= 16 && v <= 240;
        PutLuma(d, left + u, v, c ? 16 + static_cast<int>(std::lround(219 * std::log1p(double(c)) / scale)) : valid ? 16 : 48);
      }
  }

 private:
  // The circle of saturation 112 about grey, and a mark every 15 degrees
  // from 104 to 112.
  void DrawCircle(Frame& d, int left) const {
    for (int a = 0; a < 3600; ++a) {
      const double t = a * M_PI / 1800;
      PutLuma(d, left + 128 + static_cast<int>(std::lround(112 * std::cos(t))),
              128 + static_cast<int>(std::lround(112 * std::sin(t))), 180);
    }
    for (int a = 0; a < 360; a += 15)
      for (int r = 104; r <= 112; ++r) {
        const double t = a * M_PI / 180;
        PutLuma(d, left + 128 + static_cast<int>(std::lround(r * std::cos(t))),
                128 + static_cast<int>(std::lround(r * std::sin(t))), 180);
      }
  }

  bool own_colours_;
};

// Luma: the picture's luma folded, its chroma grey.
class LumaHistogram : public Filter {
 public:
  explicit LumaHistogram(ClipPtr child) : Filter(std::move(child)) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr s = child_->GetFrame(n);
    FramePtr d = Frame::Create(vi_);
    for (int y = 0; y < vi_.height; ++y) {
      const std::uint8_t* in = s->read_ptr(PlaneY) + y * s->pitch(PlaneY);
      std::uint8_t* out = d->write_ptr(PlaneY) + y * d->pitch(PlaneY);
      for (int x = 0; x < vi_.width; ++x) {
        const int p = (in[x] << 4) & 511;
        out[x] = static_cast<std::uint8_t>(p > 255 ? 511 - p : p);
      }
    }
    for (int p = 1; p < d->plane_count(); ++p)
      for (int y = 0; y < d->plane_height(p); ++y) std::memset(d->write_ptr(p) + y * d->pitch(p), 128, d->row_size(p));
    return d;
  }
};

struct HistogramMode {
  const char* name;
  ClipPtr (*make)(const ClipPtr& clip);
  bool needs_chroma;
};

constexpr HistogramMode kModes[] = {
    {"classic", [](const ClipPtr& c) -> ClipPtr { return std::make_shared<ClassicHistogram>(c); }, false},
    {"levels", [](const ClipPtr& c) -> ClipPtr { return std::make_shared<LevelsHistogram>(c); }, true},
    {"color", [](const ClipPtr& c) -> ClipPtr { return std::make_shared<ColorHistogram>(c, false); }, true},
    {"color2", [](const ClipPtr& c) -> ClipPtr { return std::make_shared<ColorHistogram>(c, true); }, true},
    {"luma", [](const ClipPtr& c) -> ClipPtr { return std::make_shared<LumaHistogram>(c); }, false},
};
constexpr const char* kSoundModes[] = {"stereo", "stereooverlay", "stereoy8", "audiolevels"};

constexpr Param kHistogramParams[] = {ClipParam("clip"), StringParam("mode", "classic")};

}  // namespace

void RegisterHistogram(FunctionRegistry& r) {
  AddFunction(r, "Histogram", kHistogramParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    const VideoInfo& vi = c->GetVideoInfo();
    const std::string mode = a.String("mode");
    for (const char* sound : kSoundModes)
      if (strcasecmp(mode.c_str(), sound) == 0)
        a.fail("mode \"" + mode + "\" draws the sound, which is not available; classic, levels, color, color2 and luma are");
    const HistogramMode* found = nullptr;
    for (const HistogramMode& m : kModes)
      if (strcasecmp(mode.c_str(), m.name) == 0) found = &m;
    if (!found) a.fail("unknown mode \"" + mode + "\"; classic, levels, color, color2 and luma are available");
    if (!vi.has_video() || !vi.is_planar()) a.fail("the clip must be planar YUV (ConvertToYV12 first)");
    if (found->needs_chroma && vi.plane_count() < 3) a.fail("mode \"" + mode + "\" needs a clip with chroma");
    RequireFrameSize(a.call(), std::int64_t{vi.width} + kPanel, vi.height, vi.pixel_type);
    ClipPtr made = found->make(c);
    const VideoInfo& out = made->GetVideoInfo();
    RequireFrameSize(a.call(), out.width, out.height, out.pixel_type);
    return Value(made);
  });
}

}  // namespace tolvana::fs
