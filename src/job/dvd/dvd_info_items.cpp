#include "job/dvd/dvd_info_items.h"

namespace tolvana {
namespace {

bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Up to `count` characters of the line from `at` ("" past its end).
std::string From(const std::string& line, std::size_t at, std::size_t count) {
  return at < line.size() ? line.substr(at, count) : std::string();
}

}  // namespace

std::string DvdPgcItem(const std::string& line) { return From(line, 15, 20); }

std::string DvdAudioItem(const std::string& line) {
  std::size_t first = line.find('x');
  const std::size_t second = first == std::string::npos ? std::string::npos : line.find('x', first + 1);
  std::string id;
  if (second != std::string::npos) {
    const std::size_t third = line.find('x', second + 1);
    id = line.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    id = id.substr(0, id.find(')'));
  }
  const std::size_t dot = line.find('.');
  return id + ": " + (dot == std::string::npos ? std::string() : From(line, dot + 2, 50));
}

std::string DvdSubtitleItem(const std::string& line) {
  const std::size_t dot = line.find(". ");
  return dot == std::string::npos ? std::string() : From(line, dot + 2, 50);
}

std::vector<std::string> DvdPgcItems(const std::vector<std::string>& lines) {
  std::vector<std::string> items;
  for (const std::string& line : lines)
    if (Holds(line, "PGC ")) items.push_back(DvdPgcItem(line));
  return items;
}

std::vector<std::string> DvdStreamItems(const std::vector<std::string>& lines, int chain, DvdStreamKind kind) {
  std::vector<std::string> items;
  int counter = -1;
  for (const std::string& line : lines) {
    if (Holds(line, "PGC")) ++counter;
    if (counter > chain) break;
    if (counter != chain) continue;
    if (kind == DvdStreamKind::Audio && Holds(line, " Audio ")) items.push_back(DvdAudioItem(line));
    if (kind == DvdStreamKind::Subtitle && Holds(line, " Subtitle")) items.push_back(DvdSubtitleItem(line));
  }
  return items;
}

}  // namespace tolvana
