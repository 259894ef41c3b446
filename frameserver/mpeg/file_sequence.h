#pragma once
// The files of a numbered sequence read as one stream of bytes: a position
// counts from the start of the first file, and a read that reaches the end of
// one file goes on in the next. libavformat reads the sequence through an
// AVIOContext over it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVIOContext;

namespace tolvana::mpeg {

class FileSequence {
 public:
  // Opens every file. Throws std::runtime_error naming the file that cannot
  // be opened or is no regular file.
  explicit FileSequence(const std::vector<std::string>& files);
  ~FileSequence();
  FileSequence(const FileSequence&) = delete;
  FileSequence& operator=(const FileSequence&) = delete;

  const std::vector<std::string>& files() const { return files_; }
  std::int64_t size() const { return total_; }
  // Where the byte at `position` lies: the file's index and the position in it.
  struct Place {
    int file = 0;
    std::int64_t offset = 0;
  };
  Place Locate(std::int64_t position) const;
  // The position of the byte at `offset` in file `file`.
  std::int64_t PositionOf(int file, std::int64_t offset) const;

  // Up to `size` bytes from `position`; the count read, 0 at the end, -1 on
  // a read error.
  long Read(std::int64_t position, std::uint8_t* buffer, long size) const;

 private:
  std::vector<std::string> files_;
  std::vector<int> fds_;
  std::vector<std::int64_t> starts_;  // the position of each file's first byte
  std::int64_t total_ = 0;
};

// An AVIOContext reading the sequence from its start, seekable, which
// libavformat may use as an AVFormatContext's pb. The sequence must outlive it.
struct AvioDeleter {
  void operator()(AVIOContext* context) const;
};
using AvioPtr = std::unique_ptr<AVIOContext, AvioDeleter>;
AvioPtr OpenSequenceAvio(const FileSequence& sequence);

}  // namespace tolvana::mpeg
