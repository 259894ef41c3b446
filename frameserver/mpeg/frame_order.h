#pragma once
// The orders of an index project's coded frames: the display order its group
// lines give, the decode order a decoder takes them in (each reference frame
// before the B frames shown ahead of it), and the frames shown when the
// pulldown flags are honoured, each woven of a top and a bottom field.
#include <cstdint>
#include <vector>

#include "frameserver/mpeg/index_project.h"

namespace tolvana::mpeg {

struct CodedFrame {
  int group = 0;
  int decodeIndex = 0;  // counted over the whole stream from 0
  std::uint8_t flags = 0;
  bool progressiveSequence = false;
};

struct CodedOrder {
  std::vector<CodedFrame> display;     // every coded frame, in display order
  std::vector<int> displayOfDecode;    // decode index -> display index
  std::vector<int> groupFirstDecode;   // the decode index of each group's first frame
};

CodedOrder OrderCodedFrames(const std::vector<GroupLine>& groups);

// The decode order of one group's frames given in display order: indexes
// into `displayFlags`.
std::vector<int> DecodeOrderOfGroup(const std::vector<std::uint8_t>& displayFlags);

// A shown frame: its top field from one coded frame, its bottom field from
// the same or another (display indices), and which of them comes first.
struct ShownFrame {
  int top = 0;
  int bottom = 0;
  bool topFirst = true;
};

// The frames shown with the pulldown flags honoured: the fields of the
// decodable coded frames in display order (two each, three with
// repeat_first_field; in a progressive sequence the frame shown once, twice
// or three times), paired two by two. A pair of two fields of one parity
// (a broken cadence) shows the first field's frame whole; a last single
// field is dropped.
std::vector<ShownFrame> HonourPulldown(const std::vector<CodedFrame>& display);

}  // namespace tolvana::mpeg
