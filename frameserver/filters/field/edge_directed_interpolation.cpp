// EEDI2: doubles a clip's height by edge-directed interpolation. The rows of
// each frame become one field of a frame twice as high and the rows of the
// other field are interpolated; after SeparateFields().SelectEven() it
// rebuilds every frame from its first field, the source that TDeint takes
// its interpolated pixels from (edeint=).
//
//   EEDI2(clip, mthresh=10, lthresh=20, vthresh=20, estr=2, dstr=4, maxd=24,
//         field=-1, map=0, nt=50, pp=1)
//
// field: where the rows go. 1 top field (even rows), 0 bottom field; -1 by
// the clip's parity (a top field, or a top-field-first frame, gives the top
// field). 2, 3 and -2 give two frames a frame, one of each field, starting
// with the bottom field (2), the top field (3) or by the parity (-2).
//
// A pixel of the rows around a missing row lies on an edge when its 3 x 3
// neighbourhood spans more than mthresh and either its second differences
// across and down add up to more than lthresh or the rows above and below it
// differ by more than vthresh. The edge map is cleaned: an edge pixel with
// fewer than estr edge pixels among its eight neighbours is dropped, a
// non-edge pixel with dstr or more becomes one. Where neither neighbour of a
// missing pixel is on an edge, the pixel is the cubic interpolation of the
// four rows above and below it. On an edge, the direction is searched: for
// a shift s of up to maxd / 2 pixels, the row above shifted by s is compared
// with the row below shifted by -s over five pixels, and the rows beyond by
// 3s and -3s; a direction is taken when it matches better than the vertical
// one by more than nt / 10 and gives the mean of the two pixels it joins.
// With pp 1 the directions of a row are median-filtered over three pixels
// first, so that a lone direction in noise is dropped.
//
// A frame depends on its source frame alone: several frames may be made at once.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frameserver/core/limits.h"
#include "frameserver/filters/common/row_loops.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

struct EdgeSettings {
  int mthresh = 10, lthresh = 20, vthresh = 20;
  int estr = 2, dstr = 4;
  int maxd = 24;
  int nt = 50;
  int pp = 1;
};

constexpr int kMaxShift = 14;                // maxd is at most 29
constexpr int kPad = 3 * kMaxShift + 4;      // bytes of edge value on each side of a padded row
constexpr int kRangeSlack = 4;               // how far a directed value may leave the vertical range
constexpr int kSpanGap = 64;                 // pixels without an edge that end a stretch searched

// A plane of the source with its rows padded on both sides, so that a
// shifted read never leaves the row.
class PaddedPlane {
 public:
  PaddedPlane(const Frame& f, int plane) : width_(f.row_size(plane)), height_(f.plane_height(plane)) {
    stride_ = width_ + 2 * kPad;
    data_.resize(std::size_t(stride_) * std::size_t(height_));
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* src = f.read_ptr(plane) + std::ptrdiff_t(y) * f.pitch(plane);
      std::uint8_t* row = data_.data() + std::size_t(y) * std::size_t(stride_);
      std::fill_n(row, kPad, src[0]);
      std::copy_n(src, width_, row + kPad);
      std::fill_n(row + kPad + width_, kPad, src[width_ - 1]);
    }
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // Row y, mirrored into the plane; index 0 is the row's first pixel.
  const std::uint8_t* row(int y) const {
    if (y < 0) y = -y - 1;
    if (y >= height_) y = 2 * height_ - y - 1;
    y = std::clamp(y, 0, height_ - 1);
    return data_.data() + std::size_t(y) * std::size_t(stride_) + kPad;
  }

 private:
  int width_, height_, stride_;
  std::vector<std::uint8_t> data_;
};

// Edge marks (0 or 1) of one row from the rows above, at and below it.
TOLVANA_ROW_LOOP void MarkEdges(const std::uint8_t* __restrict u, const std::uint8_t* __restrict c,
                                const std::uint8_t* __restrict d, int width, const EdgeSettings& s,
                                std::uint8_t* __restrict out) {
  const int m = s.mthresh, l = s.lthresh, v = s.vthresh;
  for (int x = 0; x < width; ++x) {
    std::uint8_t hi = MaxByte(MaxByte(u[x], c[x]), d[x]), lo = MinByte(MinByte(u[x], c[x]), d[x]);
    hi = MaxByte(hi, MaxByte(MaxByte(u[x - 1], c[x - 1]), d[x - 1]));
    hi = MaxByte(hi, MaxByte(MaxByte(u[x + 1], c[x + 1]), d[x + 1]));
    lo = MinByte(lo, MinByte(MinByte(u[x - 1], c[x - 1]), d[x - 1]));
    lo = MinByte(lo, MinByte(MinByte(u[x + 1], c[x + 1]), d[x + 1]));
    const int across = std::abs(2 * c[x] - c[x - 1] - c[x + 1]), down = std::abs(2 * c[x] - u[x] - d[x]);
    const int vertical = std::abs(u[x] - d[x]);
    out[x] = std::uint8_t((hi - lo > m) & ((across + down > l) | (vertical > v)));
  }
}

