#include "job/mp4_media_data.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/files.h"

namespace tolvana {

namespace {

std::uint64_t BigEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::int64_t Mp4MediaDataBytes(const std::string& path) {
  const std::int64_t fileSize = FileSize(path);
  if (fileSize <= 0) return -1;
  const std::unique_ptr<std::FILE, CloseFile> file(OpenFileRead(path));
  if (!file) return -1;

  // Top-level boxes: a 32-bit size and a type; size 1 puts a 64-bit size
  // after the type, size 0 runs to the end of the file.
  std::int64_t at = 0;
  std::int64_t media = 0;
  bool first = true;
  bool movie = false;
  while (at < fileSize) {
    unsigned char header[16];
    if (fileSize - at < 8 || fseeko(file.get(), at, SEEK_SET) != 0 || std::fread(header, 1, 8, file.get()) != 8)
      return -1;
    std::uint64_t boxSize = BigEndian(header, 4);
    std::int64_t headerSize = 8;
    if (boxSize == 1) {
      if (fileSize - at < 16 || std::fread(header + 8, 1, 8, file.get()) != 8) return -1;
      boxSize = BigEndian(header + 8, 8);
      headerSize = 16;
    } else if (boxSize == 0) {
      boxSize = static_cast<std::uint64_t>(fileSize - at);
    }
    if (boxSize < static_cast<std::uint64_t>(headerSize) || boxSize > static_cast<std::uint64_t>(fileSize - at))
      return -1;
    const char* type = reinterpret_cast<const char*>(header + 4);
    if (first && std::memcmp(type, "ftyp", 4) != 0) return -1;
    first = false;
    if (std::memcmp(type, "moov", 4) == 0) movie = true;
    if (std::memcmp(type, "mdat", 4) == 0) media += static_cast<std::int64_t>(boxSize) - headerSize;
    at += static_cast<std::int64_t>(boxSize);
  }
  return movie ? media : -1;
}

}  // namespace tolvana
