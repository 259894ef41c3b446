#pragma once
// The x264 command line as the program writes it (the dialect of the x264
// it was made for) turned into one that Debian's x264 0.164 accepts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvana::x264 {

// What one rule does with an option it names.
enum class RuleAction {
  Drop,           // the option alone is left out
  DropWithValue,  // the option and the value after it are left out
  ValueRequired,  // now takes a value: one of `values`, else values[0] is put in
  NumberToName,   // a number n as its value becomes values[n]
  Output,         // the output file: NUL is discarded, .mp4 goes through an intermediate file
};

struct OptionRule {
  std::string_view option;
  RuleAction action;
  std::vector<std::string_view> values;
};

// Every rule, one per old option; options without a rule pass unchanged.
const std::vector<OptionRule>& OptionRules();

struct TranslatedCommand {
  std::vector<std::string> args;  // x264's arguments (without the program)
  // When the output is an MP4 file: its path, and the index in `args` of
  // the output value, which the caller replaces by the intermediate file.
  std::optional<std::size_t> mp4_arg;
  std::string mp4_path;
};

TranslatedCommand TranslateArguments(const std::vector<std::string>& args);

// The discard target x264 writes to in place of NUL.
inline constexpr std::string_view kDiscardPath = "/dev/null";

}  // namespace tolvana::x264
