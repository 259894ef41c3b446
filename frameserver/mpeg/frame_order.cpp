/*
 * Works out in what order coded frames are decoded and which fields make up each shown frame.
 * OrderCodedFrames goes through the groups, reorders each by DecodeOrderOfGroup and keeps the
 * mapping in both directions. HonourPulldown takes frames in display order, lays them out as a row
 * of fields and pairs these again.
 */
#include "frameserver/mpeg/frame_order.h"

namespace tolvana::mpeg {

namespace {

bool IsB(std::uint8_t flags) { return (flags & kFlagTypeMask) == kFlagTypeB; }

}  // namespace

// Holds B frames back until the reference frame shown after them is out: B B I B B P becomes 2 0 1
// 5 3 4. B frames at the end of a group, with no later reference in it, follow last.
std::vector<int> DecodeOrderOfGroup(const std::vector<std::uint8_t>& displayFlags) {
  std::vector<int> order;
  std::vector<int> waiting;  // B frames shown before the next reference frame
  for (int i = 0; i < int(displayFlags.size()); ++i) {
    if (IsB(displayFlags[std::size_t(i)])) {
      waiting.push_back(i);
      continue;
    }
    order.push_back(i);
    order.insert(order.end(), waiting.begin(), waiting.end());
    waiting.clear();
  }
  order.insert(order.end(), waiting.begin(), waiting.end());
  return order;
}

CodedOrder OrderCodedFrames(const std::vector<GroupLine>& groups) {
  CodedOrder order;
  int decode = 0;
  for (int g = 0; g < int(groups.size()); ++g) {
    const GroupLine& line = groups[std::size_t(g)];
    const int first = int(order.display.size());
    order.groupFirstDecode.push_back(decode);
    for (std::uint8_t flags : line.flags)
      order.display.push_back({g, 0, flags, (line.info & kInfoProgressiveSequence) != 0});
    order.displayOfDecode.resize(order.displayOfDecode.size() + line.flags.size());
    for (int shown : DecodeOrderOfGroup(line.flags)) {
      // The group's indexes start at 0, so `first` shifts them to the whole stream. Both tables
      // are set together and stay each other's inverse.
      order.display[std::size_t(first + shown)].decodeIndex = decode;
      order.displayOfDecode[std::size_t(decode)] = first + shown;
      ++decode;
    }
  }
  return order;
}

std::vector<ShownFrame> HonourPulldown(const std::vector<CodedFrame>& display) {
  struct Field {
    int frame;
    bool top;
  };
  std::vector<Field> fields;
  fields.reserve(display.size() * 5 / 2 + 2);
  for (int i = 0; i < int(display.size()); ++i) {
    const CodedFrame& f = display[std::size_t(i)];
    // Such a frame gives no fields, though its index still counts, so the indices in the result
    // refer to `display`.
    if ((f.flags & kFlagDecodable) == 0) continue;
    const bool tff = (f.flags & kFlagTopFieldFirst) != 0;
    const bool rff = (f.flags & kFlagRepeatFirstField) != 0;
    if (f.progressiveSequence) {
      // Whole frames are repeated here, so top_field_first picks between two and three showings
      // and says nothing about field order.
      const int times = rff ? (tff ? 3 : 2) : 1;
      for (int t = 0; t < times; ++t) fields.insert(fields.end(), {{i, true}, {i, false}});
      continue;
    }
    fields.insert(fields.end(), {{i, tff}, {i, !tff}});
    // Four frames with the repeat flag on every other one give 3 + 2 + 3 + 2 = 10 fields, hence
    // five shown frames.
    if (rff) fields.push_back({i, tff});
  }
  std::vector<ShownFrame> shown;
  shown.reserve(fields.size() / 2);
  for (std::size_t k = 0; k + 1 < fields.size(); k += 2) {
    const Field& a = fields[k];
    const Field& b = fields[k + 1];
    if (a.top == b.top)
      shown.push_back({a.frame, a.frame, a.top});
    else
      shown.push_back({a.top ? a.frame : b.frame, a.top ? b.frame : a.frame, a.top});
  }
  return shown;
}

}  // namespace tolvana::mpeg
