#pragma once
// An MPEG program, transport or elementary stream read through libavformat
// as the index and the decoder need it: the container's packets as they are
// (no parser joins or splits them, so each payload keeps the position of the
// packet that carried it), and seeks to a byte position.
#include <cstdint>
#include <memory>
#include <string>

#include "frameserver/mpeg/file_sequence.h"
#include "frameserver/mpeg/index_project.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace tolvana::mpeg {

class MpegDemux {
 public:
  // Opens the sequence, finding its kind by probing, or as `kind` says.
  // Throws std::runtime_error when it is none of the three kinds.
  explicit MpegDemux(const FileSequence& sequence);
  MpegDemux(const FileSequence& sequence, StreamKind kind);
  ~MpegDemux();
  MpegDemux(const MpegDemux&) = delete;
  MpegDemux& operator=(const MpegDemux&) = delete;

  StreamKind kind() const { return kind_; }
  AVFormatContext* context() const { return context_; }
  AVStream* stream(int index) const;
  int streamCount() const;

  // Is the stream MPEG-1 or MPEG-2 video? (A stream of a transport stream
  // is also taken by its PID, `pid` >= 0.)
  bool IsMpegVideo(int index, int pid = -1) const;
  // Does the container list a stream with this PID (transport streams)?
  bool HasPid(int pid) const;

  // The next packet; false at the end. Throws on a read error.
  bool Read(AVPacket* packet);
  // Goes to the packet that begins at `position` (bytes from the start of the sequence).
  void Seek(std::int64_t position);

 private:
  void Open(const FileSequence& sequence, const char* format);

  AvioPtr avio_;
  AVFormatContext* context_ = nullptr;
  StreamKind kind_ = StreamKind::Program;
};

// The PTS of a packet in 90 kHz units, or INT64_MIN when it has none.
std::int64_t PacketPts90k(const MpegDemux& demux, const AVPacket* packet);

}  // namespace tolvana::mpeg
