#pragma once
// The index of the video: the payloads of the video stream's packets go
// through the start-code scanner, and each entry point (a sequence header
// followed by an I frame) opens a group of coded frames with their flags.
// Field pictures are paired into frames. The leading B frames of an open
// first group cannot be decoded and are marked so.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "frameserver/mpeg/file_sequence.h"
#include "frameserver/mpeg/index_project.h"
#include "frameserver/mpeg/picture_scanner.h"

namespace tolvana::dgindex {

class VideoIndex : private mpeg::PictureScanner::Listener {
 public:
  VideoIndex() : scanner_(*this) {}

  // The payload of the next video packet, at `position`, with its PTS in
  // 90 kHz units (INT64_MIN: none).
  void Packet(const std::uint8_t* data, std::size_t size, std::int64_t position, std::int64_t pts);
  void Finish();

  int groupCount() const { return int(groups_.size()); }
  int frameCount() const;
  const mpeg::SequenceInfo& sequence() const { return scanner_.sequence(); }
  // The time of the first frame shown, once the first group is complete
  // (another has begun, or the stream ended): std::nullopt before, or when
  // the stream gives no times.
  bool StartKnown() const { return groups_.size() > 1 || finished_; }
  std::optional<std::int64_t> StartPts() const;

  // The project's groups: positions, flags in display order.
  std::vector<mpeg::GroupLine> GroupLines(const mpeg::FileSequence& sequence) const;

 private:
  struct Coded {
    std::uint8_t flags = 0;  // in the project's layout
    std::int64_t pts = INT64_MIN;
  };
  struct Group {
    mpeg::StreamPlace place;
    bool closed = false;
    bool brokenLink = false;
    bool progressiveSequence = false;
    int matrix = 2;
    std::vector<Coded> frames;  // decode order
  };
  struct PacketTime {
    std::int64_t position;
    std::int64_t pts;
    bool taken;  // a picture starting in it has had the time
  };

  void OnEntryPoint(std::int64_t offset, mpeg::StreamPlace place) override;
  void OnGroup(const mpeg::GroupInfo& group) override;
  void OnPicture(const mpeg::PictureInfo& picture, const mpeg::SequenceInfo& sequence,
                 mpeg::StreamPlace place) override;
  std::int64_t TimeOfPictureAt(std::int64_t packet);
  // The display order of a group's frames (indexes into frames).
  static std::vector<int> DisplayOrder(const Group& group);

  mpeg::PictureScanner scanner_;
  std::vector<Group> groups_;
  std::optional<Group> pending_;  // an entry point whose first picture is still to come
  bool awaitingSecondField_ = false;
  std::deque<PacketTime> times_;
  bool finished_ = false;
};

}  // namespace tolvana::dgindex
