// Pictures turned, mirrored, stacked and letterboxed: FlipVertical,
// FlipHorizontal, TurnLeft, TurnRight, Turn180, StackHorizontal,
// StackVertical and Letterbox. Each frame depends on its own source frames
// alone: several frames may be made at once.
#include <algorithm>
#include <cstring>
#include <vector>

#include "frameserver/core/limits.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/common/pixels.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

// Row `y` of the picture (0 = top) in a plane; RGB is stored bottom-up.
const std::uint8_t* PictureRow(const Frame& f, int plane, int y) {
  const bool rgb = f.pixel_type() == PixelType::RGB24 || f.pixel_type() == PixelType::RGB32;
  const int row = rgb ? f.plane_height(plane) - 1 - y : y;
  return f.read_ptr(plane) + row * f.pitch(plane);
}
std::uint8_t* PictureRow(Frame& f, int plane, int y) {
  return const_cast<std::uint8_t*>(PictureRow(static_cast<const Frame&>(f), plane, y));
}

// Bytes of one pixel in a plane: the interleaved formats' 2 (YUY2 counts
// pairs of pixels as 4), 3 or 4; planar planes 1.
int PixelBytes(const VideoInfo& vi) { return vi.is_rgb32() ? 4 : vi.is_rgb24() ? 3 : 1; }

enum class Mirror { Vertical, Horizontal, Both };

class MirrorClip : public Filter {
 public:
  MirrorClip(ClipPtr child, Mirror mirror) : Filter(std::move(child)), mirror_(mirror) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr src = child_->GetFrame(n);
    FramePtr dst = Frame::Create(vi_);
    const bool flip_rows = mirror_ != Mirror::Horizontal, flip_columns = mirror_ != Mirror::Vertical;
    for (int p = 0; p < src->plane_count(); ++p) {
      const int rows = src->plane_height(p), bytes = src->row_size(p);
      for (int y = 0; y < rows; ++y) {
        const std::uint8_t* s = PictureRow(*src, p, flip_rows ? rows - 1 - y : y);
        std::uint8_t* d = PictureRow(*dst, p, y);
        if (!flip_columns) {
          std::memcpy(d, s, bytes);
        } else if (vi_.is_yuy2()) {
          // Pairs of pixels in reverse order, the two lumas of each swapped.
          for (int x = 0; x + 4 <= bytes; x += 4) {
            const std::uint8_t* m = s + bytes - 4 - x;
            d[x] = m[2], d[x + 1] = m[1], d[x + 2] = m[0], d[x + 3] = m[3];
          }
        } else {
          const int bpp = PixelBytes(vi_);
          for (int x = 0; x + bpp <= bytes; x += bpp) std::memcpy(d + x, s + bytes - bpp - x, bpp);
        }
      }
    }
    return dst;
  }

 private:
  Mirror mirror_;
};

// A quarter turn: to the left (counter-clockwise) or to the right.
class QuarterTurn : public Filter {
 public:
  QuarterTurn(ClipPtr child, bool left) : Filter(std::move(child)), left_(left) { std::swap(vi_.width, vi_.height); }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr src = child_->GetFrame(n);
    FramePtr dst = Frame::Create(vi_);
    const int bpp = PixelBytes(vi_);
    for (int p = 0; p < src->plane_count(); ++p) {
      const int in_w = src->row_size(p) / bpp, in_h = src->plane_height(p);
      std::vector<const std::uint8_t*> rows(in_h);
      for (int y = 0; y < in_h; ++y) rows[y] = PictureRow(*src, p, y);
      // In tiles of output rows and columns, so that the input rows a tile
      // reads stay in the cache while its columns are read.
      constexpr int kTile = 32;
      for (int y0 = 0; y0 < in_w; y0 += kTile)
        for (int x0 = 0; x0 < in_h; x0 += kTile) {
          const int y1 = std::min(y0 + kTile, in_w), x1 = std::min(x0 + kTile, in_h);
          for (int y = y0; y < y1; ++y) {
            std::uint8_t* d = PictureRow(*dst, p, y);
            // Left: output row y is input column in_w-1-y, read top to bottom;
            // right: input column y, read bottom to top.
            const int column = left_ ? in_w - 1 - y : y;
            if (bpp == 1) {
              for (int x = x0; x < x1; ++x) d[x] = rows[left_ ? x : in_h - 1 - x][column];
              continue;
            }
            for (int x = x0; x < x1; ++x) std::memcpy(d + x * bpp, rows[left_ ? x : in_h - 1 - x] + column * bpp, bpp);
          }
        }
    }
    return dst;
  }

 private:
  bool left_;
};

