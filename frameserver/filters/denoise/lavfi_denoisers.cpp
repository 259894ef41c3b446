// The denoisers of the filter list whose algorithm FFmpeg has, run through
// libavfilter with the plug-ins' parameters and defaults mapped onto
// FFmpeg's options:
//   Hqdn3d (HQDN3D)  hqdn3d: spatial and recursive temporal low-pass; the
//                    `restart` frames before each frame are filtered first
//   FFT3DFilter      fftdnoiz: Wiener filtering of overlapped blocks in the
//                    frequency domain, over 1 to 3 frames (bt)
//   Gradfun2db       gradfun: debanding by smoothed gradients
//   TBilateral       bilateral: edge-preserving smoothing, luma and chroma
//                    with their own deviations
//   FRFun7           nlmeans: a spatial denoiser that averages similar
//                    patches, its strength from the luma threshold T
//   MCTemporalDenoise  fftdnoiz over the previous, current and next frame,
//                    its strength by the setting ("very low" to "very high");
//                    the motion compensation of the script is not done
// Each frame depends only on a fixed window of source frames, so each may
// run on several frames at once (lavfi_clip.h).
#include <algorithm>
#include <string>

#include "frameserver/filters/common/lavfi_clip.h"
#include "frameserver/filters/common/planar_clip_args.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

Value Lavfi(const CallArgs& a, const std::string& graph, LavfiWindow window = {}) {
  return Value(std::make_shared<LavfiClip>(a.clip(0), graph, window, a.function_name()));
}

// A strength that must lie in [lo, hi].
double Strength(const CallArgs& a, double value, double lo, double hi, const char* name) {
  if (!(value >= lo && value <= hi))
    a.fail(std::string(name) + " must lie between " + LavfiNumber(lo) + " and " + LavfiNumber(hi));
  return value;
}

Value MakeHqdn3d(const CallArgs& a) {
  RequirePlanarYuv(a);
  const double ls = Strength(a, a.get_float(1, 4.0), 0, 255, "ls");
  const double cs = Strength(a, a.get_float(2, 3.0 * ls / 4.0), 0, 255, "cs");
  const double lt = Strength(a, a.get_float(3, 6.0 * ls / 4.0), 0, 255, "lt");
  const double ct = Strength(a, a.get_float(4, ls == 0 ? cs * 1.5 : lt * cs / ls), 0, 255, "ct");
  const int restart = a.get_int(5, 7);
  if (restart < 0 || restart > 64) a.fail("restart must lie between 0 and 64");
  // hqdn3d takes 0 as "use the default": the smallest strength it accepts stands for none.
  auto s = [](double v) { return LavfiNumber(std::max(v, 1e-4)); };
  const LavfiWindow window{lt > 0 || ct > 0 ? restart : 0, 0};
  return Lavfi(a, "hqdn3d=" + s(ls) + ":" + s(cs) + ":" + s(lt) + ":" + s(ct), window);
}

// The power of two nearest below `size`, within fftdnoiz's 8 to 256.
int BlockSize(int size) {
  int block = 8;
  while (block * 2 <= size && block < 256) block *= 2;
  return block;
}

Value MakeFft3d(const CallArgs& a) {
  RequirePlanarYuv(a);
  const double sigma = Strength(a, a.get_float(1, 2.0), 0, 100, "sigma");
  const int plane = a.get_int(3, 0);
  const int bw = a.get_int(4, 48), bh = a.get_int(5, bw);
  int bt = a.get_int(6, 3);
  const int ow = a.get_int(7, bw / 3);
  if (plane < 0 || plane > 4) a.fail("plane must be 0 (luma), 1 (U), 2 (V), 3 (chroma) or 4 (all)");
  if (bt < -1 || bt > 5) a.fail("bt must lie between -1 and 5");
  if (bw < 2 || bh < 2 || ow < 0 || ow * 2 > bw) a.fail("the block sizes or overlaps are not valid");
  static const int kPlaneBits[5] = {1, 2, 4, 6, 7};
  // fftdnoiz leaves seams between its blocks at overlaps below one half
  // (FFT3DFilter's default is a third): at least half is used.
  const double overlap = std::clamp(static_cast<double>(ow) / bw, 0.5, 0.8);
  // bt: -1 sharpens only (no denoising), 0 and 1 one frame, 2 with the
  // previous frame, 3 to 5 with the previous and the next.
  const int prev = bt >= 2 ? 1 : 0, next = bt >= 3 ? 1 : 0;
  const double strength = bt == -1 ? 0.0 : sigma;
  const std::string graph = "fftdnoiz=sigma=" + LavfiNumber(strength) + ":block=" +
                            std::to_string(BlockSize(std::min(bw, bh))) + ":overlap=" + LavfiNumber(overlap) +
                            ":prev=" + std::to_string(prev) + ":next=" + std::to_string(next) +
                            ":planes=" + std::to_string(kPlaneBits[plane]);
  return Lavfi(a, graph, {prev, next});
}

