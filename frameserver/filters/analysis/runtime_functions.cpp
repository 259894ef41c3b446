// Per-frame scripting: WriteFile and its variants, FrameEvaluate,
// ScriptClip, ConditionalFilter and ConditionalSelect. The measurements their expressions call are in
// plane_measure_functions.cpp and comb_detection.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frameserver/core/param_table.h"
#include "frameserver/filters/analysis/frame_text.h"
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

// Runs an expression for every frame, before the child's frame is fetched
// (or after it). FrameEvaluate passes the child's frame on; ScriptClip
// returns the frame of the clip that the expression gives. With show, the
// expression's text is drawn on the frame.
class FrameEvaluate : public Filter {
 public:
  FrameEvaluate(ClipPtr child, Environment& env, ProgramPtr program, bool after, bool result_is_clip, std::string shown)
      : Filter(std::move(child)),
        env_(env),
        program_(std::move(program)),
        after_(after),
        result_is_clip_(result_is_clip),
        shown_(std::move(shown)),
        painter_(vi_, result_is_clip ? "ScriptClip" : "FrameEvaluate") {}
  // The expression sets the script's variables frame by frame.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }
  // FrameEvaluate hands its child's frames on as they are.
  void ShowsOnly(const PicturePart& part) override {
    if (!result_is_clip_ && shown_.empty()) child_->ShowsOnly(part);
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr f;
    if (after_) f = child_->GetFrame(n);
    Value v = env_.impl().EvalRuntime(*program_, child_, n);
    if (!result_is_clip_) return Shown(f ? f : child_->GetFrame(n));
    if (!v.is_clip()) throw ScriptError("ScriptClip: the expression must give a clip");
    const VideoInfo& rv = v.as_clip()->GetVideoInfo();
    if (rv.width != vi_.width || rv.height != vi_.height || rv.pixel_type != vi_.pixel_type)
      throw ScriptError("ScriptClip: the clip of the expression must keep the size and format");
    return Shown(v.as_clip()->GetFrame(n));
  }

 private:
  FramePtr Shown(FramePtr frame) { return shown_.empty() ? frame : painter_.Draw(frame, shown_); }

  Environment& env_;
  ProgramPtr program_;
  bool after_;
  bool result_is_clip_;
  std::string shown_;  // the expression's text with show=true, else ""
  FrameTextPainter painter_;
};

// One expression of a WriteFile line: its program, or the error text of
// an expression that does not parse, which is written in its place.
struct LineExpression {
  ProgramPtr program;
  std::string error;
};

// One line per frame requested: the values of the expressions, one after
// the other, as text. WriteFileStart writes once when made (current_frame
// -1), WriteFileEnd once after the last frame (current_frame -2),
// WriteFileIf for frames whose first expression is true.
class WriteFile : public Filter {
 public:
  enum class Mode { EveryFrame, If, Start, End };

  WriteFile(ClipPtr child, Environment& env, std::FILE* file, std::vector<LineExpression> exprs, Mode mode, bool flush)
      : Filter(std::move(child)), env_(env), file_(file), exprs_(std::move(exprs)), mode_(mode), flush_(flush) {
    if (mode_ == Mode::Start) WriteLine(-1);
  }
  ~WriteFile() override { std::fclose(file_); }
  // Its lines come in the order the frames are read.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }
  // Its child's frames go on as they are.
  void ShowsOnly(const PicturePart& part) override { child_->ShowsOnly(part); }

 protected:
  FramePtr MakeFrame(int n) override {
    if (mode_ == Mode::EveryFrame) {
      WriteLine(n);
    } else if (mode_ == Mode::If) {
      if (!exprs_[0].program) throw ScriptError("WriteFileIf: " + exprs_[0].error);
      Value cond = env_.impl().EvalRuntime(*exprs_[0].program, child_, n);
      if (!cond.is_bool()) throw ScriptError("WriteFileIf: the first expression must give a bool");
      if (cond.as_bool()) WriteLine(n, 1);
    }
    FramePtr frame = child_->GetFrame(n);
    // End: written once the last frame is made, after whatever the chain
    // writes for it (nothing may run once the graph is being taken down).
    if (mode_ == Mode::End && n == vi_.num_frames - 1 && !ended_) {
      ended_ = true;
      WriteLine(-2);
    }
    return frame;
  }

 private:
  void WriteLine(int n, std::size_t first = 0) {
    std::string line;
    for (std::size_t i = first; i < exprs_.size(); ++i)
      line += exprs_[i].program ? ValueToText(env_.impl().EvalRuntime(*exprs_[i].program, child_, n)) : exprs_[i].error;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    if (flush_) std::fflush(file_);
  }

  Environment& env_;
  std::FILE* file_;
  std::vector<LineExpression> exprs_;
  Mode mode_;
  bool flush_;
  bool ended_ = false;
};

