// VobSub(file.idx): the bitmap subtitles of a DVD rip (an .idx with the
// palette, the picture size and the times, and the .sub beside it with the
// pictures) burnt into the picture. The file is read and every subtitle
// decoded when the clip is made (FFmpeg's vobsub reader and DVD subtitle
// decoder); a frame shows the subtitles whose time it lies in, blended by
// their transparency, scaled from the rip's picture size to the clip's. The
// track is the one the .idx names as its default (langidx), else the first.
// Each frame depends on its own source frame: the filter may run on several
// frames at once.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frameserver/filters/common/planar_clip_args.h"
#include "frameserver/filters/core_functions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tolvana::fs {

namespace {

// One subtitle picture in YUV with its opacity, at its place in the rip's picture.
struct Picture {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> luma, u, v, alpha;  // width * height each
};

struct Event {
  double start = 0, end = 0;  // seconds
  std::vector<Picture> pictures;
};

void Yuv(std::uint32_t argb, std::uint8_t& y, std::uint8_t& u, std::uint8_t& v) {
  const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  y = static_cast<std::uint8_t>(std::clamp((66 * r + 129 * g + 25 * b + 128) / 256 + 16, 0, 255));
  u = static_cast<std::uint8_t>(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255));
  v = static_cast<std::uint8_t>(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255));
}

struct Subtitles {
  int width = 720, height = 576;  // the rip's picture
  std::vector<Event> events;
};

// Throws a message on failure.
Subtitles ReadVobSub(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), av_find_input_format("vobsub"), nullptr) < 0)
    throw std::string("cannot open " + path + " as a VobSub index (its .sub must lie beside it)");
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closer(format, [](AVFormatContext* f) {
    avformat_close_input(&f);
  });
  if (avformat_find_stream_info(format, nullptr) < 0) throw std::string(path + " holds no subtitles");
  int stream = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) continue;
    if (stream < 0 || (format->streams[i]->disposition & AV_DISPOSITION_DEFAULT)) stream = static_cast<int>(i);
    if (format->streams[i]->disposition & AV_DISPOSITION_DEFAULT) break;
  }
  if (stream < 0) throw std::string(path + " holds no subtitle track");
  AVStream* st = format->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) throw std::string("no decoder for the subtitles of " + path);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(avcodec_alloc_context3(codec),
                                                                      [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (avcodec_parameters_to_context(decoder.get(), st->codecpar) < 0 || avcodec_open2(decoder.get(), codec, nullptr) < 0)
    throw std::string("cannot decode the subtitles of " + path);
  Subtitles subs;
  if (st->codecpar->width > 0 && st->codecpar->height > 0) {
    subs.width = st->codecpar->width;
    subs.height = st->codecpar->height;
  }
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE) {
      AVSubtitle sub{};
      int got = 0;
      if (avcodec_decode_subtitle2(decoder.get(), &sub, &got, packet) >= 0 && got) {
        const double at = packet->pts * av_q2d(st->time_base);
        Event e;
        e.start = at + sub.start_display_time / 1000.0;
        e.end = sub.end_display_time > sub.start_display_time && sub.end_display_time != UINT32_MAX
                    ? at + sub.end_display_time / 1000.0
                    : -1;  // until the next one
        for (unsigned r = 0; r < sub.num_rects; ++r) {
          const AVSubtitleRect& rect = *sub.rects[r];
          if (rect.type != SUBTITLE_BITMAP || rect.w <= 0 || rect.h <= 0) continue;
          Picture p;
          p.x = rect.x, p.y = rect.y, p.width = rect.w, p.height = rect.h;
          const std::size_t size = static_cast<std::size_t>(rect.w) * rect.h;
          p.luma.resize(size), p.u.resize(size), p.v.resize(size), p.alpha.resize(size);
          const auto* palette = reinterpret_cast<const std::uint32_t*>(rect.data[1]);
          for (int y = 0; y < rect.h; ++y)
            for (int x = 0; x < rect.w; ++x) {
              const std::uint32_t argb = palette[rect.data[0][y * rect.linesize[0] + x]];
              const std::size_t i = static_cast<std::size_t>(y) * rect.w + x;
              Yuv(argb, p.luma[i], p.u[i], p.v[i]);
              p.alpha[i] = static_cast<std::uint8_t>(argb >> 24);
            }
          e.pictures.push_back(std::move(p));
        }
        avsubtitle_free(&sub);
        if (!e.pictures.empty()) subs.events.push_back(std::move(e));
      }
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  std::sort(subs.events.begin(), subs.events.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  for (std::size_t i = 0; i < subs.events.size(); ++i)
    if (subs.events[i].end < 0)
      subs.events[i].end = i + 1 < subs.events.size() ? subs.events[i + 1].start : subs.events[i].start + 5.0;
  return subs;
}

class VobSubClip : public Filter {
 public:
  VobSubClip(ClipPtr child, Subtitles subs) : Filter(std::move(child)), subs_(std::move(subs)) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr src = child_->GetFrame(n);
    const double t = n / vi_.fps();
    FramePtr dst;
    for (const Event& e : subs_.events) {
      if (e.start > t) break;
      if (t >= e.end) continue;
      if (!dst) dst = Frame::Copy(*src);
      for (const Picture& p : e.pictures) Blend(*dst, p);
    }
    return dst ? dst : src;
  }

 private:
  // Each pixel of a plane inside the picture's place, scaled to the clip,
  // takes the subtitle pixel over it by its opacity.
  void Blend(Frame& f, const Picture& pic) const {
    for (int plane = 0; plane < f.plane_count(); ++plane) {
      const int pw = f.row_size(plane), ph = f.plane_height(plane);
      const double sx = static_cast<double>(subs_.width) / pw, sy = static_cast<double>(subs_.height) / ph;
      const std::vector<std::uint8_t>& value = plane == 0 ? pic.luma : plane == 1 ? pic.u : pic.v;
      const int x0 = std::max(0, static_cast<int>(pic.x / sx)), x1 = std::min(pw, static_cast<int>((pic.x + pic.width) / sx));
      const int y0 = std::max(0, static_cast<int>(pic.y / sy)), y1 = std::min(ph, static_cast<int>((pic.y + pic.height) / sy));
      for (int y = y0; y < y1; ++y) {
        const int py = std::min(pic.height - 1, static_cast<int>(y * sy) - pic.y);
        std::uint8_t* row = f.write_ptr(plane) + y * f.pitch(plane);
        for (int x = x0; x < x1; ++x) {
          const int px = std::min(pic.width - 1, static_cast<int>(x * sx) - pic.x);
          if (px < 0 || py < 0) continue;
          const std::size_t i = static_cast<std::size_t>(py) * pic.width + px;
          const int a = pic.alpha[i];
          row[x] = static_cast<std::uint8_t>((row[x] * (255 - a) + value[i] * a + 127) / 255);
        }
      }
    }
  }

  Subtitles subs_;
};

}  // namespace

void RegisterVobSub(FunctionRegistry& r) {
  r.Add("VobSub", "cs", [](const CallArgs& a, Environment&) -> Value {
    RequirePlanarYuv(a);
    try {
      return Value(std::make_shared<VobSubClip>(a.clip(0), ReadVobSub(a[1].as_string())));
    } catch (const std::string& message) {
      a.fail(message);
    }
  });
}

}  // namespace tolvana::fs
