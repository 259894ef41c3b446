#include "frameserver/filters/vobsub_files.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace tolvana::fs::test {
namespace {

constexpr int kX1 = kVobSubBar.x1, kX2 = kVobSubBar.x2, kY1 = kVobSubBar.y1, kY2 = kVobSubBar.y2;

// A DVD subpicture unit: the run-length lines of both fields, then the
// control sequences that show it (colour, opacity, place, lines) and stop
// it 88 ticks (about 1 s) later.
std::vector<std::uint8_t> SubpictureUnit() {
  std::vector<std::uint8_t> spu = {0, 0, 0, 0};
  const int lines = kY2 - kY1 + 1;
  const int top = 4;
  for (int y = 0; y < lines / 2; ++y) spu.insert(spu.end(), {0x01, 0x01});  // a run of 64 pixels of colour 1
  const int bottom = static_cast<int>(spu.size());
  for (int y = 0; y < lines / 2; ++y) spu.insert(spu.end(), {0x01, 0x01});
  const int first = static_cast<int>(spu.size()), second = first + 24;
  spu.insert(spu.end(), {0x00, 0x00, static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)});
  spu.insert(spu.end(), {0x03, 0x00, 0x10, 0x04, 0x00, 0xF0});
  spu.insert(spu.end(), {0x05, static_cast<std::uint8_t>(kX1 >> 4),
                         static_cast<std::uint8_t>(((kX1 & 15) << 4) | (kX2 >> 8)), static_cast<std::uint8_t>(kX2),
                         static_cast<std::uint8_t>(kY1 >> 4), static_cast<std::uint8_t>(((kY1 & 15) << 4) | (kY2 >> 8)),
                         static_cast<std::uint8_t>(kY2)});
  spu.insert(spu.end(), {0x06, 0, static_cast<std::uint8_t>(top), 0, static_cast<std::uint8_t>(bottom), 0x01, 0xFF});
  spu.insert(spu.end(), {0x00, 88, static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second), 0x02, 0xFF});
  spu[0] = static_cast<std::uint8_t>(spu.size() >> 8), spu[1] = static_cast<std::uint8_t>(spu.size());
  spu[2] = static_cast<std::uint8_t>(first >> 8), spu[3] = static_cast<std::uint8_t>(first);
  return spu;
}

// The .sub: one program-stream pack with the unit in a private stream 1
// packet of substream 0x20, time stamp 1 s, then the end code.
std::string SubFile() {
  const std::vector<std::uint8_t> spu = SubpictureUnit();
  std::string out = {'\0', '\0', '\1', '\xBA', '\x44', '\0', '\x04', '\0', '\x04', '\x01', '\x01', '\x89', '\xC3', '\xF8'};
  const int length = 3 + 5 + 1 + static_cast<int>(spu.size());
  const std::uint64_t pts = 90000;
  out += {'\0', '\0', '\1', '\xBD', static_cast<char>(length >> 8), static_cast<char>(length), '\x81', '\x80', '\x05'};
  out += static_cast<char>(0x21 | ((pts >> 29) & 0x0E));
  out += static_cast<char>(pts >> 22);
  out += static_cast<char>(((pts >> 14) & 0xFE) | 1);
  out += static_cast<char>(pts >> 7);
  out += static_cast<char>(((pts << 1) & 0xFE) | 1);
  out += '\x20';
  out.append(spu.begin(), spu.end());
  out += {'\0', '\0', '\1', '\xB9'};
  return out;
}

const char kIdx[] =
    "# VobSub index file, v7 (do not modify this line!)\n"
    "size: 160x120\n"
    "palette: 000000, ffffff, 808080, 000000, 000000, 000000, 000000, 000000, "
    "000000, 000000, 000000, 000000, 000000, 000000, 000000, 000000\n"
    "langidx: 0\n"
    "id: en, index: 0\n"
    "timestamp: 00:00:01:000, filepos: 000000000\n";

}  // namespace

std::string WriteVobSubPair(const std::filesystem::path& folder, const std::string& name) {
  std::ofstream(folder / (name + ".sub"), std::ios::binary) << SubFile();
  const std::filesystem::path idx = folder / (name + ".idx");
  std::ofstream(idx, std::ios::binary) << kIdx;
  return idx.string();
}

}  // namespace tolvana::fs::test
