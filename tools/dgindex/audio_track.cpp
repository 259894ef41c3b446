/*
 * Turns the packets of one audio stream into a demuxed file whose name carries the track id, the
 * format and the delay against the video. Packet skips data up to the first timed frame start,
 * Describe learns the format from a parser or, for LPCM, from the decoder, and Take passes the
 * bytes on. The name needs both the format and the video's start, so bytes are held in memory
 * until both are known; Open then creates the file and writes the held bytes first. Finish comes
 * last, completing the WAV sizes and removing a file that failed.
 */
#include "tools/dgindex/audio_track.h"

#include <climits>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace tolvana::dgindex {

namespace {

// The texts also steer the code: the formatting tests for "AC3" and "LPCM", and "wav" decides
// whether a header is written.
struct Kind {
  AVCodecID codec;
  const char* name;
  const char* extension;
};
// A codec added here is accepted by IsIndexedAudio at once, but also needs its sync test in
// FirstFrameAt, whose default takes the first byte as a frame start.
constexpr Kind kKinds[] = {
    {AV_CODEC_ID_AC3, "AC3", "ac3"},      {AV_CODEC_ID_EAC3, "AC3", "ac3"}, {AV_CODEC_ID_MP1, "MPA", "mpa"},
    {AV_CODEC_ID_MP2, "MPA", "mpa"},      {AV_CODEC_ID_MP3, "MPA", "mpa"},  {AV_CODEC_ID_DTS, "DTS", "dts"},
    {AV_CODEC_ID_AAC, "AAC", "aac"},      {AV_CODEC_ID_PCM_DVD, "LPCM", "wav"},
};

const Kind* KindOf(int codec) {
  for (const Kind& k : kKinds)
    if (k.codec == codec) return &k;
  return nullptr;
}

// Where the first frame begins that a frame header of the codec starts:
// the sync word and header fields that can be valid. `size` when none does.
std::size_t FirstFrameAt(AVCodecID codec, const std::uint8_t* d, std::size_t size) {
  // The tests read up to d[i + 3]; the bound keeps them inside the packet.
  for (std::size_t i = 0; i + 4 < size; ++i) {
    switch (codec) {
      case AV_CODEC_ID_AC3:
      case AV_CODEC_ID_EAC3:
        if (d[i] == 0x0b && d[i + 1] == 0x77) return i;
        break;
      case AV_CODEC_ID_MP1:
      case AV_CODEC_ID_MP2:
      case AV_CODEC_ID_MP3:
        // 11 sync bits, a version and a layer that exist, a bit rate and
        // a sample rate that exist.
        if (d[i] == 0xff && (d[i + 1] & 0xe0) == 0xe0 && (d[i + 1] & 0x18) != 0x08 && (d[i + 1] & 0x06) != 0 &&
            (d[i + 2] & 0xf0) != 0xf0 && (d[i + 2] & 0x0c) != 0x0c)
          return i;
        break;
      case AV_CODEC_ID_DTS:
        if (d[i] == 0x7f && d[i + 1] == 0xfe && d[i + 2] == 0x80 && d[i + 3] == 0x01) return i;
        break;
      case AV_CODEC_ID_AAC:
        // The version and protection bits are free, but the layer bits must be zero: ff f1 passes,
        // while the MP3 header ff fb masks to f2 and does not.
        if (d[i] == 0xff && (d[i + 1] & 0xf6) == 0xf0) return i;
        break;
      default:
        return 0;
    }
  }
  return size;
}

// A PTS has 33 bits, so it starts again at zero after about 26.5 hours of 90 kHz ticks.
constexpr std::int64_t kPtsWrap = std::int64_t(1) << 33;

// Lowest byte first whatever the host's byte order: 48000 in four bytes becomes 80 bb 00 00.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

}  // namespace

