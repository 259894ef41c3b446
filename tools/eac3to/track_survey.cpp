#include "track_survey.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tolvana::eac3to {

namespace {

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

struct AudioKind {
  AVCodecID codec;
  const char* word;
  const char* extension;
  const char* muxer;  // of the stream copy
};

// The audio a demux writes out, each as an elementary stream. E-AC-3 goes
// into an .ac3 file, as every reader of this system takes it.
const AudioKind audioKinds[] = {
    {AV_CODEC_ID_AC3, "AC3", "ac3", "ac3"},  {AV_CODEC_ID_EAC3, "E-AC3", "ac3", "eac3"},
    {AV_CODEC_ID_DTS, "DTS", "dts", "dts"},  {AV_CODEC_ID_TRUEHD, "TrueHD", "thd", "truehd"},
    {AV_CODEC_ID_MP2, "MP2", "mp2", "mp2"},  {AV_CODEC_ID_MP3, "MP3", "mp3", "mp3"},
    {AV_CODEC_ID_AAC, "AAC", "aac", "adts"}, {AV_CODEC_ID_FLAC, "FLAC", "flac", "flac"},
    {AV_CODEC_ID_OPUS, "Opus", "", ""},      {AV_CODEC_ID_VORBIS, "Vorbis", "", ""},
};

// The names of DTS's extensions, by the decoder's profile.
const char* DtsWord(int profile) {
  switch (profile) {
    case FF_PROFILE_DTS_HD_MA:
      return "DTS-HD Master Audio";
    case FF_PROFILE_DTS_HD_HRA:
      return "DTS Hi-Res";
    case FF_PROFILE_DTS_ES:
      return "DTS-ES";
    case FF_PROFILE_DTS_96_24:
      return "DTS-96/24";
    case FF_PROFILE_DTS_EXPRESS:
      return "DTS Express";
    default:
      return "DTS";
  }
}

// "5.1": the full-range channels and the low-frequency ones.
std::string ChannelText(const AVChannelLayout& layout) {
  const int lfe = av_channel_layout_index_from_channel(&layout, AV_CHAN_LOW_FREQUENCY) >= 0 ? 1 : 0;
  return std::to_string(layout.nb_channels - lfe) + "." + std::to_string(lfe);
}

std::string RateText(int rate) {
  if (rate % 1000 == 0) return std::to_string(rate / 1000) + "kHz";
  char text[16];
  std::snprintf(text, sizeof text, "%.1fkHz", rate / 1000.0);
  return text;
}

bool IsPcm(AVCodecID codec) { return codec >= AV_CODEC_ID_FIRST_AUDIO && codec < AV_CODEC_ID_ADPCM_IMA_QT; }

void DescribeAudio(const AVCodecParameters* p, Track& track) {
  const int bits = p->bits_per_raw_sample > 0 ? p->bits_per_raw_sample : p->bits_per_coded_sample;
  std::string word = avcodec_get_name(p->codec_id);
  if (IsPcm(p->codec_id)) {
    // PCM is written out as a wave file of its own width.
    word = "LPCM";
    track.extension = "wav";
    track.writeOptions = {"-c:a", bits > 16 ? "pcm_s24le" : "pcm_s16le", "-f", "wav"};
  }
  for (const AudioKind& kind : audioKinds) {
    if (kind.codec != p->codec_id) continue;
    word = kind.codec == AV_CODEC_ID_DTS ? DtsWord(p->profile) : kind.word;
    track.extension = kind.extension;
    if (*kind.muxer) track.writeOptions = {"-c:a", "copy", "-f", kind.muxer};
  }
  track.channels = p->ch_layout.nb_channels;
  track.description = word + ", " + ChannelText(p->ch_layout) + " channels, " + RateText(p->sample_rate);
  if (IsPcm(p->codec_id) && bits > 0) track.description += ", " + std::to_string(bits) + " bits";
}

void DescribeVideo(const AVCodecParameters* p, Track& track) {
  std::string word = avcodec_get_name(p->codec_id);
  if (p->codec_id == AV_CODEC_ID_H264) word = "h264/AVC";
  if (p->codec_id == AV_CODEC_ID_VC1) word = "VC-1";
  if (p->codec_id == AV_CODEC_ID_MPEG2VIDEO) word = "MPEG2";
  track.description = word + ", " + std::to_string(p->width) + "x" + std::to_string(p->height);
}

double StartSeconds(const AVStream* stream) {
  return stream->start_time == AV_NOPTS_VALUE ? NAN
                                              : static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
}

}  // namespace

bool SurveyTracks(const std::string& path, std::vector<Track>& tracks, std::string& error) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
    error = "cannot read " + path;
    return false;
  }
  std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  // Bytes of no format are taken by libavformat for the format they least
  // disagree with, at a low score: an elementary track is recognised by
  // its run of frames, a container by its header.
  if (input->probe_score < AVPROBE_SCORE_EXTENSION) {
    error = "cannot tell what " + path + " holds: it reads as no audio or video format";
    return false;
  }
  if (avformat_find_stream_info(input.get(), nullptr) < 0) {
    error = "cannot read the tracks of " + path;
    return false;
  }
  double videoStart = NAN;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    Track track;
    track.number = static_cast<int>(tracks.size()) + 1;
    track.stream = static_cast<int>(i);
    track.audio = type == AVMEDIA_TYPE_AUDIO;
    if (track.audio) {
      DescribeAudio(stream->codecpar, track);
    } else {
      DescribeVideo(stream->codecpar, track);
      if (std::isnan(videoStart)) videoStart = StartSeconds(stream);
    }
    tracks.push_back(track);
  }
  for (Track& track : tracks) {
    const double start = StartSeconds(input->streams[track.stream]);
    if (track.audio && !std::isnan(start) && !std::isnan(videoStart))
      track.delayMs = std::lround((start - videoStart) * 1000);
  }
  if (tracks.empty()) {
    error = "no audio or video track in " + path;
    return false;
  }
  return true;
}

}  // namespace tolvana::eac3to