// The cleaned marks of a row: an edge with fewer than estr edge neighbours
// goes, a non-edge with dstr or more comes. Rows are padded by one mark of 0.
TOLVANA_ROW_LOOP void CleanEdges(const std::uint8_t* __restrict u, const std::uint8_t* __restrict c,
                                 const std::uint8_t* __restrict d, int width, int estr, int dstr,
                                 std::uint8_t* __restrict out) {
  for (int x = 0; x < width; ++x) {
    const int n = u[x - 1] + u[x] + u[x + 1] + c[x - 1] + c[x + 1] + d[x - 1] + d[x] + d[x + 1];
    out[x] = std::uint8_t(c[x] ? n >= estr : n >= dstr);
  }
}

// The vertical cubic interpolation between rows b and c (a above b, d below c).
TOLVANA_ROW_LOOP void CubicRow(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                               const std::uint8_t* __restrict c, const std::uint8_t* __restrict d, int width,
                               std::uint8_t* __restrict out) {
  for (int x = 0; x < width; ++x) out[x] = SaturateByte((9 * (b[x] + c[x]) - a[x] - d[x] + 8) >> 4);
}

inline std::uint8_t AddSaturated(std::uint8_t a, std::uint8_t b) {
  const std::uint8_t sum = std::uint8_t(a + b);
  return sum < a ? std::uint8_t(255) : sum;
}

// For shift s: the match cost of every pixel of the row, kept where it is
// the least so far. `up`, `down` are the rows next to the missing row, `up2`,
// `down2` the rows beyond them. Costs are sums of half differences, in bytes
// that saturate: a cost of 255 is as bad as can be told.
TOLVANA_ROW_LOOP void TryShift(const std::uint8_t* __restrict up2, const std::uint8_t* __restrict up,
                               const std::uint8_t* __restrict down, const std::uint8_t* __restrict down2, int width,
                               int s, std::uint8_t* __restrict diff, std::uint8_t* __restrict best,
                               std::int8_t* __restrict shift) {
  for (int x = -2; x < width + 2; ++x) diff[x + 2] = std::uint8_t(AbsDiffByte(up[x + s], down[x - s]) >> 1);
  const std::uint8_t bias = std::uint8_t(s < 0 ? -s : s);
  const std::int8_t tag = std::int8_t(s);
  for (int x = 0; x < width; ++x) {
    std::uint8_t cost = AddSaturated(AddSaturated(diff[x], diff[x + 1]), AddSaturated(diff[x + 2], diff[x + 3]));
    cost = AddSaturated(cost, AddSaturated(diff[x + 4], bias));
    cost = AddSaturated(cost, std::uint8_t(AbsDiffByte(up2[x + 3 * s], up[x + s]) >> 1));
    cost = AddSaturated(cost, std::uint8_t(AbsDiffByte(down2[x - 3 * s], down[x - s]) >> 1));
    const std::uint8_t better = std::uint8_t(-int(cost < best[x]));
    best[x] = std::uint8_t((cost & better) | (best[x] & ~better));
    shift[x] = std::int8_t((tag & better) | (shift[x] & ~better));
  }
}

// A direction stays where a neighbour of the missing pixel is on an edge
// and it matches better than the vertical by more than `margin`.
TOLVANA_ROW_LOOP void KeepClearDirections(const std::uint8_t* __restrict eu, const std::uint8_t* __restrict ed,
                                          const std::uint8_t* __restrict best,
                                          const std::uint8_t* __restrict vertical, int width, int margin,
                                          std::int8_t* __restrict shift) {
  for (int x = 0; x < width; ++x) {
    const bool keep = ((eu[x] | ed[x]) != 0) & (best[x] + margin < vertical[x]);
    shift[x] = std::int8_t(shift[x] & std::int8_t(-int(keep)));
  }
}