// Outside transport streams 0x1c0 becomes c0, while 0x80 is below 0x100 and stays. A PID is kept
// whole, as it can exceed one byte.
int TrackIdOf(const AVStream* stream, mpeg::StreamKind kind) {
  if (kind == mpeg::StreamKind::Transport) return stream->id;
  return stream->id >= 0x100 ? stream->id & 0xff : stream->id;
}

std::string TrackIdText(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%02x", unsigned(id));
  return text;
}

std::string TrackNameOf(mpeg::StreamKind kind, int id) {
  if (kind == mpeg::StreamKind::Transport) {
    char text[16];
    std::snprintf(text, sizeof text, "PID %03x", unsigned(id));
    return text;
  }
  std::string name = "T";
  return name.append(TrackIdText(id));
}

// Must hold before an AudioTrack is made for the stream, because Describe relies on KindOf finding
// the codec.
bool IsIndexedAudio(const AVStream* stream) {
  return stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && KindOf(stream->codecpar->codec_id) != nullptr;
}

// Rates are cut to whole thousands, so 44100 Hz shows as 44K. A bit rate of 0 is left out.
std::string AudioFacts::LogText() const {
  char text[96];
  if (codec == "AC3")
    std::snprintf(text, sizeof text, "%s %d/%d %dK", codec.c_str(), front, rear, sampleRate / 1000);
  else
    std::snprintf(text, sizeof text, "%s %dch %dK", codec.c_str(), channels, sampleRate / 1000);
  std::string line = text;
  if (codec == "LPCM")
    std::snprintf(text, sizeof text, " %dbit", bits);
  else if (bitRate > 0)
    std::snprintf(text, sizeof text, " %lldK", static_cast<long long>(bitRate / 1000));
  else
    text[0] = '\0';
  return line.append(text);
}

// Stereo LPCM of 16 bits at 48000 Hz gives "2ch 48K 16bit". AC3 has an underscore where LogText
// has a slash, which a file name cannot hold.
std::string AudioFacts::NameText() const {
  char text[64];
  if (codec == "AC3")
    std::snprintf(text, sizeof text, "%d_%dch", front, rear);
  else
    std::snprintf(text, sizeof text, "%dch", channels);
  std::string name = text;
  if (codec == "LPCM")
    std::snprintf(text, sizeof text, " %dK %dbit", sampleRate / 1000, bits);
  else if (bitRate > 0)
    std::snprintf(text, sizeof text, " %lldKbps", static_cast<long long>(bitRate / 1000));
  else
    text[0] = '\0';
  return name.append(text);
}

// Only LPCM gets a decoder. For the other codecs codec_ is just the place where the parser leaves
// the sample rate and channels; without a parser facts_ stays empty and no file is made.
AudioTrack::AudioTrack(const AVStream* stream, mpeg::StreamKind kind, const std::string& base, bool demux)
    : kind_(kind), id_(TrackIdOf(stream, kind)), codecId_(stream->codecpar->codec_id), base_(base), demux_(demux) {
  const AVCodec* decoder = codecId_ == AV_CODEC_ID_PCM_DVD ? avcodec_find_decoder(AV_CODEC_ID_PCM_DVD) : nullptr;
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_) throw std::bad_alloc();
  codec_->codec_id = AVCodecID(codecId_);
  if (decoder) {
    if (avcodec_open2(codec_, decoder, nullptr) < 0) throw std::runtime_error("cannot open the LPCM decoder");
  } else {
    parser_ = av_parser_init(codecId_);
  }
}

AudioTrack::~AudioTrack() {
  if (parser_) av_parser_close(parser_);
  avcodec_free_context(&codec_);
  if (file_) std::fclose(file_);
}

