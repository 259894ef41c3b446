// Frames a looped clip asks of its source again while consumers show only a
// part of them (the field-order script's crop of its clip looped twice):
// the deferred frame shows the part it holds and makes the rest only when
// looked at; a looped source under a crop is made once; whoever looks at
// the whole frame gets every pixel; logs and pixels are those of the same
// script with nothing kept.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "frameserver/core/read_ahead.h"
#include "test_support.h"

namespace tolvana::fs::test {
namespace {

// A source as a decoder is one (Sequential: frames one at a time), or as
// any other clip is, whose frames nothing keeps a part of; none cached, so
// that every frame asked for again is made again. It counts what it makes.
class CountingSource : public Clip {
 public:
  CountingSource(ClipPtr pattern, FrameConcurrency kind) : pattern_(std::move(pattern)), kind_(kind) {
    vi_ = pattern_->GetVideoInfo();
  }
  FrameConcurrency Concurrency() const override { return kind_; }
  bool WantsCache() const override { return false; }
  int made() const { return made_; }

 protected:
  FramePtr MakeFrame(int n) override {
    ++made_;
    return Frame::Copy(*pattern_->GetFrame(n));
  }

 private:
  ClipPtr pattern_;
  FrameConcurrency kind_;
  std::atomic<int> made_{0};
};

std::vector<std::uint64_t> Checksums(const ClipPtr& c) {
  std::vector<std::uint64_t> sums;
  for (int n = 0; n < c->GetVideoInfo().num_frames; ++n) sums.push_back(Checksum(*c->GetFrame(n)));
  return sums;
}

TEST(DeferredFrame, ShowsItsPartAndMakesTheRestOnceWhenLookedAt) {
  for (PixelType type : {PixelType::YV12, PixelType::RGB32}) {
    SCOPED_TRACE(PixelTypeName(type));
    ClipPtr pattern = MakePattern(64, 48, type, 3);
    const VideoInfo& vi = pattern->GetVideoInfo();
    FramePtr whole = pattern->GetFrame(2);
    FramePtr part = Frame::Copy(*whole->SubFrame(8, 4, 16, 12));
    std::atomic<int> made{0};
    auto make = [&] {
      ++made;
      return pattern->GetFrame(2);
    };

    FramePtr deferred = Frame::Deferred(vi, 8, 4, part, make);
    EXPECT_EQ(deferred->width(), 64);
    EXPECT_EQ(deferred->plane_height(0), 48);
    EXPECT_EQ(Checksum(*deferred->SubFrame(8, 4, 16, 12)), Checksum(*whole->SubFrame(8, 4, 16, 12)));
    EXPECT_EQ(Checksum(*deferred->SubFrame(10, 6, 8, 4)), Checksum(*whole->SubFrame(10, 6, 8, 4)));
    EXPECT_EQ(made, 0) << "the part it holds needs no frame made";
    EXPECT_EQ(deferred->memory_size(), Frame::Create(vi)->memory_size()) << "counted as the frame it may come to hold";

    // Beyond the part: the whole frame, made once however many look at once.
    std::vector<std::thread> lookers;
    std::vector<std::uint64_t> seen(4);
    for (std::size_t i = 0; i < seen.size(); ++i) lookers.emplace_back([&, i] { seen[i] = Checksum(*deferred); });
    for (std::thread& t : lookers) t.join();
    for (std::uint64_t s : seen) EXPECT_EQ(s, Checksum(*whole));
    EXPECT_EQ(Checksum(*deferred->SubFrame(0, 0, 32, 24)), Checksum(*whole->SubFrame(0, 0, 32, 24)));
    EXPECT_EQ(made, 1);

    FramePtr outside = Frame::Deferred(vi, 8, 4, part, make);
    EXPECT_EQ(Checksum(*outside->SubFrame(0, 0, 16, 16)), Checksum(*whole->SubFrame(0, 0, 16, 16)));
    EXPECT_EQ(made, 2) << "a sub-frame reaching beyond the part makes the frame";
  }
}

// Each script reads `src` (40 frames) through a loop, and `fields`, the
// separated fields of another source of the same frames. Played with `src`
// a decoder, and again with `src` a clip whose frames nothing keeps a part
// of: the same pixels and log lines; `made` frames of the decoder, and at
// least `turns` times the clip's frames of the other.
struct LoopCase {
  const char* name;
  const char* script;
  int made;
  int turns;
};

constexpr int kFrames = 40;

const LoopCase kLoopCases[] = {
    {"field order form: crop over per-frame scripts over a loop",
     "c = src.Loop(2)\n"
     "c = WriteFile(c, log, \"current_frame\", \"sep\", \"v\")\n"
     "c = FrameEvaluate(c, \"Global v = YDifferenceFromPrevious(fields)\")\n"
     "Crop(c, 0, 0, 32, 32)\n"
     "SelectRangeEvery(15, 15)",
     kFrames, 2},
    {"three turns, a crop off the corner", "Crop(src.Loop(3), 16, 8, 16, 16)", kFrames, 3},
    {"two crops of one loop", "c = src.Loop(2)\nStackHorizontal(Crop(c, 0, 0, 16, 16), Crop(c, 32, 16, 16, 16))",
     kFrames, 2},
    {"an expression that looks at the whole looped frame",
     "c = src.Loop(2)\n"
     "c = WriteFile(c, log, \"v\")\n"
     "c = FrameEvaluate(c, \"Global v = AverageLuma()\")\n"
     "Crop(c, 0, 0, 32, 32)",
     2 * kFrames, 2},
    {"a loop shown whole beside its crop", "c = src.Loop(2)\nStackVertical(c, Crop(c, 0, 0, 64, 16))", 2 * kFrames,
     2},
};

class LoopUnderCrop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopUnderCrop, MakesTheSourceFramesOnceWithTheSamePixelsAndLog) {
  const LoopCase& c = GetParam();
  for (int ahead : {1, 4}) {
    SCOPED_TRACE("frame threads: " + std::to_string(ahead));
    TempFolder dir;
    std::vector<std::uint64_t> sums[2];
    std::string logs[2];
    int made[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      auto env = NewEnvironment();
      const FrameConcurrency kind = run == 0 ? FrameConcurrency::Sequential : FrameConcurrency::Parallel;
      auto src = std::make_shared<CountingSource>(MakePattern(64, 48, PixelType::YV12, kFrames), kind);
      auto other = std::make_shared<CountingSource>(MakePattern(64, 48, PixelType::YV12, kFrames), kind);
      const std::string log = "log" + std::to_string(run) + ".txt";
      dir.Write(log, "");
      env->SetVar("src", Value(std::static_pointer_cast<Clip>(src)));
      env->SetVar("other", Value(std::static_pointer_cast<Clip>(other)));
      env->SetVar("log", Value((dir.path() / log).string()));
      env->SetGlobal("sep", Value(std::string("-")));
      env->SetGlobal("v", Value(0.0));
      env->SetGlobal("fields", env->EvaluateText("other.AssumeTFF().SeparateFields()", dir.path() / "f.avs"));
      ClipPtr out = ReadAhead(env->EvaluateText(c.script, dir.path() / "test.avs").as_clip(), ahead);
      sums[run] = Checksums(out);
      made[run] = src->made();
      out.reset();
      logs[run] = dir.Read(log);
    }
    EXPECT_EQ(sums[0], sums[1]);
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(made[0], c.made) << "frames the decoder made";
    EXPECT_GE(made[1], c.turns * kFrames) << "frames the clip made with no part kept";
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, LoopUnderCrop, ::testing::ValuesIn(kLoopCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           return RowName(info.index, info.param.name);
                         });

}  // namespace
}  // namespace tolvana::fs::test
