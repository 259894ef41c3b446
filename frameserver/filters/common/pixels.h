#pragma once
// Small pixel helpers shared by the filters: colours and plane fills.
#include <cstdint>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

struct Yuv {
  std::uint8_t y, u, v;
};

// An $AARRGGBB colour as studio-range BT.601 YUV.
Yuv RgbToYuv(std::uint32_t argb);

// Fills the whole frame with one colour: `argb` for RGB frames (alpha in the
// top byte), `yuv` for YUV frames ($00YYUUVV as the color_yuv parameters
// write it).
void FillFrame(Frame& frame, std::uint32_t argb, std::uint32_t yuv);

// Fills a rectangle of a plane with one byte value.
void FillRect(std::uint8_t* data, int pitch, int x_bytes, int y, int width_bytes, int rows, std::uint8_t value);

// Picture line `y` (0 = top) of an RGB frame's memory, which is stored bottom-up.
inline std::uint8_t* RgbLine(Frame& f, int y) { return f.write_ptr() + (f.height() - 1 - y) * f.pitch(); }
inline const std::uint8_t* RgbLine(const Frame& f, int y) { return f.read_ptr() + (f.height() - 1 - y) * f.pitch(); }

// A frame rate given as a float as a fraction, as AssumeFPS(float) makes
// it: the simplest fraction that stands for the same 32-bit float (23.976
// gives 2997/125, 25.0 gives 25/1). 0/1 for rates that are not positive.
void FloatToSimplestFps(double fps, unsigned& numerator, unsigned& denominator);

// A rate read from a source or a player's text as a fraction: whole numbers
// and the NTSC rates (n * 1000 / 1001, within 10 ppm) exactly, otherwise as
// FloatToSimplestFps.
void FloatToFps(double fps, unsigned& numerator, unsigned& denominator);

}  // namespace tolvana::fs