// Clips side by side or one above the other; the first gives the format,
// the rate and the sound, and the longest the length (the others show
// their last frame past their end).
class Stack : public Clip {
 public:
  Stack(std::vector<ClipPtr> clips, bool horizontal) : clips_(std::move(clips)), horizontal_(horizontal) {
    vi_ = clips_[0]->GetVideoInfo();
    for (std::size_t i = 1; i < clips_.size(); ++i) {
      const VideoInfo& v = clips_[i]->GetVideoInfo();
      (horizontal_ ? vi_.width : vi_.height) += horizontal_ ? v.width : v.height;
      vi_.num_frames = std::max(vi_.num_frames, v.num_frames);
    }
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr dst = Frame::Create(vi_);
    int offset = 0;  // pixels (horizontal) or rows (vertical) of the clips before
    for (const ClipPtr& c : clips_) {
      FramePtr src = c->GetFrame(n);
      for (int p = 0; p < src->plane_count(); ++p) {
        const int shift_x = p ? vi_.chroma_shift_x() : 0, shift_y = p ? vi_.chroma_shift_y() : 0;
        const int byte_offset = horizontal_ ? (offset >> shift_x) * PixelBytes(vi_) * (vi_.is_yuy2() ? 2 : 1) : 0;
        const int row_offset = horizontal_ ? 0 : offset >> shift_y;
        for (int y = 0; y < src->plane_height(p); ++y)
          std::memcpy(PictureRow(*dst, p, y + row_offset) + byte_offset, PictureRow(*src, p, y), src->row_size(p));
      }
      offset += horizontal_ ? c->GetVideoInfo().width : c->GetVideoInfo().height;
    }
    return dst;
  }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    clips_[0]->GetAudio(buffer, start, count);
  }
  bool Parity(int n) override { return clips_[0]->GetParity(n); }

 private:
  std::vector<ClipPtr> clips_;
  bool horizontal_;
};

// Rows at the top and bottom, and columns at the left and right, filled
// with a colour; the picture keeps its size.
class Letterbox : public Filter {
 public:
  Letterbox(ClipPtr child, int top, int bottom, int left, int right, std::uint32_t color)
      : Filter(std::move(child)), top_(top), bottom_(bottom), left_(left), right_(right), color_(color) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr dst = Frame::Copy(*child_->GetFrame(n));
    const Yuv yuv = RgbToYuv(color_);
    const std::uint8_t values[3] = {yuv.y, yuv.u, yuv.v};
    const int w = vi_.width, h = vi_.height;
    const struct {
      int x, y, width, height;
    } bands[] = {{0, 0, w, top_}, {0, h - bottom_, w, bottom_}, {0, 0, left_, h}, {w - right_, 0, right_, h}};
    for (const auto& b : bands) {
      if (b.width <= 0 || b.height <= 0) continue;
      if (vi_.is_rgb()) {
        const int bpp = PixelBytes(vi_);
        const std::uint8_t px[4] = {std::uint8_t(color_), std::uint8_t(color_ >> 8), std::uint8_t(color_ >> 16),
                                    std::uint8_t(color_ >> 24)};
        for (int y = b.y; y < b.y + b.height; ++y)
          for (int x = b.x; x < b.x + b.width; ++x) std::memcpy(PictureRow(*dst, 0, y) + x * bpp, px, bpp);
      } else if (vi_.is_yuy2()) {
        for (int y = b.y; y < b.y + b.height; ++y)
          for (int x = b.x / 2 * 4; x < (b.x + b.width) / 2 * 4; x += 4) {
            std::uint8_t* d = PictureRow(*dst, 0, y) + x;
            d[0] = d[2] = yuv.y, d[1] = yuv.u, d[3] = yuv.v;
          }
      } else {
        for (int p = 0; p < dst->plane_count(); ++p) {
          const int sx = p ? vi_.chroma_shift_x() : 0, sy = p ? vi_.chroma_shift_y() : 0;
          FillRect(dst->write_ptr(p), dst->pitch(p), b.x >> sx, b.y >> sy, b.width >> sx, b.height >> sy, values[p]);
        }
      }
    }
    return dst;
  }

 private:
  int top_, bottom_, left_, right_;
  std::uint32_t color_;
};