// The median of each direction and its neighbours (the ends keep theirs).
TOLVANA_ROW_LOOP void MedianOfThree(const std::int8_t* __restrict in, int width, std::int8_t* __restrict out) {
  out[0] = in[0];
  out[width - 1] = in[width - 1];
  for (int x = 1; x < width - 1; ++x) {
    const std::int8_t a = in[x - 1], b = in[x], c = in[x + 1];
    const std::int8_t lo = a < b ? a : b, hi = a < b ? b : a;
    const std::int8_t m = hi < c ? hi : c;
    out[x] = lo < m ? m : lo;
  }
}

class Eedi2 : public Filter {
 public:
  // `field`: -1 by parity, 0 or 1 fixed, 2 / 3 / -2 two frames a frame.
  Eedi2(ClipPtr child, EdgeSettings s, int field) : Filter(std::move(child)), s_(s), field_(field) {
    vi_.height *= 2;
    vi_.field_based = false;
  }
  bool DoubleRate() const { return field_ == 2 || field_ == 3 || field_ == -2; }
  VideoInfo& info() { return vi_; }

 protected:
  FramePtr MakeFrame(int n) override {
    const int source = DoubleRate() ? n / 2 : n;
    FramePtr src = child_->GetFrame(source);
    bool top;
    if (field_ == 0 || field_ == 1) {
      top = field_ == 1;
    } else if (field_ == -1) {
      top = child_->GetParity(source);
    } else {
      const bool first_top = field_ == 3 || (field_ == -2 && child_->GetParity(0));
      top = first_top != bool(n & 1);
    }
    FramePtr dst = Frame::Create(vi_);
    for (int p = 0; p < src->plane_count(); ++p) Interpolate(*src, p, top, *dst);
    return dst;
  }
  bool Parity(int n) override { return child_->GetParity(DoubleRate() ? n / 2 : n); }

 private:
  void Interpolate(const Frame& src, int plane, bool top, Frame& dst) const {
    const PaddedPlane in(src, plane);
    const int w = in.width(), h = in.height();
    if (w < 1 || h < 1) return;
    // The cleaned edge marks of every source row, padded by one 0 each side.
    const int mw = w + 2;
    std::vector<std::uint8_t> raw(std::size_t(mw) * std::size_t(h + 2), 0), edges(raw.size(), 0);
    auto mark_row = [&](std::vector<std::uint8_t>& m, int y) { return m.data() + std::size_t(y + 1) * mw + 1; };
    for (int y = 0; y < h; ++y) MarkEdges(in.row(y - 1), in.row(y), in.row(y + 1), w, s_, mark_row(raw, y));
    for (int y = 0; y < h; ++y)
      CleanEdges(mark_row(raw, y - 1), mark_row(raw, y), mark_row(raw, y + 1), w, s_.estr, s_.dstr,
                 mark_row(edges, y));

    const int shifts = std::min(s_.maxd / 2, kMaxShift);
    const std::size_t n = static_cast<std::size_t>(w);
    std::vector<std::uint8_t> diff(n + 4), best(n), vertical(n);
    std::vector<std::int8_t> shift(n), smooth(n);
    const int kept = top ? 0 : 1;
    for (int y = 0; y < 2 * h; ++y) {
      std::uint8_t* out = dst.write_ptr(plane) + std::ptrdiff_t(y) * dst.pitch(plane);
      if ((y & 1) == kept) {
        std::copy_n(in.row(y / 2), w, out);
        continue;
      }
      // The missing row lies between source rows r (above) and r + 1 (below).
      const int r = top ? y / 2 : y / 2 - 1;
      const std::uint8_t* up2 = in.row(r - 1);
      const std::uint8_t* up = in.row(r);
      const std::uint8_t* down = in.row(r + 1);
      const std::uint8_t* down2 = in.row(r + 2);
      CubicRow(up2, up, down, down2, w, out);
      const std::uint8_t* eu = mark_row(edges, std::clamp(r, 0, h - 1));
      const std::uint8_t* ed = mark_row(edges, std::clamp(r + 1, 0, h - 1));
      if (shifts == 0) continue;
      std::fill(shift.begin(), shift.end(), std::int8_t(0));
      // The directions are searched over the stretches of the row that hold
      // edge pixels (gaps of less than kSpanGap pixels joined).
      bool any = false;
      for (int x = 0; x < w;) {
        while (x < w && !(eu[x] | ed[x])) ++x;
        if (x >= w) break;
        const int start = x;
        int end = x + 1, gap = 0;
        for (++x; x < w && gap < kSpanGap; ++x) {
          gap = (eu[x] | ed[x]) ? 0 : gap + 1;
          if (!gap) end = x + 1;
        }
        any = true;
        const int n = end - start;
        std::uint8_t* b = best.data() + start;
        std::int8_t* sh = shift.data() + start;
        std::fill_n(b, n, std::uint8_t(0xFF));
        TryShift(up2 + start, up + start, down + start, down2 + start, n, 0, diff.data(), b, sh);
        std::copy_n(b, n, vertical.data() + start);
        for (int k = 1; k <= shifts; ++k) {
          TryShift(up2 + start, up + start, down + start, down2 + start, n, k, diff.data(), b, sh);
          TryShift(up2 + start, up + start, down + start, down2 + start, n, -k, diff.data(), b, sh);
        }
        x = end;
      }
      if (!any) continue;
      KeepClearDirections(eu, ed, best.data(), vertical.data(), w, s_.nt / 20, shift.data());
      if (s_.pp == 1) {
        MedianOfThree(shift.data(), w, smooth.data());
        shift.swap(smooth);
      }
      for (int x = 0; x < w; ++x) {
        const int s = shift[std::size_t(x)];
        if (s == 0) continue;
        // A direction whose value leaves the range of the pixels right above
        // and below follows a texture, not an edge.
        const int v = (up[x + s] + down[x - s] + 1) >> 1;
        const int lo = std::min(up[x], down[x]) - kRangeSlack, hi = std::max(up[x], down[x]) + kRangeSlack;
        if (v >= lo && v <= hi) out[x] = std::uint8_t(v);
      }
    }
  }

