// The tests and measures of picture formats, from the bits of pixel_type.
#include "frameserver/capi/avisynth_c.h"

namespace {

constexpr int kSampleBits16 = AVS_CS_SAMPLE_BITS_16;
constexpr int kSampleBits32 = 2 << 16;
constexpr int kYuva = 1 << 27;
constexpr int kYuv420 = AVS_CS_YV12;
constexpr int kYuv422 = AVS_CS_YV16;
constexpr int kYuv444 = AVS_CS_YV24;

int Bits(const AVS_VideoInfo* p) { return p->pixel_type & AVS_CS_SAMPLE_BITS_MASK; }

// Planar format of the given generic layout and sample bits.
bool IsPlanarAs(const AVS_VideoInfo* p, int layout, int bits) {
  return (p->pixel_type & AVS_CS_PLANAR_MASK) == ((layout | bits) & AVS_CS_PLANAR_FILTER);
}
// The same at any sample size.
bool IsLayout(const AVS_VideoInfo* p, int layout) {
  return (p->pixel_type & AVS_CS_PLANAR_MASK & ~AVS_CS_SAMPLE_BITS_MASK) == (layout & AVS_CS_PLANAR_FILTER);
}

bool IsPlanarYuv(const AVS_VideoInfo* p) {
  return (p->pixel_type & AVS_CS_PLANAR) && (p->pixel_type & (AVS_CS_YUV | kYuva)) &&
         !(p->pixel_type & AVS_CS_INTERLEAVED);
}

int ComponentSize(const AVS_VideoInfo* p) {
  switch (Bits(p) >> 16) {
    case 0:
      return 1;
    case 2:
      return 4;
    default:
      return 2;
  }
}

// Subsampling of the chroma planes as a shift, from the 3-bit fields.
int Shift(int field) { return field == 3 ? 0 : field == 0 ? 1 : 2; }

}  // namespace

extern "C" {

AVSC_API(int, avs_is_yv24)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv444, 0); }
AVSC_API(int, avs_is_yv16)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv422, 0); }
AVSC_API(int, avs_is_yv12)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv420, 0); }
AVSC_API(int, avs_is_yv411)(const AVS_VideoInfo* p) { return IsPlanarAs(p, AVS_CS_YV411, 0); }
AVSC_API(int, avs_is_y8)(const AVS_VideoInfo* p) { return IsPlanarAs(p, AVS_CS_Y8, 0); }
AVSC_API(int, avs_is_444)(const AVS_VideoInfo* p) { return IsLayout(p, kYuv444); }
AVSC_API(int, avs_is_422)(const AVS_VideoInfo* p) { return IsLayout(p, kYuv422); }
AVSC_API(int, avs_is_420)(const AVS_VideoInfo* p) { return IsLayout(p, kYuv420); }
AVSC_API(int, avs_is_y)(const AVS_VideoInfo* p) { return IsLayout(p, AVS_CS_Y8); }
AVSC_API(int, avs_is_yuva)(const AVS_VideoInfo* p) { return !!(p->pixel_type & kYuva); }
AVSC_API(int, avs_is_planar_rgb)(const AVS_VideoInfo* p) {
  return (p->pixel_type & AVS_CS_PLANAR) && (p->pixel_type & AVS_CS_BGR) && (p->pixel_type & 1);
}
AVSC_API(int, avs_is_planar_rgba)(const AVS_VideoInfo* p) {
  return (p->pixel_type & AVS_CS_PLANAR) && (p->pixel_type & AVS_CS_BGR) && (p->pixel_type & 2);
}
AVSC_API(int, avs_is_rgb48)(const AVS_VideoInfo* p) {
  return (p->pixel_type & AVS_CS_BGR24) == AVS_CS_BGR24 && Bits(p) == kSampleBits16;
}
AVSC_API(int, avs_is_rgb64)(const AVS_VideoInfo* p) {
  return (p->pixel_type & AVS_CS_BGR32) == AVS_CS_BGR32 && Bits(p) == kSampleBits16;
}
AVSC_API(int, avs_is_yuv444p16)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv444, kSampleBits16); }
AVSC_API(int, avs_is_yuv422p16)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv422, kSampleBits16); }
AVSC_API(int, avs_is_yuv420p16)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv420, kSampleBits16); }
AVSC_API(int, avs_is_y16)(const AVS_VideoInfo* p) { return IsPlanarAs(p, AVS_CS_Y8, kSampleBits16); }
AVSC_API(int, avs_is_yuv444ps)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv444, kSampleBits32); }
AVSC_API(int, avs_is_yuv422ps)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv422, kSampleBits32); }
AVSC_API(int, avs_is_yuv420ps)(const AVS_VideoInfo* p) { return IsPlanarAs(p, kYuv420, kSampleBits32); }
AVSC_API(int, avs_is_y32)(const AVS_VideoInfo* p) { return IsPlanarAs(p, AVS_CS_Y8, kSampleBits32); }