const VideoInfo& RequireVideo(const Args& a) {
  const VideoInfo& vi = a.clip("clip").get()->GetVideoInfo();
  if (!vi.has_video()) a.fail("the clip has no video");
  return vi;
}

constexpr Param kClipOnly[] = {ClipParam("clip")};
constexpr Param kStackParams[] = {ClipsParam("clips")};
constexpr Param kLetterboxParams[] = {ClipParam("clip"),   IntParam("top", 0, 0).Required(),
                                      IntParam("bottom", 0, 0).Required(), IntParam("x1", 0, 0),
                                      IntParam("x2", 0, 0), IntParam("color", 0)};

void AddMirror(FunctionRegistry& r, const char* name, Mirror mirror) {
  AddFunction(r, name, kClipOnly, [mirror](const Args& a, Environment&) {
    RequireVideo(a);
    return Value(std::make_shared<MirrorClip>(a.clip("clip"), mirror));
  });
}

void AddTurn(FunctionRegistry& r, const char* name, bool left) {
  AddFunction(r, name, kClipOnly, [left](const Args& a, Environment& env) -> Value {
    const VideoInfo& vi = RequireVideo(a);
    // A quarter turn swaps the subsampling of the two directions: YUY2 and
    // YV16 are turned as YV24, and their chroma halved across again.
    if (vi.is_yuy2() || vi.chroma_shift_x() != vi.chroma_shift_y()) {
      if (vi.height % 2) a.fail(std::string("a ") + PixelTypeName(vi.pixel_type) + " picture of an odd height cannot be turned");
      ClipPtr full = env.Invoke("ConvertToYV24", {a.value("clip")}).as_clip();
      ClipPtr turned = std::make_shared<QuarterTurn>(full, left);
      return env.Invoke(std::string("ConvertTo") + PixelTypeName(vi.pixel_type), {Value(turned)});
    }
    return Value(std::make_shared<QuarterTurn>(a.clip("clip"), left));
  });
}

void AddStack(FunctionRegistry& r, const char* name, bool horizontal) {
  AddFunction(r, name, kStackParams, [horizontal](const Args& a, Environment&) {
    std::vector<ClipPtr> clips = a.clips("clips");
    const VideoInfo& first = clips[0]->GetVideoInfo();
    if (!first.has_video()) a.fail("the clips must have video");
    std::int64_t size = 0;
    for (const ClipPtr& c : clips) {
      const VideoInfo& v = c->GetVideoInfo();
      if (v.pixel_type != first.pixel_type) a.fail("the clips differ in colour format");
      if (horizontal ? v.height != first.height : v.width != first.width)
        a.fail(horizontal ? "the clips differ in height" : "the clips differ in width");
      size += horizontal ? v.width : v.height;
    }
    RequireFrameSize(a.call(), horizontal ? size : first.width, horizontal ? first.height : size, first.pixel_type);
    return Value(std::make_shared<Stack>(std::move(clips), horizontal));
  });
}

}  // namespace

void RegisterPictureLayout(FunctionRegistry& r) {
  AddMirror(r, "FlipVertical", Mirror::Vertical);
  AddMirror(r, "FlipHorizontal", Mirror::Horizontal);
  AddMirror(r, "Turn180", Mirror::Both);
  AddTurn(r, "TurnLeft", true);
  AddTurn(r, "TurnRight", false);
  AddStack(r, "StackHorizontal", true);
  AddStack(r, "StackVertical", false);
  AddFunction(r, "Letterbox", kLetterboxParams, [](const Args& a, Environment&) -> Value {
    const VideoInfo& vi = RequireVideo(a);
    const int top = a.Int("top"), bottom = a.Int("bottom"), left = a.Int("x1"), right = a.Int("x2");
    if (top + bottom > vi.height || left + right > vi.width) a.fail("the bands are larger than the picture");
    // The bands stand on whole chroma samples.
    const int mx = (1 << vi.chroma_shift_x()) - 1 | (vi.is_yuy2() ? 1 : 0), my = (1 << vi.chroma_shift_y()) - 1;
    if ((top | bottom) & my || (left | right) & mx) a.fail("the bands must be whole chroma samples wide and high");
    return Value(std::make_shared<Letterbox>(a.clip("clip"), top, bottom, left, right,
                                             static_cast<std::uint32_t>(a.Int("color"))));
  });
}

}  // namespace tolvana::fs