  EdgeSettings s_;
  int field_;
};

}  // namespace

void RegisterEdgeDirectedInterpolation(FunctionRegistry& r) {
  r.Add("EEDI2", "c[mthresh]i[lthresh]i[vthresh]i[estr]i[dstr]i[maxd]i[field]i[map]i[nt]i[pp]i",
        [](const CallArgs& a, Environment&) -> Value {
          const VideoInfo& vi = a.clip(0)->GetVideoInfo();
          if (!vi.has_video() || !vi.is_planar() || vi.is_rgb())
            a.fail("the clip must be planar YUV (YV12, YV16, YV24, Y8)");
          EdgeSettings s;
          s.mthresh = a.get_int(1, 10);
          s.lthresh = a.get_int(2, 20);
          s.vthresh = a.get_int(3, 20);
          s.estr = a.get_int(4, 2);
          s.dstr = a.get_int(5, 4);
          s.maxd = a.get_int(6, 24);
          const int field = a.get_int(7, -1);
          const int map = a.get_int(8, 0);
          s.nt = a.get_int(9, 50);
          s.pp = a.get_int(10, 1);
          if (s.mthresh < 0 || s.mthresh > 255) a.fail("mthresh must lie between 0 and 255");
          if (s.lthresh < 0 || s.lthresh > 510) a.fail("lthresh must lie between 0 and 510");
          if (s.vthresh < 0) a.fail("vthresh must not be negative");
          if (s.estr < 0 || s.estr > 8 || s.dstr < 0 || s.dstr > 8) a.fail("estr and dstr must lie between 0 and 8");
          if (s.maxd < 1 || s.maxd > 29) a.fail("maxd must lie between 1 and 29");
          if (field < -2 || field > 3) a.fail("field must lie between -2 and 3");
          if (map != 0) a.fail("the edge and direction maps (map 1 to 3) are not available");
          if (s.nt < 0 || s.nt > 255) a.fail("nt must lie between 0 and 255");
          if (s.pp < 0 || s.pp > 3) a.fail("pp must lie between 0 and 3");
          if (s.pp > 1) a.fail("the post-processing pp 2 and 3 is not available");
          RequireFrameSize(a, vi.width, std::int64_t{vi.height} * 2, vi.pixel_type);
          auto clip = std::make_shared<Eedi2>(a.clip(0), s, field);
          if (clip->DoubleRate()) {
            clip->info().num_frames = RequireFrameCount(a, std::int64_t{vi.num_frames} * 2);
            SetRateOrFail(a, clip->info(), std::uint64_t{vi.fps_numerator} * 2, vi.fps_denominator);
          }
          return Value(clip);
        });
}

}  // namespace tolvana::fs
