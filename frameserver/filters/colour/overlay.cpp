// Overlay: one clip laid over another at a place, blended by an opacity
// and, where a mask clip is given, by the mask's luma (255 opaque). The
// overlay and the mask are brought to the base clip's format first; a YUY2
// base is blended as YV16. Planar chroma takes the mean of the mask over
// the luma samples it covers. A mode other than Blend makes each pixel from
// the base's and the overlay's Y, U and V (overlay_modes.h) and blends that
// in place of the overlay; its chroma samples see the mean luma of the
// samples they cover, its luma the chroma sample over it. An RGB base is
// taken to YV24 for a mode and back. Each frame depends on its own source
// frames alone: several frames may be made at once.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "frameserver/core/param_table.h"
#include "frameserver/filters/colour/overlay_modes.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

class OverlayClip : public Filter {
 public:
  OverlayClip(ClipPtr base, ClipPtr overlay, ClipPtr mask, int x, int y, double opacity, const OverlayMode& mode)
      : Filter(std::move(base)),
        overlay_(std::move(overlay)),
        mask_(std::move(mask)),
        x_(x),
        y_(y),
        opacity_(opacity),
        mode_(mode.fn) {
    for (int m = 0; m < 256; ++m) weights_[m] = static_cast<std::uint16_t>(std::lround(opacity_ * m * 256 / 255));
    // The luma a mode gives depends on the two lumas alone.
    if (mode_) {
      luma_.resize(256 * 256);
      for (int b = 0; b < 256; ++b)
        for (int o = 0; o < 256; ++o)
          luma_[b * 256 + o] = static_cast<std::uint8_t>(std::clamp(mode_({b, 128, 128}, {o, 128, 128}).y, 0, 255));
    }
    // So does its chroma, where it depends on the base's chroma and the overlay's luma alone.
    if (mode.chroma) {
      chroma_.resize(256 * 256);
      for (int c = 0; c < 256; ++c)
        for (int o = 0; o < 256; ++o) chroma_[c * 256 + o] = static_cast<std::uint8_t>(std::clamp(mode.chroma(c, o), 0, 255));
    }
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr base = child_->GetFrame(n), over = overlay_->GetFrame(n);
    FramePtr mask = mask_ ? mask_->GetFrame(n) : nullptr;
    FramePtr d = Frame::Copy(*base);
    const VideoInfo& ov = overlay_->GetVideoInfo();
    if (vi_.is_rgb()) {
      // RGB: the channels B, G, R of each pixel; the rows are stored bottom-up.
      const int bpp = vi_.is_rgb32() ? 4 : 3;
      for (int oy = 0; oy < ov.height; ++oy) {
        const int by = y_ + oy;
        if (by < 0 || by >= vi_.height) continue;
        std::uint8_t* drow = d->write_ptr() + (vi_.height - 1 - by) * d->pitch();
        const std::uint8_t* orow = over->read_ptr() + (ov.height - 1 - oy) * over->pitch();
        for (int ox = 0; ox < ov.width; ++ox) {
          const int bx = x_ + ox;
          if (bx < 0 || bx >= vi_.width) continue;
          const int w = Weight(mask ? mask->read_ptr()[oy * mask->pitch() + ox] : 255);
          for (int c = 0; c < 3; ++c) drow[bx * bpp + c] = Blend(drow[bx * bpp + c], orow[ox * bpp + c], w);
        }
      }
      return d;
    }
    if (mode_) {
      MixModes(*base, *over, mask.get(), *d);
      return d;
    }
    for (int p = 0; p < d->plane_count(); ++p) {
      const int sx = p ? vi_.chroma_shift_x() : 0, sy = p ? vi_.chroma_shift_y() : 0;
      const int px = x_ >> sx, py = y_ >> sy;
      const int pw = over->row_size(p), ph = over->plane_height(p);
      const int dw = d->row_size(p), dh = d->plane_height(p);
      for (int oy = 0; oy < ph; ++oy) {
        const int by = py + oy;
        if (by < 0 || by >= dh) continue;
        std::uint8_t* drow = d->write_ptr(p) + by * d->pitch(p);
        const std::uint8_t* orow = over->read_ptr(p) + oy * over->pitch(p);
        for (int ox = 0; ox < pw; ++ox) {
          const int bx = px + ox;
          if (bx < 0 || bx >= dw) continue;
          drow[bx] = Blend(drow[bx], orow[ox], Weight(mask ? MeanLuma(*mask, ox, oy, sx, sy) : 255));
        }
      }
    }
    return d;
  }

