/*
 * Builds clips whose picture flashes while their audio tracks beep, and measures how far apart the
 * two are in a finished file. For a source, the same list of flash start frames times both the
 * picture graph and the tone graphs, and ffmpeg renders them together. For a reading, the file is
 * decoded into frame brightnesses and sample magnitudes, each list is reduced to start times, and
 * each flash is paired with its nearest beep. Failures come back as text in the reading's error,
 * and the offsets are filled only when that text is empty.
 */
#include "road/av_sync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "frameserver/io/io_test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace tolvana::testing {

namespace {

// When the flashes come, in seconds: uneven gaps of at least 1.2 s, so that
// each beep pairs with its own flash even when it is hundreds of ms off.
constexpr double kMarks[] = {1.0, 2.2, 3.6, 5.2, 7.0, 9.0};
constexpr double kFlashSeconds = 0.1;
constexpr double kBeepAmplitude = 0.5;
// A sound starts a beep when it rises above half its peak after this long
// below it; a picture flashes when its centre is this much brighter than
// the usual frame.
constexpr double kQuietSeconds = 0.3;
// Counted on the 0 to 255 scale that CentreBrightness returns for any bit depth.
constexpr double kFlashContrast = 50;

// Six decimals resolve a microsecond, fine enough for the half-sample step in SyncToneGraph, about
// 10 microseconds at 48000 Hz.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

}  // namespace

// Each mark moves to the first frame at or after it: 1.0 s at 24000/1001 fps is 23.976, so frame
// 24. The 1e-9 keeps a product that should be whole, such as 2.2 * 25 = 55, from rounding up to 56
// through floating-point error.
std::vector<int> FlashStarts(const SyncPattern& pattern) {
  std::vector<int> starts;
  for (double mark : kMarks) {
    const int frame = static_cast<int>(std::ceil(mark * pattern.rateNum / pattern.rateDen - 1e-9));
    // A flash that would be cut off by the end is left out: with 100 frames at 25 fps the starts
    // are 25, 55 and 90, and 130 is dropped.
    if (frame + FlashFrames(pattern) <= pattern.frames) starts.push_back(frame);
  }
  return starts;
}

// Rounded up to whole frames: 0.1 s at 25 fps is 2.5, so 3 frames.
int FlashFrames(const SyncPattern& pattern) {
  return static_cast<int>(std::ceil(kFlashSeconds * pattern.rateNum / pattern.rateDen - 1e-9));
}

double FrameSeconds(const SyncPattern& pattern, int frame) {
  return static_cast<double>(frame) * pattern.rateDen / pattern.rateNum;
}

// ffmpeg's between() includes both ends, hence the last frame is start + length - 1: a flash of 3
// frames from 25 becomes between(n,25,27).
std::string SyncPictureGraph(const SyncPattern& pattern) {
  std::string flashes;
  for (int start : FlashStarts(pattern))
    flashes += (flashes.empty() ? "" : "+") + std::string("between(n,") + std::to_string(start) + "," +
               std::to_string(start + FlashFrames(pattern) - 1) + ")";
  // The pattern is made without the bars and padded after the white box is drawn, so the bars stay
  // black during a flash. The defaults give 640x360 inside 640x480.
  const std::string picture = std::to_string(pattern.width) + "x" + std::to_string(pattern.height - 2 * pattern.bars);
  // Softened as a camera's picture is: the test pattern's one-pixel lines
  // would read as combing to the interlace analysis.
  return "testsrc2=size=" + picture + ":rate=" + std::to_string(pattern.rateNum) + "/" +
         std::to_string(pattern.rateDen) + ",trim=end_frame=" + std::to_string(pattern.frames) +
         ",gblur=sigma=0.8,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='" + flashes +
         "',pad=" + std::to_string(pattern.width) + ":" + std::to_string(pattern.height) +
         ":0:" + std::to_string(pattern.bars) + ":black,format=yuv420p";
}