AVSC_API(int, avs_is_color_space)(const AVS_VideoInfo* p, int c_space) {
  if (p->pixel_type & AVS_CS_PLANAR) return (p->pixel_type & AVS_CS_PLANAR_MASK) == (c_space & AVS_CS_PLANAR_FILTER);
  return (p->pixel_type & c_space) == c_space;
}

AVSC_API(int, avs_component_size)(const AVS_VideoInfo* p) { return ComponentSize(p); }

AVSC_API(int, avs_bits_per_component)(const AVS_VideoInfo* p) {
  switch (Bits(p) >> 16) {
    case 0:
      return 8;
    case 1:
      return 16;
    case 2:
      return 32;
    case 5:
      return 10;
    case 6:
      return 12;
    case 7:
      return 14;
    default:
      return 8;
  }
}

AVSC_API(int, avs_num_components)(const AVS_VideoInfo* p) {
  if (avs_is_y(p)) return 1;
  if ((p->pixel_type & kYuva) || avs_is_rgb32(p) || avs_is_rgb64(p) || avs_is_planar_rgba(p)) return 4;
  return p->pixel_type ? 3 : 0;
}

AVSC_API(int, avs_get_plane_width_subsampling)(const AVS_VideoInfo* p, int plane) {
  if (!IsPlanarYuv(p) || !(plane & (AVS_PLANAR_U | AVS_PLANAR_V))) return 0;
  return Shift(p->pixel_type & AVS_CS_SUB_WIDTH_MASK);
}

AVSC_API(int, avs_get_plane_height_subsampling)(const AVS_VideoInfo* p, int plane) {
  if (!IsPlanarYuv(p) || !(plane & (AVS_PLANAR_U | AVS_PLANAR_V))) return 0;
  return Shift((p->pixel_type & AVS_CS_SUB_HEIGHT_MASK) >> 8);
}

AVSC_API(int, avs_bytes_from_pixels)(const AVS_VideoInfo* p, int pixels) {
  if (p->pixel_type & AVS_CS_PLANAR) return pixels * ComponentSize(p);
  if (avs_is_yuy2(p)) return pixels * 2;
  if (avs_is_rgb24(p)) return pixels * 3;
  if (avs_is_rgb32(p)) return pixels * 4;
  if (avs_is_rgb48(p)) return pixels * 6;
  if (avs_is_rgb64(p)) return pixels * 8;
  return 0;
}

AVSC_API(int, avs_bits_per_pixel)(const AVS_VideoInfo* p) {
  if (!(p->pixel_type & AVS_CS_PLANAR) || avs_is_y(p)) return avs_bytes_from_pixels(p, 1) * 8;
  int bits = avs_bits_per_component(p);
  if (ComponentSize(p) == 2) bits = 16;
  int shift = avs_get_plane_width_subsampling(p, AVS_PLANAR_U) + avs_get_plane_height_subsampling(p, AVS_PLANAR_U);
  int planes = avs_num_components(p);
  return bits + (planes - 1 - ((p->pixel_type & kYuva) ? 1 : 0)) * (bits >> shift) +
         ((p->pixel_type & kYuva) ? bits : 0);
}

AVSC_API(int, avs_row_size)(const AVS_VideoInfo* p, int plane) {
  int row = avs_bytes_from_pixels(p, p->width);
  if (plane & (AVS_PLANAR_U | AVS_PLANAR_V)) {
    if (!IsPlanarYuv(p) || avs_is_y(p)) return 0;
    row = avs_bytes_from_pixels(p, p->width >> avs_get_plane_width_subsampling(p, plane));
  }
  if (plane & AVS_PLANAR_ALIGNED) row = (row + 15) & ~15;
  return row;
}

AVSC_API(int, avs_bmp_size)(const AVS_VideoInfo* p) {
  auto aligned = [](int row) { return (row + 3) & ~3; };
  int size = aligned(avs_row_size(p, AVS_PLANAR_Y)) * p->height;
  if (IsPlanarYuv(p) && !avs_is_y(p)) {
    int chroma_rows = p->height >> avs_get_plane_height_subsampling(p, AVS_PLANAR_U);
    size += 2 * aligned(avs_row_size(p, AVS_PLANAR_U)) * chroma_rows;
  }
  return size;
}

}  // extern "C"
