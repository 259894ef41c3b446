#include "frameserver/filters/common/pixels.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace tolvana::fs {

namespace {
std::uint8_t Clamp8(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5)); }
}  // namespace

Yuv RgbToYuv(std::uint32_t argb) {
  const double r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  return Yuv{Clamp8(16 + y * 219.0 / 255.0), Clamp8(128 + (b - y) / 1.772 * 224.0 / 255.0),
             Clamp8(128 + (r - y) / 1.402 * 224.0 / 255.0)};
}

void FillRect(std::uint8_t* data, int pitch, int x_bytes, int y, int width_bytes, int rows, std::uint8_t value) {
  for (int r = 0; r < rows; ++r) std::memset(data + (y + r) * pitch + x_bytes, value, width_bytes);
}

void FillFrame(Frame& f, std::uint32_t argb, std::uint32_t yuv) {
  const PixelType t = f.pixel_type();
  if (t == PixelType::RGB24 || t == PixelType::RGB32) {
    const int bpp = t == PixelType::RGB32 ? 4 : 3;
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
                                static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 24)};
    for (int y = 0; y < f.height(); ++y) {
      std::uint8_t* line = f.write_ptr() + y * f.pitch();
      for (int x = 0; x < f.width(); ++x) std::memcpy(line + x * bpp, px, bpp);
    }
    return;
  }
  const std::uint8_t Y = yuv >> 16, U = yuv >> 8, V = yuv;
  if (t == PixelType::YUY2) {
    for (int y = 0; y < f.height(); ++y) {
      std::uint8_t* line = f.write_ptr() + y * f.pitch();
      for (int x = 0; x + 1 < f.width() * 2; x += 4) {
        line[x] = Y;
        line[x + 1] = U;
        line[x + 2] = Y;
        line[x + 3] = V;
      }
    }
    return;
  }
  const std::uint8_t values[3] = {Y, U, V};
  for (int p = 0; p < f.plane_count(); ++p)
    FillRect(f.write_ptr(p), f.pitch(p), 0, 0, f.row_size(p), f.plane_height(p), values[p]);
}

void FloatToSimplestFps(double fps, unsigned& numerator, unsigned& denominator) {
  if (!(fps > 0) || fps > 2147483647.0) {
    numerator = 0;
    denominator = 1;
    return;
  }
  // Continued fractions: the first fraction within the precision of a
  // script float (a 32-bit float), so 23.976 gives 2997/125.
  const double tolerance = fps * 5.96e-8;
  unsigned long long h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  double x = fps;
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(x);
    const unsigned long long h2 = static_cast<unsigned long long>(a) * h1 + h0;
    const unsigned long long k2 = static_cast<unsigned long long>(a) * k1 + k0;
    if (h2 > 2147483647ULL || k2 > 2147483647ULL) break;
    h0 = h1, h1 = h2, k0 = k1, k1 = k2;
    if (std::fabs(static_cast<double>(h1) / static_cast<double>(k1) - fps) <= tolerance) break;
    const double frac = x - a;
    if (frac < 1e-12) break;
    x = 1 / frac;
  }
  if (k1 == 0) k1 = 1;
  const unsigned long long g = std::gcd(h1, k1);
  numerator = static_cast<unsigned>(h1 / (g ? g : 1));
  denominator = static_cast<unsigned>(k1 / (g ? g : 1));
}

void FloatToFps(double fps, unsigned& numerator, unsigned& denominator) {
  if (fps > 0 && fps < 4e6) {
    const double whole = std::round(fps);
    const double ntsc = std::round(fps * 1.001);
    if (std::fabs(fps - whole) < 1e-5 * fps) {
      numerator = static_cast<unsigned>(whole);
      denominator = 1;
      return;
    }
    if (std::fabs(fps - ntsc / 1.001) < 1e-5 * fps) {
      numerator = static_cast<unsigned>(ntsc * 1000);
      denominator = 1001;
      return;
    }
  }
  FloatToSimplestFps(fps, numerator, denominator);
}

}  // namespace tolvana::fs
