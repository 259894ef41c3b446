#include "option_rules.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "exact_rate.h"

namespace tolvana::ffmpeg {

namespace {

enum class Action {
  Keep,          // passed on as written
  Rename,        // the same value under the new name
  Codec,         // codec names of the old builds renamed
  Crop,          // one side of the crop filter
  Deinterlace,   // yadif at the head of the filter chain
  VideoFilter,   // the caller's own chain, after ours
  DeblockAlpha,  // merged with DeblockBeta into -deblock alpha:beta
  DeblockBeta,
  Fixed,    // a switch of the old builds, replaced by fixed arguments
  Drop,     // no meaning; dropped
  Map,      // -map [N,M]: file 0, stream N
  Threads,  // -threads takes its value only when it is a number
  Rate,     // passed on as written; also tells a -target its norm
  Target,   // -target without a norm takes the norm of the output's rate
};

struct OptionRule {
  std::string_view name;
  int values;   // 0 or 1
  bool output;  // an option of the output: before an input it moves behind the last input
  Action action;
  std::string_view replacement;  // the new name (Rename), or the arguments (Fixed), blank-separated
};

constexpr std::array kRules = {
    OptionRule{"-y", 0, false, Action::Keep, ""},
    OptionRule{"-f", 1, false, Action::Keep, ""},
    OptionRule{"-an", 0, true, Action::Keep, ""},
    OptionRule{"-vn", 0, true, Action::Keep, ""},
    OptionRule{"-r", 1, true, Action::Rate, ""},
    OptionRule{"-s", 1, true, Action::Keep, ""},
    OptionRule{"-pass", 1, true, Action::Keep, ""},
    OptionRule{"-passlogfile", 1, true, Action::Keep, ""},
    OptionRule{"-ac", 1, true, Action::Keep, ""},
    OptionRule{"-ar", 1, true, Action::Keep, ""},
    OptionRule{"-ab", 1, true, Action::Keep, ""},
    OptionRule{"-vol", 1, true, Action::Keep, ""},
    OptionRule{"-bf", 1, true, Action::Keep, ""},
    OptionRule{"-qmin", 1, true, Action::Keep, ""},
    OptionRule{"-qmax", 1, true, Action::Keep, ""},
    OptionRule{"-refs", 1, true, Action::Keep, ""},
    OptionRule{"-subq", 1, true, Action::Keep, ""},
    OptionRule{"-cmp", 1, true, Action::Keep, ""},
    OptionRule{"-subcmp", 1, true, Action::Keep, ""},
    OptionRule{"-mbcmp", 1, true, Action::Keep, ""},
    OptionRule{"-partitions", 1, true, Action::Keep, ""},
    OptionRule{"-strict", 1, true, Action::Keep, ""},
    OptionRule{"-target", 1, true, Action::Target, ""},
    OptionRule{"-b", 1, true, Action::Rename, "-b:v"},
    OptionRule{"-qscale", 1, true, Action::Rename, "-q:v"},
    OptionRule{"-directpred", 1, true, Action::Rename, "-direct-pred"},
    OptionRule{"-vstrict", 1, true, Action::Rename, "-strict:v"},
    OptionRule{"-vcodec", 1, true, Action::Codec, ""},
    OptionRule{"-acodec", 1, true, Action::Codec, ""},
    OptionRule{"-cropleft", 1, true, Action::Crop, ""},
    OptionRule{"-croptop", 1, true, Action::Crop, ""},
    OptionRule{"-cropright", 1, true, Action::Crop, ""},
    OptionRule{"-cropbottom", 1, true, Action::Crop, ""},
    OptionRule{"-deinterlace", 0, true, Action::Deinterlace, ""},
    OptionRule{"-vf", 1, true, Action::VideoFilter, ""},
    OptionRule{"-deblockalpha", 1, true, Action::DeblockAlpha, ""},
    OptionRule{"-deblockbeta", 1, true, Action::DeblockBeta, ""},
    OptionRule{"-mixed_refs", 0, true, Action::Fixed, "-mixed-refs 1"},
    OptionRule{"-dct8x8", 0, true, Action::Fixed, "-8x8dct 1"},
    OptionRule{"-qpel", 0, true, Action::Fixed, "-flags:v +qpel"},
    OptionRule{"-o", 0, true, Action::Drop, ""},
    OptionRule{"-map", 1, true, Action::Map, ""},
    OptionRule{"-threads", 1, true, Action::Threads, ""},
};

// Codec names of the old builds and the encoders of 5.1 that took their place.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kCodecNames = {{
    {"libfaac", "aac"},
    {"vorbis", "libvorbis"},
}};

const OptionRule* FindRule(std::string_view name) {
  for (const OptionRule& rule : kRules)
    if (rule.name == name) return &rule;
  return nullptr;
}

