#include "job/services/output_name.h"

#include <string_view>

namespace tolvana {

namespace {

// The characters a final name may not hold, replaced one after the other.
constexpr std::string_view UnsafeNameCharacters = "/.\\*\"<>?|!";

}  // namespace

std::string SafeOutputName(const std::string& name) {
  std::string safe = name;
  for (const char unsafe : UnsafeNameCharacters) {
    for (char& c : safe) {
      if (c == unsafe) c = '_';
    }
  }
  return safe;
}

}  // namespace tolvana
