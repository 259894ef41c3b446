#include "tools/dgindex/video_index.h"

#include <climits>

namespace tolvana::dgindex {

namespace {

using mpeg::kFlagDecodable;
using mpeg::kFlagProgressive;
using mpeg::kFlagRepeatFirstField;
using mpeg::kFlagTopFieldFirst;
using mpeg::kFlagTypeB;
using mpeg::kFlagTypeI;
using mpeg::kFlagTypeMask;
using mpeg::kFlagTypeP;

// Packets remembered for the times of the pictures that begin in them.
constexpr std::size_t kTimesKept = 16;

std::uint8_t TypeFlag(int type) {
  switch (type) {
    case 1:
      return kFlagTypeI;
    case 2:
      return kFlagTypeP;
    default:
      return kFlagTypeB;
  }
}

bool IsB(std::uint8_t flags) { return (flags & kFlagTypeMask) == kFlagTypeB; }

}  // namespace

void VideoIndex::Packet(const std::uint8_t* data, std::size_t size, std::int64_t position, std::int64_t pts) {
  if (pts != INT64_MIN) {
    times_.push_back({position, pts, false});
    if (times_.size() > kTimesKept) times_.pop_front();
  }
  scanner_.Feed(data, size, position);
}

void VideoIndex::Finish() {
  scanner_.Finish();
  finished_ = true;
}

int VideoIndex::frameCount() const {
  int count = 0;
  for (const Group& g : groups_) count += int(g.frames.size());
  return count;
}

std::int64_t VideoIndex::TimeOfPictureAt(std::int64_t packet) {
  for (PacketTime& t : times_) {
    if (t.position != packet) continue;
    if (t.taken) return INT64_MIN;
    t.taken = true;
    return t.pts;
  }
  return INT64_MIN;
}

void VideoIndex::OnEntryPoint(std::int64_t, mpeg::StreamPlace place) {
  pending_ = Group{};
  pending_->place = place;
}

void VideoIndex::OnGroup(const mpeg::GroupInfo& group) {
  if (!pending_) return;
  pending_->closed = group.closed;
  pending_->brokenLink = group.brokenLink;
}

void VideoIndex::OnPicture(const mpeg::PictureInfo& picture, const mpeg::SequenceInfo& sequence,
                           mpeg::StreamPlace place) {
  const std::int64_t pts = TimeOfPictureAt(place.packet);
  if (awaitingSecondField_) {
    // The second field of the frame begun by the one before.
    awaitingSecondField_ = false;
    return;
  }
  if (pending_) {
    // An entry point is one only when an I frame follows its sequence header.
    if (picture.type == 1) {
      pending_->progressiveSequence = !sequence.mpeg2 || sequence.progressiveSequence;
      const int matrix = sequence.matrixCoefficients;
      pending_->matrix = matrix >= 0 && matrix <= 9 ? matrix : 2;
      groups_.push_back(*pending_);
    }
    pending_.reset();
  }
  if (groups_.empty()) return;  // before the first entry point nothing can be decoded
  Coded coded;
  coded.pts = pts;
  coded.flags = TypeFlag(picture.type) | kFlagDecodable;
  if (picture.structure == 3) {
    if (picture.topFieldFirst) coded.flags |= kFlagTopFieldFirst;
    if (picture.repeatFirstField) coded.flags |= kFlagRepeatFirstField;
    if (picture.progressiveFrame) coded.flags |= kFlagProgressive;
  } else {
    // A field picture: the frame's first field is this one's parity.
    if (picture.structure == 1) coded.flags |= kFlagTopFieldFirst;
    awaitingSecondField_ = true;
  }
  Group& group = groups_.back();
  // Leading B frames of an open first group, or of a group whose link is
  // broken, refer to a frame that is not there.
  const bool leading = IsB(coded.flags) && !group.frames.empty() &&
                       [&] {
                         for (std::size_t i = 1; i < group.frames.size(); ++i)
                           if (!IsB(group.frames[i].flags)) return false;
                         return true;
                       }();
  if (leading && !group.closed && (groups_.size() == 1 || group.brokenLink)) coded.flags &= ~kFlagDecodable;
  group.frames.push_back(coded);
}

std::vector<int> VideoIndex::DisplayOrder(const Group& group) {
  std::vector<int> order;
  int pendingRef = -1;
  for (int i = 0; i < int(group.frames.size()); ++i) {
    if (IsB(group.frames[std::size_t(i)].flags)) {
      order.push_back(i);
      continue;
    }
    if (pendingRef >= 0) order.push_back(pendingRef);
    pendingRef = i;
  }
  if (pendingRef >= 0) order.push_back(pendingRef);
  return order;
}

std::optional<std::int64_t> VideoIndex::StartPts() const {
  if (groups_.empty()) return std::nullopt;
  const Group& first = groups_.front();
  const mpeg::Rate rate = mpeg::FrameRateOf(scanner_.sequence());
  if (rate.num == 0) return std::nullopt;
  // Fields shown before each frame, from the first decodable one.
  std::int64_t fields = 0;
  for (int i : DisplayOrder(first)) {
    const Coded& c = first.frames[std::size_t(i)];
    if ((c.flags & kFlagDecodable) == 0) continue;
    if (c.pts != INT64_MIN) return c.pts - fields * 90000 * std::int64_t(rate.den) / (2 * std::int64_t(rate.num));
    const bool rff = (c.flags & kFlagRepeatFirstField) != 0;
    if (first.progressiveSequence)
      fields += rff ? ((c.flags & kFlagTopFieldFirst) ? 6 : 4) : 2;
    else
      fields += rff ? 3 : 2;
  }
  return std::nullopt;
}

std::vector<mpeg::GroupLine> VideoIndex::GroupLines(const mpeg::FileSequence& sequence) const {
  std::vector<mpeg::GroupLine> lines;
  for (const Group& g : groups_) {
    if (g.frames.empty()) continue;
    mpeg::GroupLine line;
    line.info = mpeg::kInfoGroup | (g.progressiveSequence ? mpeg::kInfoProgressiveSequence : 0) |
                (g.closed ? mpeg::kInfoClosedGroup : 0);
    line.matrix = g.matrix;
    const mpeg::FileSequence::Place place = sequence.Locate(g.place.packet);
    line.file = place.file;
    line.position = place.offset;
    line.skip = g.place.skip;
    for (int i : DisplayOrder(g)) line.flags.push_back(g.frames[std::size_t(i)].flags);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tolvana::dgindex
