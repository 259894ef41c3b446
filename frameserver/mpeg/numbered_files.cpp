#include "frameserver/mpeg/numbered_files.h"

#include <cctype>

#include "platform/files/files.h"

namespace tolvana::mpeg {

namespace {

// Files beyond this many are not looked for: a DVD title set has at most 9.
constexpr int kMaxFiles = 999;

}  // namespace

std::vector<std::string> NumberedFileSequence(const std::string& first) {
  std::vector<std::string> files = {first};
  const size_t slash = first.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = first.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = first.size();
  size_t digits = dot;
  while (digits > nameStart && std::isdigit(static_cast<unsigned char>(first[digits - 1]))) --digits;
  if (digits == dot) return files;

  const std::string head = first.substr(0, digits);
  const std::string tail = first.substr(dot);
  const size_t width = dot - digits;
  unsigned long number = std::stoul(first.substr(digits, width));
  while (files.size() < kMaxFiles) {
    std::string text = std::to_string(++number);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    const std::string next = ResolvePath(head + text + tail);
    if (FileSize(next) < 0) break;
    files.push_back(next);
  }
  return files;
}

}  // namespace tolvana::mpeg