void AudioTrack::Packet(const std::uint8_t* data, std::size_t size, std::int64_t pts) {
  if (failed_) return;
  if (!firstPts_) {
    // The track starts with the first frame that a packet with a time
    // begins: that time is the frame's. Bytes before it end a frame whose
    // start was not read.
    if (pts == INT64_MIN) return;
    const std::size_t sync = codecId_ == AV_CODEC_ID_PCM_DVD ? 0 : FirstFrameAt(AVCodecID(codecId_), data, size);
    // firstPts_ is still empty here, so the next packet with a time is searched in turn.
    if (sync >= size) return;
    firstPts_ = pts;
    data += sync;
    size -= sync;
  }
  if (codecId_ == AV_CODEC_ID_PCM_DVD) {
    Decode(data, size);
    return;
  }
  if (!facts_ && parser_) Describe(data, size);
  Take(data, size);
}

// The copy made by av_new_packet has the zeroed padding that a decoder may read past the data. A
// packet that cannot be decoded is dropped without failing the track.
void AudioTrack::Decode(const std::uint8_t* data, std::size_t size) {
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (packet && frame && av_new_packet(packet, int(size)) == 0) {
    std::memcpy(packet->data, data, size);
    if (avcodec_send_packet(codec_, packet) == 0) {
      while (avcodec_receive_frame(codec_, frame) == 0) {
        // The decoder has set the rate and channels by now, and with no parser Describe reads them
        // straight from codec_.
        if (!facts_) Describe(nullptr, 0);
        const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
        Take(frame->data[0],
             std::size_t(frame->nb_samples) * std::size_t(bytes) * std::size_t(frame->ch_layout.nb_channels));
      }
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
}

// Leaves facts_ empty when the data does not suffice; Packet then tries again with the next
// payload. The parser's output is ignored, since Packet passes the original bytes to Take.
void AudioTrack::Describe(const std::uint8_t* data, std::size_t size) {
  // The parser fills in the codec context from the first frames.
  while (parser_ && size > 0 && codec_->sample_rate <= 0) {
    std::uint8_t* out = nullptr;
    int outSize = 0;
    const int used = av_parser_parse2(parser_, codec_, &out, &outSize, data, int(size), AV_NOPTS_VALUE,
                                      AV_NOPTS_VALUE, 0);
    // A parser that takes nothing would otherwise be given the same bytes forever.
    if (used <= 0) break;
    data += used;
    size -= std::size_t(used);
  }
  if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) return;
  const Kind* kind = KindOf(codecId_);
  AudioFacts f;
  f.codec = kind->name;
  f.extension = kind->extension;
  f.sampleRate = codec_->sample_rate;
  f.channels = codec_->ch_layout.nb_channels;
  f.bitRate = codec_->bit_rate;
  f.bits = codec_->bits_per_raw_sample > 0 ? codec_->bits_per_raw_sample
                                           : av_get_bytes_per_sample(codec_->sample_fmt) * 8;
  // Only a native layout carries a mask. A 5.1 layout gives front 3 and rear 2, with the LFE in
  // neither count.
  const std::uint64_t mask = codec_->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? codec_->ch_layout.u.mask : 0;
  f.lfe = (mask & AV_CH_LOW_FREQUENCY) != 0;
  f.front = __builtin_popcountll(mask & (AV_CH_FRONT_LEFT | AV_CH_FRONT_RIGHT | AV_CH_FRONT_CENTER));
  f.rear = __builtin_popcountll(
      mask & (AV_CH_BACK_LEFT | AV_CH_BACK_RIGHT | AV_CH_BACK_CENTER | AV_CH_SIDE_LEFT | AV_CH_SIDE_RIGHT));
  // Without a mask every channel counts as front, so two channels read 2/0.
  if (mask == 0) f.front = f.channels;
  facts_ = f;
}

// Before the file is open each call adds to held_ and, once the video start is known, tries Open
// again, which does nothing while facts_ is missing.
void AudioTrack::Take(const std::uint8_t* data, std::size_t size) {
  if (!demux_) return;
  if (!file_) {
    held_.insert(held_.end(), data, data + size);
    if (videoKnown_) Open();
    return;
  }
  Write(data, size);
}

// Only the first call counts, so IndexSource can repeat it for every track after reading. An empty
// pts still lets the file open, with a delay of 0.
void AudioTrack::VideoStart(std::optional<std::int64_t> pts) {
  if (videoKnown_) return;
  videoKnown_ = true;
  videoPts_ = pts;
  if (demux_ && facts_) Open();
}

void AudioTrack::Open() {
  if (file_ || failed_ || !facts_) return;
  long delay = 0;
  if (firstPts_ && videoPts_) {
    std::int64_t difference = *firstPts_ - *videoPts_;
    // Takes the shorter way round the wrap: video at 2^33 - 9000 and audio at 9000 are 18000 ticks
    // apart, a delay of 200 ms.
    if (difference > kPtsWrap / 2) difference -= kPtsWrap;
    if (difference < -kPtsWrap / 2) difference += kPtsWrap;
    delay = std::lround(double(difference) / 90.0);
  }
  path_ = base_ + " " + TrackNameOf(kind_, id_) + " " + facts_->NameText() + " DELAY " + std::to_string(delay) +
          "ms." + facts_->extension;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    failed_ = true;
    error_ = "cannot write \"" + path_ + "\": " + std::strerror(errno);
    // With the path empty, Finish does not remove a file that could not be opened here.
    path_.clear();
    return;
  }
  if (facts_->extension == "wav") {
    std::uint8_t header[44] = {};  // sizes are filled in at the end
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // Deeper samples take 4 bytes: 24-bit stereo at 48000 Hz gives blocks of 8 bytes, 384000 bytes
    // a second and 32 bits per sample.
    const int bytes = facts_->bits > 16 ? 4 : 2;
    PutLe(header + 16, 16, 4);
    PutLe(header + 20, 1, 2);
    PutLe(header + 22, std::uint32_t(facts_->channels), 2);
    PutLe(header + 24, std::uint32_t(facts_->sampleRate), 4);
    PutLe(header + 28, std::uint32_t(facts_->sampleRate * facts_->channels * bytes), 4);
    PutLe(header + 32, std::uint32_t(facts_->channels * bytes), 2);
    PutLe(header + 34, std::uint32_t(bytes * 8), 2);
    std::memcpy(header + 36, "data", 4);
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) failed_ = true;
  }
  // The swap empties held_ and frees its memory when Open returns.
  std::vector<std::uint8_t> held;
  held.swap(held_);
  Write(held.data(), held.size());
}

