// Per-frame scripting: WriteFile and its variants, FrameEvaluate,
// ScriptClip, and the frame measurements that such expressions call
// (AverageLuma, YDifferenceFromPrevious, IsCombedTIVTC ...).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frameserver/filters/common/luma_access.h"
#include "frameserver/filters/common/plane_measures.h"
#include "frameserver/filters/core_functions.h"
#include "frameserver/filters/functions/value_text.h"
#include "frameserver/script/evaluator.h"
#include "frameserver/script/parser.h"
#include "platform/files/files.h"

namespace tolvana::fs {

namespace {

using ProgramPtr = std::shared_ptr<const Program>;

ProgramPtr Compile(Environment& env, const std::string& text, const std::string& what) {
  auto program = std::make_shared<Program>(Parse(text, what));
  env.impl().DefineFunctions(*program);
  return program;
}

int CurrentFrame(Environment& env, const CallArgs& a) {
  Value v;
  if (!env.GetVar("current_frame", v) || !v.is_int())
    a.fail("can only be used inside per-frame expressions (FrameEvaluate, ScriptClip, WriteFile)");
  return v.as_int();
}

// Runs an expression for every frame, before the child's frame is fetched
// (or after it). FrameEvaluate passes the child's frame on; ScriptClip
// returns the frame of the clip that the expression gives.
class FrameEvaluate : public Filter {
 public:
  FrameEvaluate(ClipPtr child, Environment& env, ProgramPtr program, bool after, bool result_is_clip)
      : Filter(std::move(child)),
        env_(env),
        program_(std::move(program)),
        after_(after),
        result_is_clip_(result_is_clip) {}
  // The expression sets the script's variables frame by frame.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr f;
    if (after_) f = child_->GetFrame(n);
    Value v = env_.impl().EvalRuntime(*program_, child_, n);
    if (!result_is_clip_) return f ? f : child_->GetFrame(n);
    if (!v.is_clip()) throw ScriptError("ScriptClip: the expression must give a clip");
    const VideoInfo& rv = v.as_clip()->GetVideoInfo();
    if (rv.width != vi_.width || rv.height != vi_.height || rv.pixel_type != vi_.pixel_type)
      throw ScriptError("ScriptClip: the clip of the expression must keep the size and format");
    return v.as_clip()->GetFrame(n);
  }

 private:
  Environment& env_;
  ProgramPtr program_;
  bool after_;
  bool result_is_clip_;
};

// One line per frame requested: the values of the expressions, one after
// the other, as text. WriteFileStart writes once when made, WriteFileEnd
// once for the last frame, WriteFileIf for frames whose first expression is true.
class WriteFile : public Filter {
 public:
  enum class Mode { EveryFrame, If, Start, End };

  WriteFile(ClipPtr child, Environment& env, std::FILE* file, std::vector<ProgramPtr> exprs, Mode mode, bool flush)
      : Filter(std::move(child)), env_(env), file_(file), exprs_(std::move(exprs)), mode_(mode), flush_(flush) {
    if (mode_ == Mode::Start) WriteLine(0);
  }
  ~WriteFile() override { std::fclose(file_); }
  // Its lines come in the order the frames are read.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }

 protected:
  FramePtr MakeFrame(int n) override {
    // End: written when the last frame is made (nothing may run once
    // the graph is being taken down).
    if (mode_ == Mode::EveryFrame || (mode_ == Mode::End && n == vi_.num_frames - 1)) {
      WriteLine(n);
    } else if (mode_ == Mode::If) {
      Value cond = env_.impl().EvalRuntime(*exprs_[0], child_, n);
      if (!cond.is_bool()) throw ScriptError("WriteFileIf: the first expression must give a bool");
      if (cond.as_bool()) WriteLine(n, 1);
    }
    return child_->GetFrame(n);
  }

 private:
  void WriteLine(int n, std::size_t first = 0) {
    std::string line;
    for (std::size_t i = first; i < exprs_.size(); ++i)
      line += ValueToText(env_.impl().EvalRuntime(*exprs_[i], child_, n));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    if (flush_) std::fflush(file_);
  }