Value MakeGradfun2db(const CallArgs& a) {
  RequirePlanarYuv(a);
  const double thr = Strength(a, a.get_float(1, 1.2), 0.51, 64, "thr");
  return Lavfi(a, "gradfun=strength=" + LavfiNumber(thr) + ":radius=16");
}

Value MakeTBilateral(const CallArgs& a) {
  RequirePlanarYuv(a);
  const double sdev_l = Strength(a, a.get_float(3, 1.4), 0.01, 512, "sDevL");
  const double sdev_c = Strength(a, a.get_float(4, 1.4), 0.01, 512, "sDevC");
  const double idev_l = Strength(a, a.get_float(5, 7.0), 0.01, 255, "iDevL");
  const double idev_c = Strength(a, a.get_float(6, 7.0), 0.01, 255, "iDevC");
  const bool chroma = a.get_bool(10, true);
  // The intensity deviations are in pixel values; bilateral takes them as a share of 255.
  std::string graph = "bilateral=sigmaS=" + LavfiNumber(sdev_l) + ":sigmaR=" + LavfiNumber(idev_l / 255.0) + ":planes=1";
  const VideoInfo& vi = a.clip(0)->GetVideoInfo();
  if (chroma && vi.pixel_type != PixelType::Y8)
    graph += ",bilateral=sigmaS=" + LavfiNumber(sdev_c) + ":sigmaR=" + LavfiNumber(idev_c / 255.0) + ":planes=6";
  return Lavfi(a, graph);
}

Value MakeFrFun7(const CallArgs& a) {
  RequirePlanarYuv(a);
  const double t = Strength(a, a.get_float(2, 6.0), 0, 60, "T");
  return Lavfi(a, "nlmeans=s=" + LavfiNumber(std::max(1.0, t / 2)) + ":p=5:r=9");
}

Value MakeMcTemporalDenoise(const CallArgs& a) {
  RequirePlanarYuv(a);
  struct Setting {
    const char* name;
    double sigma;
  };
  static const Setting kSettings[] = {{"very low", 2}, {"low", 4}, {"medium", 8}, {"high", 12}, {"very high", 16}};
  const std::string setting = a.get_string(1, "low");
  for (const Setting& s : kSettings)
    if (setting == s.name)
      return Lavfi(a, "fftdnoiz=sigma=" + LavfiNumber(s.sigma) + ":block=16:overlap=0.5:prev=1:next=1", {1, 1});
  a.fail("settings must be \"very low\", \"low\", \"medium\", \"high\" or \"very high\"");
}

}  // namespace

void RegisterLavfiDenoisers(FunctionRegistry& r) {
  r.Add("Hqdn3d", "c[ls]f[cs]f[lt]f[ct]f[restart]i", [](const CallArgs& a, Environment&) { return MakeHqdn3d(a); });
  r.Add("FFT3DFilter",
        "c[sigma]f[beta]f[plane]i[bw]i[bh]i[bt]i[ow]i[oh]i[kratio]f[sharpen]f[scutoff]f[svr]f[smin]f[smax]f"
        "[measure]b[interlaced]b[wintype]i[pframe]i[px]i[py]i[pshow]b[pcutoff]f[pfactor]f[sigma2]f[sigma3]f"
        "[sigma4]f[degrid]f[dehalo]f[hr]f[ht]f[ncpu]i",
        [](const CallArgs& a, Environment&) { return MakeFft3d(a); });
  r.Add("Gradfun2db", "c[thr]f", [](const CallArgs& a, Environment&) { return MakeGradfun2db(a); });
  r.Add("TBilateral",
        "c[diameterL]i[diameterC]i[sDevL]f[sDevC]f[iDevL]f[iDevC]f[csL]f[csC]f[d2]b[chroma]b[gui]b[ppclip]c"
        "[kernS]i[kernI]i[resType]i",
        [](const CallArgs& a, Environment&) { return MakeTBilateral(a); });
  r.Add("FRFun7", "c[lambda]f[T]f[Tuv]f[P]i[TP1]i[R1]i", [](const CallArgs& a, Environment&) { return MakeFrFun7(a); });
  r.Add("MCTemporalDenoise", "c[settings]s[GPU]b.*", [](const CallArgs& a, Environment&) {
    return MakeMcTemporalDenoise(a);
  });
}

}  // namespace tolvana::fs
