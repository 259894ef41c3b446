#pragma once
// Finds the start codes of an MPEG-1/2 video elementary stream fed to it in
// pieces (the payloads of the container's packets, in order) and tells a
// listener what they mean: where an entry point (a sequence header) begins,
// the groups of pictures, each coded picture with its flags, and where each
// coded frame begins (its headers, then one frame picture or two field
// pictures). Only start codes are looked for; nothing is decoded.
#include <array>
#include <cstddef>
#include <cstdint>

#include "frameserver/mpeg/video_headers.h"

namespace tolvana::mpeg {

// Where a byte of the elementary stream came from: the position of the
// container packet that carried it, and its offset in that packet's payload.
struct StreamPlace {
  std::int64_t packet = -1;
  std::int64_t skip = 0;
};

class PictureScanner {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    // A sequence header begins at `offset` (bytes of the elementary stream
    // from the first one fed).
    virtual void OnEntryPoint(std::int64_t /*offset*/, StreamPlace /*place*/) {}
    virtual void OnGroup(const GroupInfo& /*group*/) {}
    // A coded picture (a frame or one field) with its headers read; the
    // sequence's state is that of the headers before it. `place`: where its
    // picture start code begins.
    virtual void OnPicture(const PictureInfo& /*picture*/, const SequenceInfo& /*sequence*/, StreamPlace /*place*/) {}
    // A coded frame begins at `offset`: the bytes of the one before it end there.
    virtual void OnFrameStart(std::int64_t /*offset*/) {}
  };

  explicit PictureScanner(Listener& listener) : listener_(listener) {}

  // The next piece of the stream: the payload of the packet at `packet`
  // (its first byte has skip 0 in that packet).
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t packet);
  // The end of the stream: the last header and picture are told.
  void Finish();

  // Bytes fed so far.
  std::int64_t offset() const { return fed_; }
  const SequenceInfo& sequence() const { return sequence_; }

 private:
  struct Carried {
    std::uint8_t byte = 0xff;
    StreamPlace place;
  };
  void StartCode(std::uint8_t code, std::int64_t offset, StreamPlace place);
  void CloseHeader();
  void CompletePicture();
  void Collect(const std::uint8_t* data, std::size_t size);

  Listener& listener_;
  std::int64_t fed_ = 0;
  // The last two bytes of the pieces before, for a start code that spans two.
  Carried before1_, before2_;
  // A start code prefix ended the last piece: its code is the next byte.
  bool prefixPending_ = false;
  std::int64_t prefixOffset_ = 0;
  StreamPlace prefixPlace_;

  // The header being collected: its code and its first bytes.
  int headerCode_ = -1;
  std::array<std::uint8_t, 16> header_{};
  std::size_t headerSize_ = 0;

  SequenceInfo sequence_;
  PictureInfo picture_;
  StreamPlace picturePlace_;
  bool picturePending_ = false;
  bool frameOpen_ = false;          // a coded frame has begun
  bool frameHasPicture_ = false;    // ... and holds a picture
  bool awaitingSecondField_ = false;
};

}  // namespace tolvana::mpeg
