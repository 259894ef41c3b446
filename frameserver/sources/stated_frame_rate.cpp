#include "frameserver/sources/stated_frame_rate.h"

#include <climits>
#include <memory>

#include "frameserver/mpeg/picture_scanner.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tolvana::fs {

namespace {

mpeg::Rate RateOf(AVRational q) {
  if (q.num <= 0 || q.den <= 0) return {};
  av_reduce(&q.num, &q.den, q.num, q.den, INT_MAX);
  return {unsigned(q.num), unsigned(q.den)};
}

bool StartsWith(const char* text, const char* prefix) { return std::string(text).rfind(prefix, 0) == 0; }

// The rate of the sequence header that libavformat keeps as the stream's
// extradata (MPEG-1/2 video); 0/1 without one.
mpeg::Rate SequenceHeaderRate(const AVCodecParameters& codec) {
  if (codec.codec_id != AV_CODEC_ID_MPEG1VIDEO && codec.codec_id != AV_CODEC_ID_MPEG2VIDEO) return {};
  if (!codec.extradata || codec.extradata_size <= 0) return {};
  mpeg::PictureScanner::Listener none;
  mpeg::PictureScanner scanner(none);
  scanner.Feed(codec.extradata, std::size_t(codec.extradata_size), 0);
  scanner.Finish();
  return mpeg::FrameRateOf(scanner.sequence());
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

}  // namespace

mpeg::Rate StatedFrameRate(const std::string& path, int stream) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return {};
  std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  const char* format = input->iformat->name;
  // These three state the rate in the headers read on opening.
  const bool by_header = StartsWith(format, "avi") || StartsWith(format, "matroska") || StartsWith(format, "mov");
  if (!by_header && avformat_find_stream_info(input.get(), nullptr) < 0) return {};
  if (stream < 0 || unsigned(stream) >= input->nb_streams) return {};
  const AVStream& st = *input->streams[stream];
  if (st.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return {};
  if (StartsWith(format, "avi")) return RateOf(av_inv_q(st.time_base));
  if (StartsWith(format, "matroska")) return RateOf(st.avg_frame_rate);
  if (StartsWith(format, "mov")) return RateOf(st.r_frame_rate);
  if (mpeg::Rate rate = SequenceHeaderRate(*st.codecpar); rate.num > 0) return rate;
  return RateOf(st.r_frame_rate);
}

}  // namespace tolvana::fs
