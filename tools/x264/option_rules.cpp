// The rule table and the one pass over the arguments that applies it.
#include "option_rules.h"

#include <algorithm>

#include "platform/process/spawn_process.h"

namespace tolvana::x264 {

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - tail.size(), [](char a, char b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

bool IsSmallNumber(std::string_view text, std::size_t& n) {
  if (text.empty() || text.size() > 2) return false;
  n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + std::size_t(c - '0');
  }
  return true;
}

const OptionRule* FindRule(std::string_view option) {
  for (const OptionRule& rule : OptionRules())
    if (rule.option == option) return &rule;
  return nullptr;
}

}  // namespace

const std::vector<OptionRule>& OptionRules() {
  // Checked one by one against x264 0.164: it rejects the dropped options
  // (their effect is its default now, or gone), wants a value after
  // --b-pyramid, and takes --me by name only. Its old aliases --nf,
  // --mixed-refs, --weightb, --filter and --thread-input still work.
  static const std::vector<OptionRule> rules = {
      {"--progress", RuleAction::Drop, {}},
      {"--no-psnr", RuleAction::Drop, {}},
      {"--no-ssim", RuleAction::Drop, {}},
      {"--pre-scenecut", RuleAction::Drop, {}},
      {"--fpel-cmp", RuleAction::DropWithValue, {}},
      {"--b-pyramid", RuleAction::ValueRequired, {"normal", "none", "strict", "0", "1", "2"}},
      {"--me", RuleAction::NumberToName, {"dia", "hex", "umh", "esa", "tesa"}},
      {"--output", RuleAction::Output, {}},
      {"-o", RuleAction::Output, {}},
  };
  return rules;
}

TranslatedCommand TranslateArguments(const std::vector<std::string>& args) {
  TranslatedCommand out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionRule* rule = FindRule(args[i]);
    if (!rule) {
      out.args.push_back(args[i]);
      continue;
    }
    bool has_value = i + 1 < args.size();
    switch (rule->action) {
      case RuleAction::Drop:
        break;
      case RuleAction::DropWithValue:
        if (has_value) ++i;
        break;
      case RuleAction::ValueRequired: {
        out.args.push_back(args[i]);
        bool given = has_value && std::find(rule->values.begin(), rule->values.end(), std::string_view(args[i + 1])) !=
                                      rule->values.end();
        if (given)
          out.args.push_back(args[++i]);
        else
          out.args.emplace_back(rule->values.front());
        break;
      }
      case RuleAction::NumberToName: {
        out.args.push_back(args[i]);
        std::size_t n = 0;
        if (has_value && IsSmallNumber(args[i + 1], n) && n < rule->values.size()) {
          out.args.emplace_back(rule->values[n]);
          ++i;
        }
        break;
      }
      case RuleAction::Output:
        out.args.push_back(args[i]);
        if (!has_value) break;
        ++i;
        if (IsNullDevice(args[i])) {
          out.args.emplace_back(kDiscardPath);
        } else if (EndsWithNoCase(args[i], ".mp4")) {
          out.mp4_arg = out.args.size();
          out.mp4_path = args[i];
          out.args.push_back(args[i]);
        } else {
          out.args.push_back(args[i]);
        }
        break;
    }
  }
  return out;
}

}  // namespace tolvana::x264