 private:
  // Planar YUV by a mode: each sample of the covered part of each plane;
  // the luma from the table of the two lumas, the chroma from the mode,
  // which gives U and V of a chroma position at one call.
  void MixModes(const Frame& base, const Frame& over, const Frame* mask, Frame& d) const {
    const int sx = vi_.chroma_shift_x(), sy = vi_.chroma_shift_y();
    const int full = Weight(255);
    // The mean lumas over the chroma samples of a row, by chroma column.
    std::vector<std::uint8_t> base_luma(static_cast<std::size_t>(base.row_size(1))),
        over_luma(static_cast<std::size_t>(over.row_size(1))), mask_luma(over_luma.size());
    for (int p = 0; p < std::min(d.plane_count(), 2); ++p) {
      const int px = p ? sx : 0, py = p ? sy : 0;
      const int ox0 = x_ >> px, oy0 = y_ >> py;
      const int first = std::max(0, -ox0), end = std::min(over.row_size(p), d.row_size(p) - ox0);
      for (int oy = 0; oy < over.plane_height(p); ++oy) {
        const int by = oy0 + oy;
        if (by < 0 || by >= d.plane_height(p)) continue;
        if (p == 0) {
          std::uint8_t* drow = d.write_ptr(0) + by * d.pitch(0);
          const std::uint8_t* brow = base.read_ptr(0) + by * base.pitch(0);
          const std::uint8_t* orow = over.read_ptr(0) + oy * over.pitch(0);
          const std::uint8_t* mrow = mask ? mask->read_ptr(0) + oy * mask->pitch(0) : nullptr;
          for (int ox = first; ox < end; ++ox) {
            const int bx = ox0 + ox;
            drow[bx] = Blend(drow[bx], luma_[brow[bx] * 256 + orow[ox]], mrow ? Weight(mrow[ox]) : full);
          }
          continue;
        }
        std::uint8_t* urow = d.write_ptr(1) + by * d.pitch(1);
        std::uint8_t* vrow = d.write_ptr(2) + by * d.pitch(2);
        const std::uint8_t* bu = base.read_ptr(1) + by * base.pitch(1);
        const std::uint8_t* bv = base.read_ptr(2) + by * base.pitch(2);
        const std::uint8_t* ou = over.read_ptr(1) + oy * over.pitch(1);
        const std::uint8_t* ovr = over.read_ptr(2) + oy * over.pitch(2);
        MeanLumaRow(over, oy, sx, sy, first, end, over_luma.data() + first);
        if (mask) MeanLumaRow(*mask, oy, px, py, first, end, mask_luma.data() + first);
        if (!chroma_.empty()) {
          for (int ox = first; ox < end; ++ox) {
            const int bx = ox0 + ox, w = mask ? Weight(mask_luma[ox]) : full;
            urow[bx] = Blend(urow[bx], chroma_[bu[bx] * 256 + over_luma[ox]], w);
            vrow[bx] = Blend(vrow[bx], chroma_[bv[bx] * 256 + over_luma[ox]], w);
          }
          continue;
        }
        MeanLumaRow(base, by, sx, sy, ox0 + first, ox0 + end, base_luma.data() + ox0 + first);
        for (int ox = first; ox < end; ++ox) {
          const int bx = ox0 + ox;
          const YuvSample b = {base_luma[bx], bu[bx], bv[bx]};
          const YuvSample o = {over_luma[ox], ou[ox], ovr[ox]};
          const YuvSample r = mode_(b, o);
          const int w = mask ? Weight(mask_luma[ox]) : full;
          urow[bx] = Blend(urow[bx], std::clamp(r.u, 0, 255), w);
          vrow[bx] = Blend(vrow[bx], std::clamp(r.v, 0, 255), w);
        }
      }
    }
  }

