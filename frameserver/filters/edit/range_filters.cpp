// Filters over a range of frames: ApplyRange runs a filter on frames
// start_frame to end_frame and keeps the others; Animate runs a filter
// whose arguments move from their start values at start_frame to their end
// values at end_frame (ints rounded, floats linear; other arguments must
// be the same at both ends), before and after the range at those values.
// ApplyRange's frames depend on the source and the filtered frame alone:
// several may be made at once. Animate makes the filter of each frame's
// arguments as the frame is asked for, through the script's environment:
// one frame at a time, in the reader's order.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "frameserver/core/environment.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

class ApplyRangeClip : public Filter {
 public:
  ApplyRangeClip(ClipPtr child, ClipPtr filtered, int first, int last)
      : Filter(std::move(child)), filtered_(std::move(filtered)), first_(first), last_(last) {}
  bool WantsCache() const override { return false; }

 protected:
  FramePtr MakeFrame(int n) override {
    return n >= first_ && n <= last_ ? filtered_->GetFrame(n) : child_->GetFrame(n);
  }

 private:
  ClipPtr filtered_;
  int first_, last_;
};

void RequireSameFormat(const Args& a, const VideoInfo& x, const VideoInfo& y) {
  if (x.width != y.width || x.height != y.height || x.pixel_type != y.pixel_type)
    a.fail("the filter must keep the clip's size and colour format");
}

class AnimateClip : public Filter {
 public:
  AnimateClip(ClipPtr child, Environment& env, std::string filter, std::vector<Value> from, std::vector<Value> to,
              int first, int last)
      : Filter(std::move(child)),
        env_(env),
        filter_(std::move(filter)),
        from_(std::move(from)),
        to_(std::move(to)),
        first_(first),
        last_(last) {}
  // The filters are made through the script's environment as frames are asked for.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }

  // The filter with the arguments of frame n.
  ClipPtr FilterAt(int n) {
    const double t = last_ == first_ ? (n < first_ ? 0.0 : 1.0)
                                     : std::clamp(double(n - first_) / double(last_ - first_), 0.0, 1.0);
    std::vector<Value> args = {Value(child_)};
    for (std::size_t i = 0; i < from_.size(); ++i) {
      const Value &a = from_[i], &b = to_[i];
      if (a.is_int() && b.is_int())
        args.emplace_back(static_cast<int>(std::lround(a.as_int() + (b.as_int() - a.as_int()) * t)));
      else if (a.is_number() && b.is_number())
        args.emplace_back(a.as_float() + (b.as_float() - a.as_float()) * t);
      else
        args.push_back(a);
    }
    ClipPtr made = env_.Invoke(filter_, args).as_clip();
    const VideoInfo &x = made->GetVideoInfo();
    if (x.width != vi_.width || x.height != vi_.height || x.pixel_type != vi_.pixel_type)
      throw ScriptError("Animate: the filter must keep the clip's size and colour format");
    return made;
  }

 protected:
  FramePtr MakeFrame(int n) override { return FilterAt(std::clamp(n, first_, last_))->GetFrame(n); }

 private:
  Environment& env_;
  std::string filter_;
  std::vector<Value> from_, to_;
  int first_, last_;
};

constexpr Param kApplyRangeParams[] = {ClipParam("clip"),
                                       IntParam("start_frame", 0).Required(),
                                       IntParam("end_frame", 0).Required(),
                                       StringParam("filtername", "").Required(),
                                       AnyValuesParam("args")};
constexpr Param kAnimateParams[] = {ClipParam("clip"),
                                    IntParam("start_frame", 0).Required(),
                                    IntParam("end_frame", 0).Required(),
                                    StringParam("filtername", "").Required(),
                                    AnyValuesParam("args")};

}  // namespace

void RegisterRangeFilters(FunctionRegistry& r) {
  AddFunction(r, "ApplyRange", kApplyRangeParams, [](const Args& a, Environment& env) -> Value {
    const ClipPtr& c = a.clip("clip");
    std::vector<Value> args = {Value(c)};
    for (const Value& v : a.values("args")) args.push_back(v);
    const int first = a.Int("start_frame"), last = a.Int("end_frame");
    if (last < first) a.fail("end_frame must not lie before start_frame");
    const Value made = env.Invoke(a.String("filtername"), args);
    if (!made.is_clip()) a.fail(a.String("filtername") + " gives no clip");
    RequireSameFormat(a, c->GetVideoInfo(), made.as_clip()->GetVideoInfo());
    return Value(std::make_shared<ApplyRangeClip>(c, made.as_clip(), first, last));
  });
  AddFunction(r, "Animate", kAnimateParams, [](const Args& a, Environment& env) -> Value {
    const ClipPtr& c = a.clip("clip");
    const std::vector<Value> rest = a.values("args");
    if (rest.size() % 2) a.fail("the start and the end arguments must be as many");
    const std::vector<Value> from(rest.begin(), rest.begin() + rest.size() / 2), to(rest.begin() + rest.size() / 2, rest.end());
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i].type() != to[i].type() && !(from[i].is_number() && to[i].is_number()))
        a.fail("start and end argument " + std::to_string(i + 1) + " differ in type");
    const int first = a.Int("start_frame"), last = a.Int("end_frame");
    if (last < first) a.fail("end_frame must not lie before start_frame");
    auto clip = std::make_shared<AnimateClip>(c, env, a.String("filtername"), from, to, first, last);
    clip->FilterAt(first);  // fails now for arguments the filter does not take
    return Value(std::static_pointer_cast<Clip>(clip));
  });
}

}  // namespace tolvana::fs
