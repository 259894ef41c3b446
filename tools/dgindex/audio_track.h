#pragma once
// An audio stream of the source as the indexer lists and demuxes it: its
// track id (a program stream's stream id, a transport stream's PID), what
// it holds (from its first frame, through libavcodec's parsers), and the
// demuxed file, named
//   <base> T<id> <info> DELAY <ms>ms.<ext>        program and elementary streams
//   <base> PID <pid> <info> DELAY <ms>ms.<ext>    transport streams
// where the delay is the time of its first whole frame against the first
// frame of the video, and ext is ac3, mpa, dts, aac or wav (LPCM, decoded).
// The file starts at the track's first whole frame.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameserver/mpeg/index_project.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVStream;

namespace tolvana::dgindex {

// The id of a track as -TN and -AP give it: a program stream's private
// stream id (80 AC3, 88 DTS, a0 LPCM) or its MPEG audio stream id's low
// byte (c0); a transport stream's PID.
int TrackIdOf(const AVStream* stream, mpeg::StreamKind kind);
// "T80" or "PID 110": the id in the file name.
std::string TrackNameOf(mpeg::StreamKind kind, int id);
// "80" or "110": the id as the log gives it.
std::string TrackIdText(int id);

struct AudioFacts {
  std::string codec;      // "AC3", "MPA", "DTS", "AAC", "LPCM"
  std::string extension;  // "ac3", "mpa", "dts", "aac", "wav"
  int channels = 0;
  int front = 0, rear = 0;  // of the channel layout, LFE aside
  bool lfe = false;
  int sampleRate = 0;
  std::int64_t bitRate = 0;
  int bits = 0;  // LPCM
  // "AC3 2/0 48K 192K": what the log lists after the id.
  std::string LogText() const;
  // "2_0ch 192Kbps": the name's info.
  std::string NameText() const;
};
// The kinds of audio the indexer handles.
bool IsIndexedAudio(const AVStream* stream);

class AudioTrack {
 public:
  // The track of `stream`, demuxed to `base` + its name (when `demux`), or
  // only looked at.
  AudioTrack(const AVStream* stream, mpeg::StreamKind kind, const std::string& base, bool demux);
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;

  int id() const { return id_; }
  const std::optional<AudioFacts>& facts() const { return facts_; }

  // The next payload with its PTS in 90 kHz units (INT64_MIN: none).
  void Packet(const std::uint8_t* data, std::size_t size, std::int64_t pts);
  // The first video frame's time is known (std::nullopt: the stream gives
  // none): the file can be named and what was held back written.
  void VideoStart(std::optional<std::int64_t> pts);
  // Ends the file; false with `error` when it could not be written. A track
  // that held no whole frame writes no file.
  bool Finish(std::string& error);
  // The file written ("" none).
  const std::string& path() const { return path_; }

 private:
  void Decode(const std::uint8_t* data, std::size_t size);
  void Describe(const std::uint8_t* data, std::size_t size);
  void Take(const std::uint8_t* data, std::size_t size);
  void Write(const std::uint8_t* data, std::size_t size);
  void Open();

  mpeg::StreamKind kind_;
  int id_;
  int codecId_;
  std::string base_;
  bool demux_;
  AVCodecContext* codec_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  std::optional<AudioFacts> facts_;
  // The time of the track's first frame.
  std::optional<std::int64_t> firstPts_;
  bool videoKnown_ = false;
  std::optional<std::int64_t> videoPts_;
  std::vector<std::uint8_t> held_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::int64_t dataBytes_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace tolvana::dgindex