void AudioTrack::Write(const std::uint8_t* data, std::size_t size) {
  if (failed_ || size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) {
    failed_ = true;
    error_ = "cannot write \"" + path_ + "\": " + std::strerror(errno);
  }
  // Counts the payload without the WAV header; Finish derives both size fields from it.
  dataBytes_ += std::int64_t(size);
}

bool AudioTrack::Finish(std::string& error) {
  // If the video's start was never told, the file is still written, with a delay of 0.
  if (demux_ && !file_ && facts_) {
    videoKnown_ = true;
    Open();
  }
  if (file_ && !failed_ && facts_ && facts_->extension == "wav") {
    std::uint8_t size[4];
    // The RIFF size leaves out its first 8 bytes, so 320000 bytes of data give 320036. Both sizes
    // are capped at what 32 bits hold.
    PutLe(size, std::uint32_t(std::min<std::int64_t>(dataBytes_ + 36, 0xffffffffLL)), 4);
    if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file_) != 4) failed_ = true;
    PutLe(size, std::uint32_t(std::min<std::int64_t>(dataBytes_, 0xffffffffLL)), 4);
    if (std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file_) != 4) failed_ = true;
  }
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
  if (file_ && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_) {
    error = error_.empty() ? "cannot write \"" + path_ + "\"" : error_;
    if (!path_.empty()) std::remove(path_.c_str());
    path_.clear();
    return false;
  }
  return true;
}

}  // namespace tolvana::dgindex