// One unit of the command line: an input, a known option with its value, or
// any other single argument.
struct Item {
  const OptionRule* rule = nullptr;  // nullptr: `text` is an argument of its own
  bool input = false;                // "-i" with `value`
  std::string text;
  std::optional<std::string> value;
};

bool IsWholeNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsScript(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return tail == ".avs";
}

std::vector<Item> Split(const std::vector<std::string>& args) {
  std::vector<Item> items;
  for (size_t i = 0; i < args.size(); ++i) {
    Item item;
    item.text = args[i];
    std::string name = args[i];
    std::optional<std::string> attached;
    size_t equals = name.find('=');
    if (equals != std::string::npos && name.size() > 1 && name[0] == '-') {
      const OptionRule* rule = FindRule(std::string_view(name).substr(0, equals));
      if (rule != nullptr && rule->values == 1) {
        attached = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    if (name == "-i" && i + 1 < args.size()) {
      item.input = true;
      item.value = args[++i];
    } else if (const OptionRule* rule = FindRule(name)) {
      bool takes_value = rule->values == 1 && !attached;
      if (takes_value && rule->action == Action::Threads)
        takes_value = i + 1 < args.size() && (IsWholeNumber(args[i + 1]) || args[i + 1] == "auto");
      if (takes_value && i + 1 < args.size()) {
        item.rule = rule;
        item.value = args[++i];
      } else if (attached || rule->values == 0 || rule->action == Action::Threads) {
        item.rule = rule;
        item.value = attached;
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

void AppendWords(std::vector<std::string>& out, std::string_view words) {
  while (!words.empty()) {
    size_t blank = words.find(' ');
    out.emplace_back(words.substr(0, blank));
    if (blank == std::string_view::npos) break;
    words.remove_prefix(blank + 1);
  }
}

std::string MappedCodec(const std::string& name) {
  for (const auto& [from, to] : kCodecNames)
    if (from == name) return std::string(to);
  return name;
}

// The norm prefix of a -target from a frame rate: "pal-" for 25, "ntsc-" for
// 29.97 and 23.976, as the old builds took it from the rate; "" for others.
std::string NormOfRate(const std::string& rate) {
  char* end = nullptr;
  double value = std::strtod(rate.c_str(), &end);
  if (end != nullptr && *end == '/') value /= std::strtod(end + 1, nullptr);
  const auto near = [value](double norm) { return value > norm - 0.005 && value < norm + 0.005; };
  if (near(25)) return "pal-";
  if (near(30000.0 / 1001) || near(24000.0 / 1001)) return "ntsc-";
  return "";
}

bool HasNorm(const std::string& target) {
  for (const char* prefix : {"pal-", "ntsc-", "film-"})
    if (target.rfind(prefix, 0) == 0) return true;
  return false;
}

// "[N,M]" of the old -map: file 0, stream N ("" when it is not of that form).
std::string MappedStream(const std::string& value) {
  if (value.size() < 3 || value.front() != '[' || value.back() != ']') return "";
  size_t comma = value.find(',');
  if (comma == std::string::npos) return "";
  std::string stream = value.substr(1, comma - 1);
  return IsWholeNumber(stream) ? "0:" + stream : "";
}

// The output options in their order, with the video filter chain and the
// deblock pair each at the place of their first old option.
class OutputOptions {
 public:
  bool Add(const Item& item, std::string& error) {
    if (item.rule == nullptr) {
      args_.push_back(item.text);
      return true;
    }
    const OptionRule& rule = *item.rule;
    const std::string value = item.value.value_or("");
    switch (rule.action) {
      case Action::Keep:
        args_.emplace_back(rule.name);
        if (item.value) args_.push_back(value);
        break;
      case Action::Rename:
        args_.emplace_back(rule.replacement);
        args_.push_back(value);
        break;
      case Action::Codec:
        args_.emplace_back(rule.name);
        args_.push_back(MappedCodec(value));
        break;
      case Action::Crop:
        if (!IsWholeNumber(value)) {
          error = std::string(rule.name) + " needs a whole number of pixels of at least 0, not \"" + value + "\"";
          return false;
        }
        CropSide(rule.name) = value;
        cropped_ = true;
        MarkFilter();
        break;
      case Action::Deinterlace:
        deinterlace_ = true;
        MarkFilter();
        break;
      case Action::VideoFilter:
        own_filter_ = value;
        MarkFilter();
        break;
      case Action::DeblockAlpha:
      case Action::DeblockBeta:
        (rule.action == Action::DeblockAlpha ? alpha_ : beta_) = value;
        if (!deblock_at_) {
          deblock_at_ = args_.size();
          args_.emplace_back();
        }
        break;
      case Action::Fixed:
        AppendWords(args_, rule.replacement);
        break;
      case Action::Drop:
        break;
      case Action::Map: {
        std::string stream = MappedStream(value);
        args_.emplace_back(rule.name);
        args_.push_back(stream.empty() ? value : stream);
        break;
      }
      case Action::Threads:
        if (item.value) {
          args_.emplace_back(rule.name);
          args_.push_back(value);
        }
        break;
      case Action::Rate:
        rate_ = value;
        args_.emplace_back(rule.name);
        args_.push_back(tools::ExactRateText(value));
        break;
      case Action::Target:
        args_.emplace_back(rule.name);
        target_at_ = args_.size();
        args_.push_back(value);
        break;
    }
    return true;
  }

  std::vector<std::string> Finish() {
    // The old builds found the norm of a bare -target from the rate;
    // 5.1 does not look at a -r that follows it.
    if (target_at_ && !HasNorm(args_[*target_at_])) args_[*target_at_] = NormOfRate(rate_) + args_[*target_at_];
    std::vector<std::string> out;
    for (size_t i = 0; i < args_.size(); ++i) {
      if (filter_at_ && i == *filter_at_) {
        out.emplace_back("-vf");
        out.push_back(FilterChain());
      } else if (deblock_at_ && i == *deblock_at_) {
        out.emplace_back("-deblock");
        out.push_back(alpha_ + ":" + beta_);
      } else {
        out.push_back(args_[i]);
      }
    }
    return out;
  }

 private:
  void MarkFilter() {
    if (filter_at_) return;
    filter_at_ = args_.size();
    args_.emplace_back();
  }

  std::string FilterChain() const {
    std::vector<std::string> filters;
    if (deinterlace_) filters.emplace_back("yadif");
    if (cropped_) {
      std::string crop = "crop=iw-";
      crop.append(left_).append("-").append(right_).append(":ih-").append(top_).append("-").append(bottom_);
      crop.append(":").append(left_).append(":").append(top_);
      filters.push_back(crop);
    }
    if (!own_filter_.empty()) filters.push_back(own_filter_);
    std::string chain;
    for (const std::string& f : filters) chain += (chain.empty() ? "" : ",") + f;
    return chain;
  }

  std::vector<std::string> args_;
  std::optional<size_t> filter_at_;
  std::optional<size_t> deblock_at_;
  std::optional<size_t> target_at_;
  std::string rate_;
  // The crop size of "-cropleft" and its kin; the sides not given are 0.
  std::string& CropSide(std::string_view option) {
    if (option == "-cropleft") return left_;
    if (option == "-croptop") return top_;
    if (option == "-cropright") return right_;
    return bottom_;
  }

  bool cropped_ = false;
  std::string left_ = "0", top_ = "0", right_ = "0", bottom_ = "0";
  bool deinterlace_ = false;
  std::string own_filter_;
  std::string alpha_ = "0";
  std::string beta_ = "0";
};

}  // namespace

bool TranslateArguments(const std::vector<std::string>& old_args, Translation& translation, std::string& error) {
  std::vector<Item> items = Split(old_args);
  size_t output_start = 0;
  int inputs = 0;
  bool has_map = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].input) {
      output_start = i + 1;
      ++inputs;
    }
    if (items[i].rule != nullptr && items[i].rule->action == Action::Map) has_map = true;
  }

  translation = Translation();
  OutputOptions output;
  for (size_t i = 0; i < output_start; ++i) {
    const Item& item = items[i];
    if (item.rule != nullptr && item.rule->output) {
      if (!output.Add(item, error)) return false;
    } else if (item.rule != nullptr) {
      translation.args.emplace_back(item.rule->name);
      if (item.value) translation.args.push_back(*item.value);
    } else if (!item.input) {
      translation.args.push_back(item.text);
    } else if (IsScript(*item.value)) {
      if (!translation.script.empty()) {
        error = "only one AviSynth script can be an input, not both " + translation.script + " and " + *item.value;
        return false;
      }
      translation.script = *item.value;
      for (const char* arg : {"-f", "nut", "-i", "pipe:0"}) translation.args.emplace_back(arg);
    } else {
      translation.args.emplace_back("-i");
      translation.args.push_back(*item.value);
    }
  }
  translation.probe = inputs > 0 && output_start == items.size();
  if (inputs > 1 && !has_map && !translation.probe) {
    for (int n = 0; n < inputs; ++n) {
      translation.args.emplace_back("-map");
      translation.args.push_back(std::to_string(n));
    }
  }
  for (size_t i = output_start; i < items.size(); ++i)
    if (!output.Add(items[i], error)) return false;
  for (std::string& arg : output.Finish()) translation.args.push_back(std::move(arg));
  return true;
}

}  // namespace tolvana::ffmpeg