// Times here run from the track's own first sample, so the late start is taken off and the
// container's offset adds it back. For a flash at 1.0 s, lateMs = 200 opens the gate at 0.8 s,
// heard at 1.0 s; shiftMs = 200 opens it at 1.2 s.
std::string SyncToneGraph(const SyncPattern& pattern, const SyncTone& tone) {
  const double late = tone.lateMs / 1000.0;
  const double length = FlashFrames(pattern) * static_cast<double>(pattern.rateDen) / pattern.rateNum;
  std::string gates;
  // Beeps start from the rounded flash frames, not the raw marks, or they would be off by up to a
  // frame. Each gate closes half a sample early because between() would otherwise take in the
  // sample at its end.
  for (int start : FlashStarts(pattern)) {
    const double from = FrameSeconds(pattern, start) - late + tone.shiftMs / 1000.0;
    gates += (gates.empty() ? "" : "+") + std::string("between(t,") + Number(from) + "," +
             Number(from + length - 0.5 / tone.sampleRate) + ")";
  }
  const std::string channel =
      Number(kBeepAmplitude) + "*sin(2*PI*" + std::to_string(tone.frequency) + "*t)*(" + gates + ")";
  // A late track is shortened by its delay so that it ends with the picture: 249 frames at 25 fps
  // last 9.96 s, less 0.2 s gives 9.76 s.
  const double seconds = FrameSeconds(pattern, pattern.frames) - late;
  return "aevalsrc=exprs='" + channel + "|" + channel + "':s=" + std::to_string(tone.sampleRate) +
         ":d=" + Number(seconds);
}

void MakeSyncSource(const std::string& path, const SyncPattern& pattern, const std::vector<SyncTone>& tones,
                    const std::vector<std::string>& output) {
  std::vector<std::string> args = {"-f", "lavfi", "-i", SyncPictureGraph(pattern)};
  for (const SyncTone& tone : tones) {
    // -itsoffset applies to the input that follows it, so it must come before this tone's -i.
    if (tone.lateMs != 0) args.insert(args.end(), {"-itsoffset", Number(tone.lateMs / 1000.0)});
    args.insert(args.end(), {"-f", "lavfi", "-i", SyncToneGraph(pattern, tone)});
  }
  // Input 0 is the picture and the tones follow from 1. Explicit maps are needed because ffmpeg by
  // default picks just one audio stream.
  args.insert(args.end(), {"-map", "0:v"});
  for (std::size_t track = 1; track <= tones.size(); ++track)
    args.insert(args.end(), {"-map", std::to_string(track) + ":a"});
  args.insert(args.end(), output.begin(), output.end());
  args.push_back(path);
  Ffmpeg(args);
}

namespace {

// The FFmpeg calls in these deleters take the address of a pointer and null it; here that is the
// operator's own copy.
struct FormatCloser {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Decoder = std::unique_ptr<AVCodecContext, CodecFreer>;

Decoder OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  Decoder decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return nullptr;
  // Set before opening, so that the decoder can correct timestamps when it skips samples at the
  // start of a stream.
  decoder->pkt_timebase = stream->time_base;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
  return decoder;
}

// Returns NAN for a frame without a timestamp; FlashTimes and BeepTimes leave such frames out of
// their times.
double FrameTime(const AVFrame* frame, AVRational timeBase) {
  const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  return pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(pts) * av_q2d(timeBase);
}

// The mean brightness of the middle of a frame (half its width and height),
// on a scale of 0 to 255 whatever the bit depth.
double CentreBrightness(const AVFrame* frame) {
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  // In RGB formats the first component is not brightness, so the frame gets no level.
  if (!format || (format->flags & AV_PIX_FMT_FLAG_RGB)) return NAN;
  const int depth = format->comp[0].depth;
  // For a 640x480 frame this takes columns 160 to 479 and rows 120 to 359, clear of bars 60 rows
  // high.
  const int left = frame->width / 4, right = frame->width - frame->width / 4;
  const int top = frame->height / 4, bottom = frame->height - frame->height / 4;
  double sum = 0;
  for (int y = top; y < bottom; ++y) {
    // linesize counts bytes, so the row is located before the cast to 16-bit samples.
    const uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
    int64_t rowSum = 0;
    if (depth > 8) {
      const uint16_t* wide = reinterpret_cast<const uint16_t*>(row);
      for (int x = left; x < right; ++x) rowSum += wide[x];
    } else {
      for (int x = left; x < right; ++x) rowSum += row[x];
    }
    sum += static_cast<double>(rowSum);
  }
  const double count = static_cast<double>(right - left) * (bottom - top);
  // Deeper samples are scaled down to 8 bits: at 10 bits the mean is divided by 4, so 940 reads as
  // 235.
  return count > 0 ? sum / count / (1 << (depth - 8)) : NAN;
}

// The loudest channel's magnitude of sample `i`, from 0 to 1.
double SampleMagnitude(const AVFrame* frame, int i) {
  const int channels = frame->ch_layout.nb_channels;
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format);
  double loudest = 0;
  for (int c = 0; c < channels; ++c) {
    const uint8_t* plane = frame->extended_data[planar ? c : 0];
    // Planar audio has one plane per channel, while packed audio interleaves them in the first:
    // sample 10 of channel 1 in stereo is at 21.
    const int at = planar ? i : i * channels + c;
    double value = 0;
    switch (av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8:
        value = (plane[at] - 128) / 128.0;
        break;
      case AV_SAMPLE_FMT_S16:
        value = reinterpret_cast<const int16_t*>(plane)[at] / 32768.0;
        break;
      case AV_SAMPLE_FMT_S32:
        value = reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0;
        break;
      case AV_SAMPLE_FMT_FLT:
        value = reinterpret_cast<const float*>(plane)[at];
        break;
      case AV_SAMPLE_FMT_DBL:
        value = reinterpret_cast<const double*>(plane)[at];
        break;
      default:
        // NAN never raises the peak in BeepTimes, so a track wholly in another format ends as one
        // with no beep.
        return NAN;
    }
    loudest = std::max(loudest, std::fabs(value));
  }
  return loudest;
}

