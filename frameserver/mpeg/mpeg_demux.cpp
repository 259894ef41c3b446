#include "frameserver/mpeg/mpeg_demux.h"

#include <climits>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tolvana::mpeg {

namespace {

const char* FormatName(StreamKind kind) {
  switch (kind) {
    case StreamKind::Elementary:
      return "mpegvideo";
    case StreamKind::Transport:
      return "mpegts";
    case StreamKind::Program:
      break;
  }
  return "mpeg";
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

MpegDemux::MpegDemux(const FileSequence& sequence) { Open(sequence, nullptr); }

MpegDemux::MpegDemux(const FileSequence& sequence, StreamKind kind) { Open(sequence, FormatName(kind)); }

void MpegDemux::Open(const FileSequence& sequence, const char* format) {
  avio_ = OpenSequenceAvio(sequence);
  context_ = avformat_alloc_context();
  if (!context_) throw std::runtime_error("out of memory");
  context_->pb = avio_.get();
  context_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
  const AVInputFormat* input = format ? av_find_input_format(format) : nullptr;
  const std::string name = sequence.files().empty() ? "" : sequence.files().front();
  const int opened = avformat_open_input(&context_, name.c_str(), input, nullptr);
  if (opened < 0) {
    context_ = nullptr;  // freed by avformat_open_input
    throw std::runtime_error("cannot read \"" + name + "\": " + AvError(opened));
  }
  const std::string found = context_->iformat->name;
  if (found == "mpeg")
    kind_ = StreamKind::Program;
  else if (found == "mpegts")
    kind_ = StreamKind::Transport;
  else if (found == "mpegvideo")
    kind_ = StreamKind::Elementary;
  else
    throw std::runtime_error("\"" + name + "\" is no MPEG program, transport or elementary video stream (" + found +
                             ")");
}

MpegDemux::~MpegDemux() {
  if (context_) avformat_close_input(&context_);
}

AVStream* MpegDemux::stream(int index) const {
  return index >= 0 && unsigned(index) < context_->nb_streams ? context_->streams[index] : nullptr;
}

int MpegDemux::streamCount() const { return int(context_->nb_streams); }

bool MpegDemux::IsMpegVideo(int index, int pid) const {
  const AVStream* st = stream(index);
  if (!st || st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return false;
  const AVCodecID codec = st->codecpar->codec_id;
  if (codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO) return false;
  return pid < 0 || kind_ != StreamKind::Transport || st->id == pid;
}

bool MpegDemux::HasPid(int pid) const {
  for (unsigned i = 0; i < context_->nb_streams; ++i)
    if (context_->streams[i]->id == pid) return true;
  return false;
}

bool MpegDemux::Read(AVPacket* packet) {
  const int got = av_read_frame(context_, packet);
  if (got == AVERROR_EOF) return false;
  if (got < 0) {
    // A damaged end reads as the end: what was read stands.
    if (avio_feof(context_->pb)) return false;
    throw std::runtime_error("cannot read the stream: " + AvError(got));
  }
  return true;
}

void MpegDemux::Seek(std::int64_t position) {
  const int sought = avformat_seek_file(context_, -1, INT64_MIN, position, INT64_MAX, AVSEEK_FLAG_BYTE);
  if (sought < 0) throw std::runtime_error("cannot seek in the stream: " + AvError(sought));
}

std::int64_t PacketPts90k(const MpegDemux& demux, const AVPacket* packet) {
  if (packet->pts == AV_NOPTS_VALUE) return INT64_MIN;
  const AVStream* st = demux.stream(packet->stream_index);
  if (!st) return INT64_MIN;
  return av_rescale_q(packet->pts, st->time_base, AVRational{1, 90000});
}

}  // namespace tolvana::mpeg
