/*
 * Reads the command line into a Plan without touching a file. ReadArguments walks the arguments
 * once, passing file arguments to ReadInput, which splits off the track number and the colon
 * options. Options that have no effect here end up as notes in the plan, not as errors. Whether
 * the plan is complete is checked only after the walk, so the options may come in almost any
 * order; just the file for -raw has to follow it.
 */
#include "mp4box_plan.h"

#include <cstdlib>

namespace tolvana::mp4box {

namespace {

// Options that may follow an input after a ":".
const char* const inputOptions[] = {"par=", "lang=", "delay=", "font=", "size=", "fps=", "name=", "dur="};

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
  // `at` may equal the text's length, which compares an empty rest and gives false; beyond that
  // compare would throw.
  return text.compare(at, std::string(prefix).size(), prefix) == 0;
}

// Where the first ":option=" of the argument begins (npos when none).
std::size_t FirstOption(const std::string& argument) {
  // A colon that starts no known option is part of the path or of a value: in "C:/a.mp4:lang=eng"
  // the first is passed over and the second returned.
  for (std::size_t at = argument.find(':'); at != std::string::npos; at = argument.find(':', at + 1))
    for (const char* option : inputOptions)
      if (StartsWith(argument, at + 1, option)) return at;
  return std::string::npos;
}

}  // namespace

Input ReadInput(const std::string& argument) {
  Input input;
  const std::size_t first = FirstOption(argument);
  input.path = argument.substr(0, first);
  const std::size_t hash = input.path.rfind('#');
  // Only digits up to the end count as a track: "film.mkv#2" gives track 2 of film.mkv, while
  // "part#b.mp4" or a closing "#" stays in the path.
  if (hash != std::string::npos && hash + 1 < input.path.size() &&
      input.path.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    input.track = std::atoi(input.path.c_str() + hash + 1);
    input.path.erase(hash);
  }
  if (first == std::string::npos) return input;
  // The options, each up to the next ":" that starts a known option.
  std::string rest = argument.substr(first + 1);
  while (!rest.empty()) {
    // "par=16:9:lang=eng" is cut into "par=16:9" and "lang=eng", since "9" starts no known option.
    // When a key is repeated, the last value wins.
    std::size_t next = FirstOption(rest);
    const std::string option = rest.substr(0, next);
    rest = next == std::string::npos ? "" : rest.substr(next + 1);
    // There is an "=" in each option, because FirstOption stops only at prefixes that end in one.
    const std::size_t equals = option.find('=');
    const std::string key = option.substr(0, equals), value = option.substr(equals + 1);
    if (key == "par")
      input.aspect = value;
    else if (key == "lang")
      input.language = value;
    else if (key == "delay")
      input.delayMs = value;
    else
      input.ignored.push_back(option);
  }
  return input;
}

bool ReadArguments(const std::vector<std::string>& arguments, Plan& plan, std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument as it is, even one starting with "-", and moves i past it so the
    // loop does not read it again.
    auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) {
        error = "option " + argument + " needs a value";
        return false;
      }
      into = arguments[++i];
      return true;
    };
    std::string text;
    // An empty argument would otherwise be added as an input with an empty path.
    if (argument.empty()) continue;
    if (argument == "-add") {
      if (!value(text)) return false;
      plan.inputs.push_back(ReadInput(text));
    } else if (argument == "-chap") {
      if (!value(plan.chapters)) return false;
    } else if (argument == "-ipod") {
      plan.format = "ipod";
    } else if (argument == "-psp") {
      plan.format = "psp";
    } else if (argument == "-brand") {
      if (!value(text)) return false;
      // Just the part before a colon is kept: "mp42:0" gives "mp42".
      plan.brand = text.substr(0, text.find(':'));
    } else if (argument == "-splits") {
      if (!value(text)) return false;
      plan.splitKb = std::atoll(text.c_str());
      // Text that is no number gives 0 from atoll and is refused here as well.
      if (plan.splitKb <= 0) {
        error = "-splits needs a size in KB, not \"" + text + "\"";
        return false;
      }
    } else if (argument == "-fps") {
      if (!value(plan.fps)) return false;
    } else if (argument == "-new") {
      if (!value(plan.newFile)) return false;
    } else if (argument == "-raw") {
      if (!value(text)) return false;
      plan.rawTrack = std::atoi(text.c_str());
      if (plan.rawTrack <= 0) {
        error = "-raw needs a track number, not \"" + text + "\"";
        return false;
      }
    } else if (argument[0] == '-') {
      plan.notes.push_back("option " + argument + " is accepted and ignored");
    } else if (plan.rawTrack > 0 && plan.rawFile.empty()) {
      plan.rawFile = argument;
    } else {
      // A further file after an -add's file (several subtitle files picked at once).
      plan.inputs.push_back(ReadInput(argument));
    }
  }
  // Done after the loop, so these notes follow those about whole options.
  for (const Input& input : plan.inputs)
    for (const std::string& option : input.ignored)
      plan.notes.push_back("input option :" + option + " of " + input.path + " is accepted and ignored");
  // An extraction needs only its file, so the tests for -new and inputs below are skipped.
  if (plan.rawTrack > 0) {
    if (plan.rawFile.empty()) {
      error = "-raw needs the file to extract from";
      return false;
    }
    return true;
  }
  if (plan.newFile.empty()) {
    error = "nothing to do: no -new file and no -raw extraction";
    return false;
  }
  if (plan.inputs.empty()) {
    error = "no -add input for " + plan.newFile;
    return false;
  }
  return true;
}

}  // namespace tolvana::mp4box