// WriteFileStart and WriteFileEnd write once and always flush.
constexpr Param kWriteFileParams[] = {ClipParam("clip"), StringParam("filename", "").Required(),
                                      StringParam("expression", "").ZeroOrMoreByPosition(), BoolParam("append", true),
                                      BoolParam("flush", true)};
constexpr Param kWriteFileIfParams[] = {ClipParam("clip"), StringParam("filename", "").Required(),
                                        StringParam("expression", "").OneOrMore(), BoolParam("append", true),
                                        BoolParam("flush", true)};
constexpr Param kWriteFileOnceParams[] = {ClipParam("clip"), StringParam("filename", "").Required(),
                                          StringParam("expression", "").ZeroOrMoreByPosition(),
                                          BoolParam("append", true)};

Value MakeWriteFile(const Args& a, Environment& env, WriteFile::Mode mode) {
  const std::string name = a.String("filename");
  const std::string path = ResolvePath(env.ResolveScriptPath(name));
  const bool once = mode == WriteFile::Mode::Start || mode == WriteFile::Mode::End;
  std::vector<LineExpression> exprs;
  for (const Value& v : a.values("expression")) {
    try {
      exprs.push_back({Compile(env, v.as_string(), a.function_name() + " expression"), ""});
    } catch (const ScriptError& e) {
      exprs.push_back({nullptr, e.message()});
    }
  }
  if (mode == WriteFile::Mode::If && exprs.empty()) a.fail("a condition is required");
  // WriteFileStart starts a new file unless told to append; the others append.
  const bool append = a.Bool("append", mode != WriteFile::Mode::Start);
  std::FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!file) a.fail("cannot open \"" + name + "\" for writing");
  return Value(std::make_shared<WriteFile>(a.clip("clip"), env, file, std::move(exprs), mode, once || a.Bool("flush")));
}

// ConditionalFilter: for each frame, the frame of source1 when the
// condition holds for the test clip's frame, else source2's. The condition
// is a bool expression, or two expressions compared by an operator ("=",
// "==", "!=", "<>", "<", ">", "<=", ">="). ConditionalSelect: the frame of
// the source whose number the expression gives. With show, the values of
// the expressions and the choice are drawn on the frame.
class Conditional : public Clip {
 public:
  Conditional(ClipPtr test, std::vector<ClipPtr> sources, Environment& env, std::vector<ProgramPtr> exprs,
              std::string op, bool select, bool show)
      : test_(std::move(test)),
        sources_(std::move(sources)),
        env_(env),
        exprs_(std::move(exprs)),
        op_(std::move(op)),
        select_(select),
        show_(show) {
    vi_ = sources_[0]->GetVideoInfo();
    painter_ = std::make_unique<FrameTextPainter>(vi_, select_ ? "ConditionalSelect" : "ConditionalFilter");
  }
  // The expressions set the script's variables as frames are made.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }

 protected:
  FramePtr MakeFrame(int n) override {
    std::string shown;
    const std::size_t choice = Choice(n, shown);
    FramePtr frame = sources_[choice]->GetFrame(n);
    return show_ ? painter_->Draw(frame, shown) : frame;
  }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    sources_[0]->GetAudio(buffer, start, count);
  }

 private:
  // The source of frame n; `shown` gets the text that show draws.
  std::size_t Choice(int n, std::string& shown) {
    const char* name = select_ ? "ConditionalSelect" : "ConditionalFilter";
    Value first = env_.impl().EvalRuntime(*exprs_[0], test_, n);
    if (select_) {
      if (!first.is_int()) throw ScriptError(std::string(name) + ": the expression must give an int");
      if (first.as_int() < 0 || first.as_int() >= static_cast<int>(sources_.size()))
        throw ScriptError(std::string(name) + ": the expression gives " + std::to_string(first.as_int()) +
                          ", which names no source");
      shown = std::string(name) + ": source " + std::to_string(first.as_int());
      return static_cast<std::size_t>(first.as_int());
    }
    if (exprs_.size() == 1) {
      if (!first.is_bool()) throw ScriptError(std::string(name) + ": the expression must give a bool");
      shown = std::string(name) + ": " + ValueToText(first) + "\nsource" + (first.as_bool() ? "1" : "2");
      return first.as_bool() ? 0 : 1;
    }
    Value second = env_.impl().EvalRuntime(*exprs_[1], test_, n);
    bool result;
    if (first.is_number() && second.is_number()) {
      const double x = first.as_float(), y = second.as_float();
      result = op_ == "=" || op_ == "=="    ? x == y
               : op_ == "!=" || op_ == "<>" ? x != y
               : op_ == "<"                 ? x < y
               : op_ == ">"                 ? x > y
               : op_ == "<="                ? x <= y
                                            : x >= y;
    } else if (first.type() == second.type() && (first.is_bool() || first.is_string()) &&
               (op_ == "=" || op_ == "==" || op_ == "!=" || op_ == "<>")) {
      const bool same = first.is_bool() ? first.as_bool() == second.as_bool() : first.as_string() == second.as_string();
      result = (op_ == "=" || op_ == "==") == same;
    } else {
      throw ScriptError(std::string(name) + ": the two expressions cannot be compared with \"" + op_ + "\"");
    }
    shown = std::string(name) + ": " + ValueToText(first) + " " + op_ + " " + ValueToText(second) + " is " +
            (result ? "true" : "false") + "\nsource" + (result ? "1" : "2");
    return result ? 0 : 1;
  }

  ClipPtr test_;
  std::vector<ClipPtr> sources_;
  Environment& env_;
  std::vector<ProgramPtr> exprs_;
  std::string op_;
  bool select_;
  bool show_;
  std::unique_ptr<FrameTextPainter> painter_;
};

