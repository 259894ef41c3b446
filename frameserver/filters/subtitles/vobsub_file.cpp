/*
 * Turns an index and its .sub file into a track of decoded bitmaps. ReadVobSub parses the index
 * text line by line into a palette and one list of entries per stream, picks a stream and loads
 * the whole .sub into memory. For each entry ReadUnit joins the bytes of one unit out of the
 * packs, and DecodeSubpictureUnit runs its control commands and then has DecodeField unpack the
 * two interlaced halves of the bitmap. One unit that cannot be decoded fails the whole read.
 * Sorting by start comes last, because the trimming of display times compares neighbours.
 */
#include "frameserver/filters/subtitles/vobsub_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/files/files.h"

namespace tolvana::fs {
namespace {

constexpr std::size_t kPack = 2048;
// Picture shown when a unit has no stop command: until the next, or this long.
constexpr std::int64_t kLongestMs = 5000;

struct IdxEntry {
  std::int64_t ms;
  std::int64_t filepos;
};

// The index is opened in binary mode, so getline leaves the '\r' of a CR LF line in place; it is
// dropped here along with trailing spaces.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Gives 0 when either byte lies outside the data, so a caller may pass an offset taken from the
// unit without checking it first.
int Be16(const std::vector<std::uint8_t>& d, std::size_t at) { return at + 1 < d.size() ? d[at] << 8 | d[at + 1] : 0; }

// The payload of the subpicture packets of stream `id` from `at` on, until
// `size` bytes (read from the first packet) are there.
bool ReadUnit(const std::string& sub, std::int64_t at, int id, std::vector<std::uint8_t>& unit) {
  unit.clear();
  std::size_t size = 0;
  for (std::size_t pack = std::size_t(at); pack + kPack <= sub.size(); pack += kPack) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(sub.data() + pack);
    // Each step must land on a pack start code, 00 00 01 ba. A position that is not on a pack
    // boundary therefore fails at once instead of collecting stray bytes.
    if (b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0xba) return false;
    // The low three bits of byte 13 count the stuffing bytes after the 14-byte pack header: 0xf8
    // puts the packet at 14, 0xfa at 16.
    const std::size_t pes = 14 + (b[13] & 7);
    if (pes + 9 >= kPack || b[pes + 3] != 0xbd) continue;
    const std::size_t length = std::size_t(b[pes + 4] << 8 | b[pes + 5]);
    const std::size_t payload = pes + 9 + b[pes + 8];
    // The packet length counts from behind its own field, which ends 6 bytes into the packet. The
    // cap keeps a larger length inside this pack.
    const std::size_t end = std::min(kPack, pes + 6 + length);
    // The first payload byte names the substream. Packets of other streams lie between those of
    // this one, so they are passed over, and the byte itself is not copied into the unit.
    if (payload >= end || b[payload] != id) continue;
    unit.insert(unit.end(), b + payload + 1, b + end);
    // The size is taken once, from the first two bytes gathered, even if they arrive in separate
    // packets.
    if (size == 0 && unit.size() >= 2) size = std::size_t(unit[0] << 8 | unit[1]);
    if (size && unit.size() >= size) {
      unit.resize(size);
      return true;
    }
  }
  return false;
}

// Run-length codes of a field's lines, from nibble `at` (counted in nibbles).
class Nibbles {
 public:
  // Positions count nibbles, the high half of a byte first. Past the end Next gives 0, and four
  // zero nibbles form a run to the end of the line, so decoding a short unit still finishes.
  Nibbles(const std::vector<std::uint8_t>& d, std::size_t byte) : d_(d), at_(byte * 2) {}
  int Next() {
    const std::size_t byte = at_ / 2;
    const int v = byte < d_.size() ? (at_ % 2 ? d_[byte] & 0x0f : d_[byte] >> 4) : 0;
    ++at_;
    return v;
  }
  void AlignToByte() { at_ += at_ % 2; }

 private:
  const std::vector<std::uint8_t>& d_;
  std::size_t at_;
};

// Fills every second row from `firstRow`. A code has one to four nibbles, and leading zero bits
// tell that more follow; its low two bits are the colour and the rest the count. Nibble d is 3
// pixels of colour 1, while 1 followed by 4 gives 0x14, 5 pixels of colour 0.
void DecodeField(const std::vector<std::uint8_t>& unit, std::size_t offset, int firstRow, VobSubPicture& p,
                 std::vector<std::uint8_t>& indexes) {
  Nibbles n(unit, offset);
  for (int row = firstRow; row < p.height; row += 2) {
    int x = 0;
    while (x < p.width) {
      int v = n.Next();
      if (v < 0x4) {
        v = v << 4 | n.Next();
        if (v < 0x10) {
          v = v << 4 | n.Next();
          if (v < 0x40) v = v << 4 | n.Next();
        }
      }
      const int colour = v & 3;
      int count = v >> 2;
      // Count is at least 1 after this, as x is below the width, so the loop moves on and no run
      // spills into the next row.
      if (count == 0 || x + count > p.width) count = p.width - x;  // to the end of the line
      std::fill_n(indexes.begin() + std::ptrdiff_t(row) * p.width + x, count, std::uint8_t(colour));
      x += count;
    }
    // Each row's codes start on a whole byte, so an odd nibble left over is skipped.
    n.AlignToByte();
  }
}

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

}  // namespace

