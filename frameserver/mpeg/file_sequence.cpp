/*
 * Joins several files into one range of byte positions and offers it to libavformat. The
 * constructor opens all files and records where each begins; Locate searches those starts, and
 * Read uses it to carry on over file ends. The sequence has no read position of its own: each
 * AVIOContext keeps one in its AvioState, which ReadPacket and Seek advance.
 */
#include "frameserver/mpeg/file_sequence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace tolvana::mpeg {

FileSequence::FileSequence(const std::vector<std::string>& files) : files_(files) {
  for (const std::string& file : files_) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
      const std::string reason = fd < 0 ? std::strerror(errno) : "not a regular file";
      if (fd >= 0) close(fd);
      // The destructor does not run for an object whose constructor throws, so the files opened so
      // far are closed here.
      for (int open_fd : fds_) close(open_fd);
      throw std::runtime_error("cannot open \"" + file + "\": " + reason);
    }
    fds_.push_back(fd);
    // Files of 100 and 50 bytes get the starts 0 and 100 and a total of 150.
    starts_.push_back(total_);
    total_ += facts.st_size;
  }
}

FileSequence::~FileSequence() {
  for (int fd : fds_) close(fd);
}

FileSequence::Place FileSequence::Locate(std::int64_t position) const {
  // Finds the first start beyond `position`; the file before it holds the byte. With starts 0 and
  // 100, position 100 is file 1, offset 0. An empty file shares its start with the next one and is
  // passed over. There must be at least one file.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  const int file = after == starts_.begin() ? 0 : int(after - starts_.begin()) - 1;
  return {file, position - starts_[size_t(file)]};
}

std::int64_t FileSequence::PositionOf(int file, std::int64_t offset) const {
  if (file < 0 || size_t(file) >= starts_.size()) return -1;
  return starts_[size_t(file)] + offset;
}

long FileSequence::Read(std::int64_t position, std::uint8_t* buffer, long size) const {
  long done = 0;
  while (done < size && position < total_) {
    const Place place = Locate(position);
    const std::int64_t end = size_t(place.file) + 1 < starts_.size() ? starts_[size_t(place.file) + 1] : total_;
    const long want = long(std::min<std::int64_t>(size - done, end - position));
    // pread takes the offset as an argument and leaves the descriptor's own untouched, so readers
    // of one sequence do not move each other.
    const ssize_t got = pread(fds_[size_t(place.file)], buffer + done, size_t(want), place.offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are handed over first; an error that lasts shows up in the next call.
      return done > 0 ? done : -1;
    }
    if (got == 0) break;  // the file became shorter than it was
    done += got;
    position += got;
  }
  return done;
}

namespace {

constexpr int kAvioBufferSize = 1 << 18;

struct AvioState {
  const FileSequence* sequence;
  std::int64_t position = 0;
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto* state = static_cast<AvioState*>(opaque);
  const long got = state->sequence->Read(state->position, buffer, size);
  if (got < 0) return AVERROR(EIO);
  // libavformat expects the end as an error code, not as a count of 0.
  if (got == 0) return AVERROR_EOF;
  state->position += got;
  return int(got);
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
  auto* state = static_cast<AvioState*>(opaque);
  const std::int64_t size = state->sequence->size();
  // AVSEEK_FORCE is a flag that may be added to `whence`, so it is masked off before the
  // comparison.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      // A question for the size only; the position stays as it is.
      return size;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += state->position;
      break;
    case SEEK_END:
      offset += size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // A position past the end is accepted, and the next read then reports the end.
  if (offset < 0) return AVERROR(EINVAL);
  state->position = offset;
  return offset;
}

}  // namespace

void AvioDeleter::operator()(AVIOContext* context) const {
  if (!context) return;
  delete static_cast<AvioState*>(context->opaque);
  // libavformat may have replaced the buffer since it was handed over, so the context's current
  // pointer is freed. avio_context_free does not free it, and must come last because state and
  // buffer are reached through the context.
  av_freep(&context->buffer);
  avio_context_free(&context);
}

AvioPtr OpenSequenceAvio(const FileSequence& sequence) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kAvioBufferSize));
  if (!buffer) throw std::runtime_error("out of memory");
  auto* state = new AvioState{&sequence};
  AVIOContext* context = avio_alloc_context(buffer, kAvioBufferSize, 0, state, ReadPacket, nullptr, Seek);
  // Nothing owns the state and the buffer until a context holds them; from then on AvioDeleter
  // frees both.
  if (!context) {
    delete state;
    av_free(buffer);
    throw std::runtime_error("out of memory");
  }
  return AvioPtr(context);
}

}  // namespace tolvana::mpeg