struct Brightness {
  double time;
  double level;
};
struct Sound {
  double time;  // of the first sample
  int rate;
  std::vector<float> magnitudes;
};

// Reads the decoded frames of both streams.
struct Streams {
  std::vector<Brightness> pictures;
  std::vector<Sound> sounds;
};

// Returns "" on success, otherwise the reason. Track numbers count audio streams only, from 0.
std::string Decode(const std::string& path, int audioTrack, Streams& streams) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return "cannot open " + path;
  std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return "cannot read the streams of " + path;
  int video = -1, audio = -1, audios = 0;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVMediaType type = format->streams[i]->codecpar->codec_type;
    // Cover art is stored as a video stream too, and is passed over.
    if (type == AVMEDIA_TYPE_VIDEO && video < 0 && !(format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
      video = static_cast<int>(i);
    if (type == AVMEDIA_TYPE_AUDIO && audios++ == audioTrack) audio = static_cast<int>(i);
  }
  if (video < 0) return "no video stream in " + path;
  if (audio < 0) return "no audio track " + std::to_string(audioTrack) + " in " + path;
  Decoder videoDecoder = OpenDecoder(format->streams[video]);
  Decoder audioDecoder = OpenDecoder(format->streams[audio]);
  if (!videoDecoder || !audioDecoder) return "no decoder for the streams of " + path;
  const AVRational videoBase = format->streams[video]->time_base;
  const AVRational audioBase = format->streams[audio]->time_base;

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  auto drain = [&](AVCodecContext* decoder, bool isVideo) {
    // One packet can give no frame or several, so frames are taken until the decoder has none
    // ready.
    while (avcodec_receive_frame(decoder, frame.get()) == 0) {
      if (isVideo) {
        streams.pictures.push_back({FrameTime(frame.get(), videoBase), CentreBrightness(frame.get())});
      } else {
        Sound sound{FrameTime(frame.get(), audioBase), frame->sample_rate, {}};
        sound.magnitudes.reserve(static_cast<std::size_t>(frame->nb_samples));
        for (int i = 0; i < frame->nb_samples; ++i)
          sound.magnitudes.push_back(static_cast<float>(SampleMagnitude(frame.get(), i)));
        streams.sounds.push_back(std::move(sound));
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    AVCodecContext* decoder = packet->stream_index == video   ? videoDecoder.get()
                              : packet->stream_index == audio ? audioDecoder.get()
                                                              : nullptr;
    if (decoder && avcodec_send_packet(decoder, packet.get()) >= 0) drain(decoder, decoder == videoDecoder.get());
    av_packet_unref(packet.get());
  }
  // A null packet tells a decoder that the input is over, and it then gives out the frames it held
  // back for reordering or delay. Without this the end of the clip would be lost.
  for (AVCodecContext* decoder : {videoDecoder.get(), audioDecoder.get()}) {
    avcodec_send_packet(decoder, nullptr);
    drain(decoder, decoder == videoDecoder.get());
  }
  return "";
}

// The start of each run of frames brighter than halfway between the usual
// frame and the brightest one.
std::vector<double> FlashTimes(std::vector<Brightness> pictures) {
  // NAN values must go before the sort, since they break the ordering it relies on.
  std::erase_if(pictures, [](const Brightness& b) { return std::isnan(b.time) || std::isnan(b.level); });
  std::sort(pictures.begin(), pictures.end(), [](const Brightness& a, const Brightness& b) { return a.time < b.time; });
  if (pictures.empty()) return {};
  std::vector<double> levels;
  for (const Brightness& b : pictures) levels.push_back(b.level);
  // The median stands for the usual frame because flashes are few: 6 of 3 frames make 18 out of
  // 249.
  std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
  const double usual = levels[levels.size() / 2];
  const double brightest = *std::max_element(levels.begin(), levels.end());
  // Without this floor, small changes in an ordinary picture would count as flashes.
  if (brightest - usual < kFlashContrast) return {};
  const double threshold = (usual + brightest) / 2;
  std::vector<double> times;
  bool lit = false;
  for (const Brightness& b : pictures) {
    // Only the change from dark to lit is recorded, so a flash of several frames gives one time.
    if (b.level > threshold && !lit) times.push_back(b.time);
    lit = b.level > threshold;
  }
  return times;
}

// The first sample above half the peak after a quiet spell, for each beep.
std::vector<double> BeepTimes(const std::vector<Sound>& sounds) {
  double peak = 0;
  for (const Sound& sound : sounds)
    for (float m : sound.magnitudes) peak = std::max(peak, static_cast<double>(m));
  if (peak <= 0) return {};
  std::vector<double> times;
  // Lets a beep count even if it begins at the very first sample.
  double lastLoud = -INFINITY;
  for (const Sound& sound : sounds) {
    if (std::isnan(sound.time) || sound.rate <= 0) continue;
    for (std::size_t i = 0; i < sound.magnitudes.size(); ++i) {
      if (sound.magnitudes[i] <= peak / 2) continue;
      const double time = sound.time + static_cast<double>(i) / sound.rate;
      // A tone drops below half its peak twice in each cycle, so the time since the last loud
      // sample decides. Within a 1000 Hz beep those dips last under 1 ms, while the silence
      // between beeps is over a second. Blocks are taken in decoded order, which must be time
      // order.
      if (time - lastLoud >= kQuietSeconds) times.push_back(time);
      lastLoud = time;
    }
  }
  return times;
}

}  // namespace

SyncReading MeasureAvSync(const std::string& path, int audioTrack) {
  SyncReading reading;
  Streams streams;
  reading.error = Decode(path, audioTrack, streams);
  if (!reading.error.empty()) return reading;
  reading.flashes = FlashTimes(std::move(streams.pictures));
  reading.beeps = BeepTimes(streams.sounds);
  if (reading.flashes.empty()) reading.error = "no flash in the picture of " + path;
  // When both are missing, this message replaces the one about the flash.
  if (reading.beeps.empty()) reading.error = "no beep in audio track " + std::to_string(audioTrack) + " of " + path;
  if (!reading.error.empty()) return reading;
  double sum = 0;
  for (double flash : reading.flashes) {
    // Pairing by nearness needs offsets well below half the gap between marks. If a beep is
    // missing, its flash takes a neighbour's beep and shows a large offset.
    const auto nearest = std::min_element(reading.beeps.begin(), reading.beeps.end(), [flash](double a, double b) {
      return std::fabs(a - flash) < std::fabs(b - flash);
    });
    // A beep at 1.2 s for a flash at 1.0 s gives +200.
    const double offset = (*nearest - flash) * 1000;
    reading.offsetsMs.push_back(offset);
    sum += offset;
    // Compared by size but stored with its sign, so the direction is kept.
    if (std::fabs(offset) > std::fabs(reading.worstMs)) reading.worstMs = offset;
  }
  // There is at least one offset here, because a reading without flashes has already returned.
  reading.meanMs = sum / static_cast<double>(reading.offsetsMs.size());
  return reading;
}

}  // namespace tolvana::testing