  Environment& env_;
  std::FILE* file_;
  std::vector<ProgramPtr> exprs_;
  Mode mode_;
  bool flush_;
};

Value MakeWriteFile(const CallArgs& a, Environment& env, WriteFile::Mode mode) {
  const std::string name = a[1].as_string();
  const std::string path = ResolvePath(env.ResolveScriptPath(name));
  std::vector<ProgramPtr> exprs;
  for (const Value& v : a[2].as_array())
    exprs.push_back(Compile(env, v.as_string(), a.function_name() + " expression"));
  if (mode == WriteFile::Mode::If && exprs.empty()) a.fail("a condition is required");
  std::FILE* file = std::fopen(path.c_str(), a.get_bool(3, true) ? "ab" : "wb");
  if (!file) a.fail("cannot open \"" + name + "\" for writing");
  return Value(std::make_shared<WriteFile>(a.clip(0), env, file, std::move(exprs), mode, a.get_bool(4, true)));
}

// Mean absolute difference of one plane between two frames.
double PlaneDifference(const Frame& x, const Frame& y, int plane) {
  PlaneReader a(x, plane), b(y, plane);
  if (!a.valid() || !b.valid() || a.width() == 0 || a.height() == 0) return 0;
  return static_cast<double>(PlaneAbsDifference(a, b)) / (static_cast<double>(a.width()) * a.height());
}

double PlaneAverage(const Frame& f, int plane) {
  PlaneReader a(f, plane);
  if (!a.valid() || a.width() == 0 || a.height() == 0) return 0;
  return static_cast<double>(PlaneSum(a)) / (static_cast<double>(a.width()) * a.height());
}

void RequirePlane(const CallArgs& a, int plane) {
  const VideoInfo& vi = a.clip(0)->GetVideoInfo();
  if (!vi.has_video()) a.fail("the clip has no video");
  if (plane > 0 && (vi.is_rgb() || vi.pixel_type == PixelType::Y8)) a.fail("the clip has no chroma planes");
}

void AddDifference(FunctionRegistry& r, const char* name, int plane, int step) {
  r.Add(name, "c", [plane, step](const CallArgs& a, Environment& env) -> Value {
    RequirePlane(a, plane);
    const ClipPtr& c = a.clip(0);
    const int n = CurrentFrame(env, a);
    const int other = n + step;
    if (other < 0 || other >= c->GetVideoInfo().num_frames) return Value(0.0);
    return Value(static_cast<double>(static_cast<float>(PlaneDifference(*c->GetFrame(n), *c->GetFrame(other), plane))));
  });
}

void AddAverage(FunctionRegistry& r, const char* name, int plane) {
  r.Add(name, "c", [plane](const CallArgs& a, Environment& env) -> Value {
    RequirePlane(a, plane);
    return Value(
        static_cast<double>(static_cast<float>(PlaneAverage(*a.clip(0)->GetFrame(CurrentFrame(env, a)), plane))));
  });
}

// Combing: a pixel is combed when it differs from both vertical
// neighbours in the same direction by more than cthresh and the
// (1, -3, 4, -3, 1) field test confirms it; the frame is combed when some
// blockx x blocky block holds more than MI combed pixels.
bool IsCombed(const Frame& f, int cthresh, int mi, int blockx, int blocky) {
  PlaneReader p(f, 0);
  const int w = p.width(), h = p.height();
  if (w < 1 || h < 5) return false;
  const int bw = (w + blockx - 1) / blockx;
  std::vector<int> counts(static_cast<std::size_t>(bw) * ((h + blocky - 1) / blocky), 0);
  for (int y = 2; y < h - 2; ++y)
    for (int x = 0; x < w; ++x) {
      const int cur = p.at(x, y), up = p.at(x, y - 1), down = p.at(x, y + 1);
      const int d1 = cur - up, d2 = cur - down;
      if (!((d1 > cthresh && d2 > cthresh) || (d1 < -cthresh && d2 < -cthresh))) continue;
      const int test = p.at(x, y - 2) + 4 * cur + p.at(x, y + 2) - 3 * (up + down);
      if (std::abs(test) > cthresh * 6) {
        int& c = counts[static_cast<std::size_t>(y / blocky) * bw + x / blockx];
        if (++c > mi) return true;
      }
    }
  return false;
}

}  // namespace

void RegisterRuntimeFunctions(FunctionRegistry& r) {
  r.Add("WriteFile", "css*[append]b[flush]b",
        [](const CallArgs& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::EveryFrame); });
  r.Add("WriteFileIf", "css+[append]b[flush]b",
        [](const CallArgs& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::If); });
  r.Add("WriteFileStart", "css*[append]b",
        [](const CallArgs& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::Start); });
  r.Add("WriteFileEnd", "css*[append]b",
        [](const CallArgs& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::End); });
  r.Add("FrameEvaluate", "cs[show]b[after_frame]b", [](const CallArgs& a, Environment& env) {
    return Value(std::make_shared<FrameEvaluate>(a.clip(0), env, Compile(env, a[1].as_string(), "FrameEvaluate"),
                                                 a.get_bool(3, false), false));
  });
  r.Add("ScriptClip", "cs[show]b[after_frame]b", [](const CallArgs& a, Environment& env) {
    return Value(std::make_shared<FrameEvaluate>(a.clip(0), env, Compile(env, a[1].as_string(), "ScriptClip"),
                                                 a.get_bool(3, false), true));
  });
  AddDifference(r, "YDifferenceFromPrevious", 0, -1);
  AddDifference(r, "UDifferenceFromPrevious", 1, -1);
  AddDifference(r, "VDifferenceFromPrevious", 2, -1);
  AddDifference(r, "YDifferenceToNext", 0, 1);
  AddDifference(r, "UDifferenceToNext", 1, 1);
  AddDifference(r, "VDifferenceToNext", 2, 1);
  AddAverage(r, "AverageLuma", 0);
  AddAverage(r, "AverageChromaU", 1);
  AddAverage(r, "AverageChromaV", 2);
  r.Add("IsCombedTIVTC", "c[cthresh]i[MI]i[chroma]b[blockx]i[blocky]i[metric]i[opt]i",
        [](const CallArgs& a, Environment& env) -> Value {
          RequirePlane(a, 0);
          const int blockx = a.get_int(4, 16), blocky = a.get_int(5, 16);
          if (blockx < 4 || blocky < 4 || blockx > 2048 || blocky > 2048) a.fail("bad block size");
          if (a.get_int(1, 9) < -1 || a.get_int(1, 9) > 255) a.fail("cthresh must lie between -1 and 255");
          return Value(
              IsCombed(*a.clip(0)->GetFrame(CurrentFrame(env, a)), a.get_int(1, 9), a.get_int(2, 80), blockx, blocky));
        });
}

}  // namespace tolvana::fs
