#include "frameserver/mpeg/picture_scanner.h"

#include <algorithm>
#include <cstring>

namespace tolvana::mpeg {

void PictureScanner::Collect(const std::uint8_t* data, std::size_t size) {
  if (headerCode_ < 0 || headerSize_ >= header_.size()) return;
  const std::size_t n = std::min(size, header_.size() - headerSize_);
  std::memcpy(header_.data() + headerSize_, data, n);
  headerSize_ += n;
}

void PictureScanner::Feed(const std::uint8_t* data, std::size_t size, std::int64_t packet) {
  if (size == 0) return;
  const std::int64_t base = fed_;
  auto placeOf = [&](std::int64_t offset) -> StreamPlace {
    if (offset >= base) return {packet, offset - base};
    return offset == base - 1 ? before1_.place : before2_.place;
  };
  std::size_t next = 0;  // where collecting and searching go on
  if (prefixPending_) {
    prefixPending_ = false;
    StartCode(data[0], prefixOffset_, prefixPlace_);
    next = 1;
  }
  Collect(data + next, size - next);
  while (next < size) {
    const void* one = std::memchr(data + next, 1, size - next);
    if (!one) break;
    const std::size_t j = std::size_t(static_cast<const std::uint8_t*>(one) - data);
    const std::uint8_t b1 = j >= 1 ? data[j - 1] : before1_.byte;
    const std::uint8_t b2 = j >= 2 ? data[j - 2] : (j == 1 ? before1_.byte : before2_.byte);
    if (b1 != 0 || b2 != 0) {
      next = j + 1;
      continue;
    }
    const std::int64_t start = base + std::int64_t(j) - 2;
    if (j + 1 >= size) {
      prefixPending_ = true;
      prefixOffset_ = start;
      prefixPlace_ = placeOf(start);
      next = size;
      break;
    }
    StartCode(data[j + 1], start, placeOf(start));
    next = j + 2;
    Collect(data + next, size - next);
  }
  // The last two bytes, for a prefix that the next piece completes.
  if (size >= 2) {
    before2_ = {data[size - 2], {packet, std::int64_t(size) - 2}};
  } else {
    before2_ = before1_;
  }
  before1_ = {data[size - 1], {packet, std::int64_t(size) - 1}};
  fed_ += std::int64_t(size);
}

void PictureScanner::Finish() {
  CloseHeader();
  if (picturePending_) CompletePicture();
}

void PictureScanner::CloseHeader() {
  const std::uint8_t* h = header_.data();
  switch (headerCode_) {
    case kPictureStart:
      ParsePictureHeader(h, headerSize_, picture_);
      picturePending_ = true;
      break;
    case kSequenceHeader:
      ParseSequenceHeader(h, headerSize_, sequence_);
      break;
    case kExtensionStart:
      ParseExtension(h, headerSize_, sequence_, picture_);
      break;
    case kGroupStart: {
      GroupInfo group;
      if (ParseGroupHeader(h, headerSize_, group)) listener_.OnGroup(group);
      break;
    }
    default:
      break;
  }
  headerCode_ = -1;
  headerSize_ = 0;
}

void PictureScanner::CompletePicture() {
  picturePending_ = false;
  listener_.OnPicture(picture_, sequence_, picturePlace_);
  frameHasPicture_ = true;
  awaitingSecondField_ = picture_.structure != 3 && !awaitingSecondField_;
}

void PictureScanner::StartCode(std::uint8_t code, std::int64_t offset, StreamPlace place) {
  CloseHeader();
  if (picturePending_ && code != kExtensionStart && code != kUserDataStart) CompletePicture();
  if (code == kPictureStart || code == kSequenceHeader || code == kGroupStart) {
    if (!frameOpen_ || (frameHasPicture_ && !awaitingSecondField_)) {
      listener_.OnFrameStart(offset);
      frameOpen_ = true;
      frameHasPicture_ = false;
    }
  }
  if (code == kSequenceHeader) listener_.OnEntryPoint(offset, place);
  if (code == kPictureStart) picturePlace_ = place;
  if (code == kPictureStart || code == kSequenceHeader || code == kExtensionStart || code == kGroupStart)
    headerCode_ = code;
}

}  // namespace tolvana::mpeg
