#pragma once
// A filter that sends every byte of a channel through a table of its own:
// the planes Y, U, V of planar YUV and YUY2, or the channels B, G, R, A of
// RGB. Each frame depends on its own source frame alone.
#include <array>
#include <cstdint>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

using ByteTable = std::array<std::uint8_t, 256>;

// The table that leaves values as they are.
ByteTable IdentityTable();

// Table index by channel: YUV 0 Y, 1 U, 2 V; RGB 0 B, 1 G, 2 R, 3 A.
class ChannelTables : public Filter {
 public:
  ChannelTables(ClipPtr child, std::array<ByteTable, 4> tables);

 protected:
  FramePtr MakeFrame(int n) override;

 private:
  std::array<ByteTable, 4> tables_;
};

}  // namespace tolvana::fs
