// ConditionalReader: a variable set for each frame from a file, for the
// per-frame expressions of the clips that read frames from this one. The
// file names the type ("Type int", "float", "bool" or "string"), may give a
// default ("Default v"), and lists values for single frames ("n v"),
// ranges ("R first last v") and, for numbers, ranges interpolated from one
// value to another ("I first last v1 v2"); lines starting with "#" are
// comments, later lines win. With `show` nothing is drawn: it is refused.
// The variable is set as the frame is made, so frames are made one at a
// time in the reader's order.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/core/environment.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

class ConditionalReaderClip : public Filter {
 public:
  ConditionalReaderClip(ClipPtr child, Environment& env, std::string name, std::vector<Value> values)
      : Filter(std::move(child)), env_(env), name_(std::move(name)), values_(std::move(values)) {}
  FrameConcurrency Concurrency() const override { return FrameConcurrency::InOrder; }

 protected:
  FramePtr MakeFrame(int n) override {
    env_.SetGlobal(name_, values_[static_cast<std::size_t>(std::clamp(n, 0, vi_.num_frames - 1))]);
    return child_->GetFrame(n);
  }

 private:
  Environment& env_;
  std::string name_;
  std::vector<Value> values_;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

constexpr Param kConditionalReaderParams[] = {ClipParam("clip"), StringParam("filename", "").Required(),
                                              StringParam("variablename", "").Required(), BoolParam("show", false)};

}  // namespace

void RegisterConditionalReader(FunctionRegistry& r) {
  AddFunction(r, "ConditionalReader", kConditionalReaderParams, [](const Args& a, Environment& env) -> Value {
    if (a.Bool("show")) a.fail("show=true is not available");
    const ClipPtr& c = a.clip("clip");
    const int frames = c->GetVideoInfo().num_frames;
    std::ifstream in(env.ResolveScriptPath(a.String("filename")));
    if (!in) a.fail("cannot open \"" + a.String("filename") + "\"");
    enum class Type { None, Int, Float, Bool, String } type = Type::None;
    std::vector<Value> values(static_cast<std::size_t>(std::max(frames, 1)));
    int line_number = 0;
    // A value of the file's type from its text.
    auto parse = [&](const std::string& text) -> Value {
      char* end = nullptr;
      switch (type) {
        case Type::Int: {
          const long v = std::strtol(text.c_str(), &end, 10);
          if (end == text.c_str() || *end) break;
          return Value(static_cast<int>(v));
        }
        case Type::Float: {
          const double v = std::strtod(text.c_str(), &end);
          if (end == text.c_str() || *end) break;
          return Value(static_cast<double>(static_cast<float>(v)));
        }
        case Type::Bool:
          if (Lower(text) == "true" || Lower(text) == "false") return Value(Lower(text) == "true");
          break;
        case Type::String:
          return Value(text);
        case Type::None:
          a.fail("line " + std::to_string(line_number) + ": the Type line must come first");
      }
      a.fail("line " + std::to_string(line_number) + ": \"" + text + "\" is not of the file's type");
    };
    auto set = [&](int first, int last, const std::function<Value(int)>& value) {
      for (int n = std::max(first, 0); n <= std::min(last, frames - 1); ++n) values[static_cast<std::size_t>(n)] = value(n);
    };
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::string first;
      if (!(words >> first) || first[0] == '#') continue;
      std::vector<std::string> rest;
      for (std::string w; words >> w;) rest.push_back(w);
      const std::string key = Lower(first);
      auto number = [&](const std::string& text) {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str() || *end) a.fail("line " + std::to_string(line_number) + ": \"" + text + "\" is no frame number");
        return static_cast<int>(v);
      };
      if (key == "type" && rest.size() == 1) {
        const std::string t = Lower(rest[0]);
        type = t == "int" ? Type::Int : t == "float" ? Type::Float : t == "bool" ? Type::Bool
               : t == "string" ? Type::String : Type::None;
        if (type == Type::None) a.fail("line " + std::to_string(line_number) + ": unknown type \"" + rest[0] + "\"");
      } else if (key == "default" && rest.size() == 1) {
        const Value v = parse(rest[0]);
        for (Value& slot : values) slot = v;
      } else if (key == "r" && rest.size() == 3) {
        const Value v = parse(rest[2]);
        set(number(rest[0]), number(rest[1]), [&](int) { return v; });
      } else if (key == "i" && rest.size() == 4) {
        if (type != Type::Int && type != Type::Float)
          a.fail("line " + std::to_string(line_number) + ": only numbers are interpolated");
        const int from = number(rest[0]), to = number(rest[1]);
        const double v1 = parse(rest[2]).as_float(), v2 = parse(rest[3]).as_float();
        set(from, to, [&](int n) {
          const double v = to == from ? v1 : v1 + (v2 - v1) * (n - from) / double(to - from);
          return type == Type::Int ? Value(static_cast<int>(std::lround(v))) : Value(static_cast<double>(static_cast<float>(v)));
        });
      } else if (rest.size() == 1) {
        const int n = number(first);
        const Value v = parse(rest[0]);
        set(n, n, [&](int) { return v; });
      } else {
        a.fail("line " + std::to_string(line_number) + ": \"" + line + "\" is not understood");
      }
    }
    if (type == Type::None) a.fail("the file has no Type line");
    return Value(std::make_shared<ConditionalReaderClip>(c, env, a.String("variablename"), std::move(values)));
  });
}

}  // namespace tolvana::fs
