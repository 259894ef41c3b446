#pragma once
// The headers of an MPEG-1 or MPEG-2 video elementary stream that the index
// and the decoder's frame order need: the sequence header with its
// extensions, the group of pictures, the picture header and the picture
// coding extension. Each parser takes the bytes after the start code.
#include <cstddef>
#include <cstdint>

namespace tolvana::mpeg {

// Start code values (the byte after 00 00 01).
constexpr std::uint8_t kPictureStart = 0x00;
constexpr std::uint8_t kLastSliceStart = 0xAF;
constexpr std::uint8_t kUserDataStart = 0xB2;
constexpr std::uint8_t kSequenceHeader = 0xB3;
constexpr std::uint8_t kExtensionStart = 0xB5;
constexpr std::uint8_t kSequenceEnd = 0xB7;
constexpr std::uint8_t kGroupStart = 0xB8;

struct SequenceInfo {
  int width = 0;                // with the size extension of MPEG-2
  int height = 0;
  int aspectCode = 0;           // aspect_ratio_information (MPEG-2: 1 square, 2 4:3, 3 16:9, 4 2.21:1)
  int frameRateCode = 0;        // 1 to 8
  int frameRateExtN = 0;        // MPEG-2 frame_rate_extension_n and _d
  int frameRateExtD = 0;
  bool mpeg2 = false;           // a sequence extension followed the header
  bool progressiveSequence = true;
  int chromaFormat = 1;         // 1 4:2:0, 2 4:2:2, 3 4:4:4
  int matrixCoefficients = -1;  // of the sequence display extension; -1 when it gave none
};

struct PictureInfo {
  int type = 0;                  // 1 I, 2 P, 3 B, 4 D (MPEG-1)
  int temporalReference = 0;
  int structure = 3;             // 1 top field, 2 bottom field, 3 frame
  bool topFieldFirst = true;     // of a frame picture; a field picture's own parity decides
  bool repeatFirstField = false;
  bool progressiveFrame = true;
};

// False when the bytes are too few.
bool ParseSequenceHeader(const std::uint8_t* data, std::size_t size, SequenceInfo& info);
bool ParsePictureHeader(const std::uint8_t* data, std::size_t size, PictureInfo& info);
struct GroupInfo {
  bool closed = false;
  bool brokenLink = false;
};
bool ParseGroupHeader(const std::uint8_t* data, std::size_t size, GroupInfo& info);
// An extension: the sequence extension and the sequence display extension
// change `sequence`, the picture coding extension changes `picture`; other
// extensions change nothing.
void ParseExtension(const std::uint8_t* data, std::size_t size, SequenceInfo& sequence, PictureInfo& picture);

// The frame rate as a fraction (0/1 for a code the standards leave reserved).
struct Rate {
  unsigned num = 0;
  unsigned den = 1;
};
Rate FrameRateOf(const SequenceInfo& info);
// The display aspect as the index writes it: "4:3", "16:9", "1:1", "2.21:1".
const char* AspectTextOf(const SequenceInfo& info);

}  // namespace tolvana::mpeg
