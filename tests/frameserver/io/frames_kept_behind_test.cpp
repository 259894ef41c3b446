// The frames one run keeps for a run behind it: found until the runs have
// passed them, and never more than the bound, whatever is offered.
#include "frameserver/sources/frames_kept_behind.h"

#include <gtest/gtest.h>

#include "frameserver/core/video_info.h"

namespace tolvana::fs {
namespace {

FramePtr SmallFrame() {
  VideoInfo vi;
  vi.width = 64;
  vi.height = 32;
  vi.pixel_type = PixelType::YV12;
  return Frame::Create(vi);
}

TEST(FramesKeptBehind, FoundUntilDroppedAndCountedOnce) {
  const FramePtr frame = SmallFrame();
  FramesKeptBehind kept(100 * frame->memory_size());
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(kept.Find(3), nullptr);
  for (int n = 0; n < 10; ++n) kept.Keep(n, n == 5 ? frame : SmallFrame());
  kept.Keep(5, SmallFrame());  // kept already: the first stays
  EXPECT_EQ(kept.bytes(), 10 * frame->memory_size());
  EXPECT_EQ(kept.Find(5), frame);
  EXPECT_EQ(kept.Find(5), frame) << "found again: a run asks for a frame twice";
  kept.DropBefore(6);
  EXPECT_EQ(kept.Find(5), nullptr);
  EXPECT_NE(kept.Find(6), nullptr);
  EXPECT_EQ(kept.bytes(), 4 * frame->memory_size());
  kept.DropBefore(100);
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(kept.bytes(), 0u);
}

TEST(FramesKeptBehind, KeepsNothingPastItsBound) {
  const std::size_t size = SmallFrame()->memory_size();
  FramesKeptBehind kept(3 * size + size / 2);
  for (int n = 0; n < 6; ++n) kept.Keep(n, SmallFrame());
  EXPECT_EQ(kept.bytes(), 3 * size);
  EXPECT_NE(kept.Find(2), nullptr);
  EXPECT_EQ(kept.Find(3), nullptr) << "past the bound the run behind decodes for itself";
  kept.DropBefore(2);
  kept.Keep(4, SmallFrame());
  EXPECT_NE(kept.Find(4), nullptr) << "room made by the runs passing is used again";
  kept.Keep(7, nullptr);
  EXPECT_EQ(kept.Find(7), nullptr);
}

}  // namespace
}  // namespace tolvana::fs
