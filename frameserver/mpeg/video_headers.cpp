#include "frameserver/mpeg/video_headers.h"

namespace tolvana::mpeg {

namespace {

class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Has(std::size_t bits) const { return bit_ + bits <= size_ * 8; }
  unsigned Read(int bits) {
    unsigned value = 0;
    for (int i = 0; i < bits; ++i, ++bit_) {
      const unsigned byte = bit_ / 8 < size_ ? data_[bit_ / 8] : 0;
      value = value << 1 | ((byte >> (7 - bit_ % 8)) & 1);
    }
    return value;
  }
  void Skip(int bits) { bit_ += std::size_t(bits); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t bit_ = 0;
};

}  // namespace

bool ParseSequenceHeader(const std::uint8_t* data, std::size_t size, SequenceInfo& info) {
  BitReader bits(data, size);
  if (!bits.Has(32)) return false;
  // In MPEG-2 the sequence extension that follows adds the size's high bits.
  info.width = int(bits.Read(12));
  info.height = int(bits.Read(12));
  info.aspectCode = int(bits.Read(4));
  info.frameRateCode = int(bits.Read(4));
  return true;
}

bool ParsePictureHeader(const std::uint8_t* data, std::size_t size, PictureInfo& info) {
  BitReader bits(data, size);
  if (!bits.Has(13)) return false;
  info = PictureInfo{};
  info.temporalReference = int(bits.Read(10));
  info.type = int(bits.Read(3));
  return true;
}

bool ParseGroupHeader(const std::uint8_t* data, std::size_t size, GroupInfo& info) {
  BitReader bits(data, size);
  if (!bits.Has(27)) return false;
  bits.Skip(25);  // time_code
  info.closed = bits.Read(1) != 0;
  info.brokenLink = bits.Read(1) != 0;
  return true;
}

void ParseExtension(const std::uint8_t* data, std::size_t size, SequenceInfo& sequence, PictureInfo& picture) {
  BitReader bits(data, size);
  if (!bits.Has(4)) return;
  const unsigned id = bits.Read(4);
  if (id == 1 && bits.Has(44)) {  // sequence extension
    sequence.mpeg2 = true;
    bits.Skip(8);  // profile_and_level_indication
    sequence.progressiveSequence = bits.Read(1) != 0;
    sequence.chromaFormat = int(bits.Read(2));
    const int widthExt = int(bits.Read(2));
    const int heightExt = int(bits.Read(2));
    sequence.width = (sequence.width & 0xfff) | widthExt << 12;
    sequence.height = (sequence.height & 0xfff) | heightExt << 12;
    bits.Skip(12 + 1 + 8 + 1);  // bit_rate_extension, marker, vbv_buffer_size_extension, low_delay
    sequence.frameRateExtN = int(bits.Read(2));
    sequence.frameRateExtD = int(bits.Read(5));
  } else if (id == 2 && bits.Has(8)) {  // sequence display extension
    bits.Skip(3);                        // video_format
    if (bits.Read(1) != 0 && bits.Has(4 + 24)) {
      bits.Skip(16);  // colour_primaries, transfer_characteristics
      sequence.matrixCoefficients = int(bits.Read(8));
    }
  } else if (id == 8 && bits.Has(4 + 16 + 14)) {  // picture coding extension
    bits.Skip(16 + 2);                            // f_codes, intra_dc_precision
    picture.structure = int(bits.Read(2));
    picture.topFieldFirst = bits.Read(1) != 0;
    bits.Skip(5);  // frame_pred_frame_dct ... alternate_scan
    picture.repeatFirstField = bits.Read(1) != 0;
    bits.Skip(1);  // chroma_420_type
    picture.progressiveFrame = bits.Read(1) != 0;
  }
}

Rate FrameRateOf(const SequenceInfo& info) {
  static const Rate kRates[] = {{0, 1},     {24000, 1001}, {24, 1},       {25, 1},  {30000, 1001},
                                {30, 1},    {50, 1},       {60000, 1001}, {60, 1}};
  if (info.frameRateCode < 1 || info.frameRateCode > 8) return {0, 1};
  Rate rate = kRates[info.frameRateCode];
  rate.num *= unsigned(info.frameRateExtN + 1);
  rate.den *= unsigned(info.frameRateExtD + 1);
  return rate;
}

const char* AspectTextOf(const SequenceInfo& info) {
  if (info.mpeg2) {
    switch (info.aspectCode) {
      case 2:
        return "4:3";
      case 3:
        return "16:9";
      case 4:
        return "2.21:1";
      default:
        return "1:1";
    }
  }
  // MPEG-1 gives the shape of a pixel: square, or one of the 625- and
  // 525-line shapes of a 4:3 or (codes 3 and 6) a 16:9 picture.
  if (info.aspectCode == 1) return "1:1";
  if (info.aspectCode == 3 || info.aspectCode == 6) return "16:9";
  return "4:3";
}

}  // namespace tolvana::mpeg