constexpr Param kFrameEvaluateParams[] = {ClipParam("clip"), StringParam("filter", "").Required(),
                                          BoolParam("show", false), BoolParam("after_frame", false)};

constexpr const char* kOperators[] = {"=", "==", "!=", "<>", "<", ">", "<=", ">="};

constexpr Param kConditionalFilterParams[] = {ClipParam("testclip"),
                                              ClipParam("source1"),
                                              ClipParam("source2"),
                                              StringParam("expression1", "").Required(),
                                              StringParam("operator", "").Required(),
                                              StringParam("expression2", "").Required(),
                                              BoolParam("show", false)};
constexpr Param kConditionalBoolParams[] = {ClipParam("testclip"), ClipParam("source1"), ClipParam("source2"),
                                            StringParam("expression", "").Required(), BoolParam("show", false)};
constexpr Param kConditionalSelectParams[] = {ClipParam("testclip"), StringParam("expression", "").Required(),
                                              ClipsParam("sources"), BoolParam("show", false)};

// The sources must be alike, as one clip is made of their frames.
void RequireAlike(const Args& a, const std::vector<ClipPtr>& clips) {
  const VideoInfo& first = clips[0]->GetVideoInfo();
  for (const ClipPtr& c : clips) {
    const VideoInfo& v = c->GetVideoInfo();
    if (!v.has_video() || v.width != first.width || v.height != first.height || v.pixel_type != first.pixel_type)
      a.fail("the sources differ in size or colour format");
  }
}

Value MakeConditionalFilter(const Args& a, Environment& env, std::vector<std::string> texts, std::string op) {
  std::vector<ClipPtr> sources = {a.clip("source1"), a.clip("source2")};
  RequireAlike(a, sources);
  std::vector<ProgramPtr> exprs;
  for (const std::string& t : texts) exprs.push_back(Compile(env, t, a.function_name()));
  return Value(std::make_shared<Conditional>(a.clip("testclip"), std::move(sources), env, std::move(exprs),
                                             std::move(op), false, a.Bool("show")));
}

}  // namespace

void RegisterRuntimeFunctions(FunctionRegistry& r) {
  AddFunction(r, "WriteFile", kWriteFileParams,
              [](const Args& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::EveryFrame); });
  AddFunction(r, "WriteFileIf", kWriteFileIfParams,
              [](const Args& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::If); });
  AddFunction(r, "WriteFileStart", kWriteFileOnceParams,
              [](const Args& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::Start); });
  AddFunction(r, "WriteFileEnd", kWriteFileOnceParams,
              [](const Args& a, Environment& env) { return MakeWriteFile(a, env, WriteFile::Mode::End); });
  AddFunction(r, "ConditionalFilter", kConditionalFilterParams, [](const Args& a, Environment& env) -> Value {
    const std::string op = a.String("operator");
    bool known = false;
    for (const char* o : kOperators) known = known || op == o;
    if (!known) a.fail("unknown operator \"" + op + "\"");
    return MakeConditionalFilter(a, env, {a.String("expression1"), a.String("expression2")}, op);
  });
  AddFunction(r, "ConditionalFilter", kConditionalBoolParams, [](const Args& a, Environment& env) {
    return MakeConditionalFilter(a, env, {a.String("expression")}, "");
  });
  AddFunction(r, "ConditionalSelect", kConditionalSelectParams, [](const Args& a, Environment& env) -> Value {
    std::vector<ClipPtr> sources = a.clips("sources");
    RequireAlike(a, sources);
    return Value(std::make_shared<Conditional>(
        a.clip("testclip"), std::move(sources), env,
        std::vector<ProgramPtr>{Compile(env, a.String("expression"), a.function_name())}, "", true, a.Bool("show")));
  });
  for (const bool result_is_clip : {false, true})
    AddFunction(r, result_is_clip ? "ScriptClip" : "FrameEvaluate", kFrameEvaluateParams,
                [result_is_clip](const Args& a, Environment& env) -> Value {
                  const std::string text = a.String("filter");
                  return Value(std::make_shared<FrameEvaluate>(
                      a.clip("clip"), env, Compile(env, text, a.function_name()), a.Bool("after_frame"), result_is_clip,
                      a.Bool("show") ? text : std::string()));
                });
}

}  // namespace tolvana::fs