// Walks the chain of control sequences, each a delay, the offset of the next one and commands up
// to 0xff. Values persist from one sequence to the next and later ones replace earlier ones; the
// pixels are decoded once, after the chain ends.
bool DecodeSubpictureUnit(const std::vector<std::uint8_t>& unit, std::int64_t ms, const std::uint32_t palette[16],
                          VobSubPicture& p) {
  if (unit.size() < 4) return false;
  std::size_t control = std::size_t(Be16(unit, 2));
  int colours[4] = {0, 1, 2, 3}, alphas[4] = {0, 15, 15, 15};
  std::size_t top = 0, bottom = 0;
  int x1 = 0, x2 = -1, y1 = 0, y2 = -1;
  std::int64_t startMs = ms, endMs = -1;
  for (int sequences = 0; control + 4 <= unit.size() && sequences < 64; ++sequences) {
    // Delays count in steps of 1024 ticks of a 90 kHz clock: a delay of 90 is 1024 ms after `ms`.
    const std::int64_t at = ms + Be16(unit, control) * 1024 / 90;
    const std::size_t next = std::size_t(Be16(unit, control + 2));
    std::size_t i = control + 4;
    bool done = false;
    while (i < unit.size() && !done) {
      switch (unit[i++]) {
        case 0x00: case 0x01: startMs = at; break;
        case 0x02: endMs = at; break;
        case 0x03:
          if (i + 2 > unit.size()) return false;
          // Four nibbles, the last colour first: bytes 32 10 give colours[3] = 3 down to
          // colours[0] = 0. The alphas below are packed the same way.
          colours[3] = unit[i] >> 4, colours[2] = unit[i] & 15, colours[1] = unit[i + 1] >> 4, colours[0] = unit[i + 1] & 15;
          i += 2;
          break;
        case 0x04:
          if (i + 2 > unit.size()) return false;
          alphas[3] = unit[i] >> 4, alphas[2] = unit[i] & 15, alphas[1] = unit[i + 1] >> 4, alphas[0] = unit[i + 1] & 15;
          i += 2;
          break;
        case 0x05:
          if (i + 6 > unit.size()) return false;
          // Each three bytes hold two 12-bit numbers, first and last column, then first and last
          // row. Bytes 00 02 cf give x1 = 0 and x2 = 0x2cf = 719, a width of 720 since both ends
          // are included.
          x1 = unit[i] << 4 | unit[i + 1] >> 4, x2 = (unit[i + 1] & 15) << 8 | unit[i + 2];
          y1 = unit[i + 3] << 4 | unit[i + 4] >> 4, y2 = (unit[i + 4] & 15) << 8 | unit[i + 5];
          i += 6;
          break;
        case 0x06:
          if (i + 4 > unit.size()) return false;
          top = std::size_t(Be16(unit, i)), bottom = std::size_t(Be16(unit, i + 2));
          i += 4;
          break;
        case 0xff: done = true; break;
        // The switch knows no argument length for such a code, so the start of the following
        // command cannot be found.
        default: return false;
      }
    }
    // The last sequence points to itself. Requiring the offset to grow also keeps a chain from
    // running in circles.
    if (next <= control) break;
    control = next;
  }
  // Without a command 0x05 the starting values x2 = -1 and y2 = -1 fail here, and without 0x06
  // both offsets are still 0.
  if (x2 < x1 || y2 < y1 || top == 0 || bottom == 0) return false;
  p.startMs = startMs;
  p.endMs = endMs > startMs ? endMs : startMs + kLongestMs;
  p.x = x1, p.y = y1, p.width = x2 - x1 + 1, p.height = y2 - y1 + 1;
  std::vector<std::uint8_t> indexes(std::size_t(p.width) * p.height, 0);
  // Rows 0, 2, 4 come from the first offset and rows 1, 3, 5 from the second; with a height of 1
  // the second call draws nothing.
  DecodeField(unit, top, 0, p, indexes);
  DecodeField(unit, bottom, 1, p, indexes);
  // The four colours as Y, Cb, Cr (BT.601, TV range) and their alphas.
  std::uint8_t y[4], cb[4], cr[4], a[4];
  for (int c = 0; c < 4; ++c) {
    const std::uint32_t rgb = palette[colours[c] & 15];
    const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    // White gives 16 + 0.8588 * 255, which rounds to 235, and black stays at 16.
    y[c] = Clamp(16 + 0.2568 * r + 0.5041 * g + 0.0979 * b);
    cb[c] = Clamp(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
    cr[c] = Clamp(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
    // Stretches 0-15 to 0-255, as 15 * 17 = 255.
    a[c] = static_cast<std::uint8_t>(alphas[c] * 17);
  }
  const std::size_t count = indexes.size();
  p.luma.resize(count), p.cb.resize(count), p.cr.resize(count), p.alpha.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int c = indexes[i];
    p.luma[i] = y[c], p.cb[i] = cb[c], p.cr[i] = cr[c], p.alpha[i] = a[c];
  }
  return true;
}

bool ReadVobSub(const std::string& idxPath, VobSubTrack& track, std::string& error) {
  const std::string idxFile = ResolvePath(idxPath);
  std::ifstream idx(idxFile, std::ios::binary);
  if (!idx) {
    error = "cannot read " + idxPath;
    return false;
  }
  std::uint32_t palette[16] = {};
  int langidx = 0;
  std::vector<std::pair<int, std::vector<IdxEntry>>> streams;  // id section's "index", entries
  for (std::string line; std::getline(idx, line);) {
    line = Trimmed(line);
    int a = 0, b = 0;
    if (std::sscanf(line.c_str(), "size: %dx%d", &a, &b) == 2) track.width = a, track.height = b;
    if (line.rfind("palette:", 0) == 0) {
      std::istringstream colours(line.substr(8));
      std::string colour;
      for (int i = 0; i < 16 && std::getline(colours, colour, ','); ++i)
        palette[i] = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
    }
    if (std::sscanf(line.c_str(), "langidx: %d", &a) == 1) langidx = a;
    // An id line opens a new stream, and the timestamp lines after it belong to that stream.
    // Timestamps before the first id line are ignored.
    if (line.rfind("id: ", 0) == 0) {
      const std::size_t index = line.find("index:");
      streams.push_back({index == std::string::npos ? 0 : std::atoi(line.c_str() + index + 6), {}});
    }
    unsigned h = 0, m = 0, s = 0, ms = 0;
    unsigned long long pos = 0;
    // The fields are hours, minutes, seconds and milliseconds, so 00:01:02:500 becomes 62500; the
    // file position is hexadecimal.
    if (!streams.empty() && std::sscanf(line.c_str(), "timestamp: %u:%u:%u:%u, filepos: %llx", &h, &m, &s, &ms, &pos) == 5)
      streams.back().second.push_back({((h * 60 + m) * 60 + s) * 1000LL + ms, static_cast<std::int64_t>(pos)});
  }
  if (streams.empty()) {
    error = idxPath + " names no subtitle stream";
    return false;
  }
  // The first stream stays chosen when no index matches, and the last match wins when several
  // share one.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (streams[i].first == langidx) chosen = i;
  // Replaces the last four characters of the resolved index name, so the .sub is looked for in the
  // same folder.
  std::string subPath = idxFile.size() > 4 ? idxFile.substr(0, idxFile.size() - 4) + ".sub" : idxFile;
  subPath = ResolvePath(subPath);
  std::ifstream in(subPath, std::ios::binary);
  if (!in) {
    error = "cannot read " + subPath;
    return false;
  }
  const std::string sub((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> unit;
  for (const IdxEntry& entry : streams[chosen].second) {
    VobSubPicture picture;
    // Substream ids of subpictures start at 0x20, so index 3 is read from 0x23. On failure `track`
    // keeps the pictures decoded before this one.
    if (!ReadUnit(sub, entry.filepos, 0x20 + streams[chosen].first, unit) ||
        !DecodeSubpictureUnit(unit, entry.ms, palette, picture)) {
      error = "the subpicture at " + std::to_string(entry.filepos) + " of " + subPath + " cannot be read";
      return false;
    }
    track.pictures.push_back(std::move(picture));
  }
  // The stable sort leaves pictures with equal start times in the order of the index.
  std::stable_sort(track.pictures.begin(), track.pictures.end(),
                   [](const VobSubPicture& a, const VobSubPicture& b) { return a.startMs < b.startMs; });
  // A picture without its own end gives way to the next.
  for (std::size_t i = 0; i + 1 < track.pictures.size(); ++i)
    track.pictures[i].endMs = std::min(track.pictures[i].endMs, track.pictures[i + 1].startMs);
  return true;
}

}  // namespace tolvana::fs