  // The weight of the overlay in 1/256ths.
  int Weight(int mask) const { return weights_[mask]; }
  static std::uint8_t Blend(int base, int over, int w) {
    return static_cast<std::uint8_t>((base * (256 - w) + over * w + 128) >> 8);
  }
  // The mean luma (of a picture or a mask) over the samples that chroma
  // sample (x, y) covers.
  static int MeanLuma(const Frame& mask, int x, int y, int sx, int sy) {
    int sum = 0;
    const int w = mask.row_size(PlaneY), h = mask.plane_height(PlaneY);
    for (int j = 0; j < (1 << sy); ++j)
      for (int i = 0; i < (1 << sx); ++i)
        sum += mask.read_ptr(PlaneY)[std::min((y << sy) + j, h - 1) * mask.pitch(PlaneY) + std::min((x << sx) + i, w - 1)];
    const int count = 1 << (sx + sy);
    return (sum + count / 2) / count;
  }
  // MeanLuma(mask, x, y, sx, sy) for x from `first` to `end`, into out[0...].
  static void MeanLumaRow(const Frame& mask, int y, int sx, int sy, int first, int end, std::uint8_t* out) {
    const int w = mask.row_size(PlaneY), h = mask.plane_height(PlaneY);
    const int shift = sx + sy, half = (1 << shift) / 2;
    const std::uint8_t* rows[4];
    for (int j = 0; j < (1 << sy); ++j)
      rows[j] = mask.read_ptr(PlaneY) + std::min((y << sy) + j, h - 1) * mask.pitch(PlaneY);
    for (int x = first; x < end; ++x) {
      int sum = 0;
      for (int j = 0; j < (1 << sy); ++j)
        for (int i = 0; i < (1 << sx); ++i) sum += rows[j][std::min((x << sx) + i, w - 1)];
      out[x - first] = static_cast<std::uint8_t>((sum + half) >> shift);
    }
  }

  ClipPtr overlay_, mask_;
  int x_, y_;
  double opacity_;
  OverlayModeFn mode_;  // null: Blend
  std::uint16_t weights_[256];  // Weight by mask value
  std::vector<std::uint8_t> luma_;    // a mode's luma by base luma * 256 + overlay luma
  std::vector<std::uint8_t> chroma_;  // its U or V by the base's U or V * 256 + overlay luma, where it has the form
};

constexpr Param kOverlayParams[] = {
    ClipParam("base"),
    ClipParam("overlay"),
    IntParam("x", 0),
    IntParam("y", 0),
    OptionalClipParam("mask"),
    FloatParam("opacity", 1.0, 0, 1),
    StringParam("mode", "Blend"),
    BoolParam("greymask", true),
    StringParam("output", ""),
    BoolParam("ignore_conditional", false),
    BoolParam("pc_range", false),
};

ClipPtr ConvertedTo(Environment& env, const ClipPtr& c, PixelType type) {
  if (c->GetVideoInfo().pixel_type == type) return c;
  return env.Invoke(std::string("ConvertTo") + PixelTypeName(type), {Value(c)}).as_clip();
}

}  // namespace

void RegisterOverlay(FunctionRegistry& r) {
  AddFunction(r, "Overlay", kOverlayParams, [](const Args& a, Environment& env) -> Value {
    ClipPtr base = a.clip("base");
    const VideoInfo& bv = base->GetVideoInfo();
    if (!bv.has_video() || !a.clip("overlay")->GetVideoInfo().has_video()) a.fail("the clips must have video");
    const OverlayMode* mode = FindOverlayMode(a.String("mode"));
    if (!mode) a.fail("unknown mode \"" + a.String("mode") + "\"; the modes are " + OverlayModeNames());
    const PixelType original = bv.pixel_type;
    const PixelType work = bv.is_yuy2() ? PixelType::YV16 : bv.is_rgb() && mode->fn ? PixelType::YV24 : original;
    base = ConvertedTo(env, base, work);
    ClipPtr overlay = ConvertedTo(env, a.clip("overlay"), work);
    ClipPtr mask;
    if (a.given("mask")) {
      mask = a.clip("mask");
      const VideoInfo& mv = mask->GetVideoInfo();
      if (mv.width != overlay->GetVideoInfo().width || mv.height != overlay->GetVideoInfo().height)
        a.fail("the mask must have the overlay's size");
      // The mask's luma, as a plane of 8-bit values top row first; an RGB
      // mask's grey in full range (white opaque).
      if (mv.is_rgb())
        mask = env.Invoke("ConvertToY8", {Value(mask)}, {{"matrix", Value("PC.601")}}).as_clip();
      else if (!mv.is_planar())
        mask = ConvertedTo(env, mask, PixelType::Y8);
    }
    ClipPtr result =
        std::make_shared<OverlayClip>(base, overlay, mask, a.Int("x"), a.Int("y"), a.Float("opacity"), *mode);
    const std::string output = a.String("output");
    if (!output.empty()) {
      const PixelType out = PixelTypeFromName(output);
      if (out == PixelType::None) a.fail("unknown output format \"" + output + "\"");
      return Value(ConvertedTo(env, result, out));
    }
    return Value(ConvertedTo(env, result, original));
  });
}

}  // namespace tolvana::fs
