#include "wma_profile.h"

#include <cstdint>
#include <cstdlib>

namespace tolvana::wma {

namespace {

// The text of attribute `name` in the element that starts at `element`
// (up to its closing '>'); false when the element has no such attribute.
bool Attribute(const std::string& text, std::size_t element, const std::string& name, std::string& value) {
  const std::size_t end = text.find('>', element);
  const std::string key = " " + name + "=\"";
  const std::size_t at = text.find(key, element);
  if (at == std::string::npos || (end != std::string::npos && at > end)) return false;
  const std::size_t from = at + key.size();
  const std::size_t quote = text.find('"', from);
  if (quote == std::string::npos) return false;
  value = text.substr(from, quote - from);
  return true;
}

bool WholeNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

bool NumberAttribute(const std::string& text, std::size_t element, const std::string& name, long& value,
                     std::string& error) {
  std::string raw;
  if (!Attribute(text, element, name, raw)) {
    error = "the audio stream of the profile has no " + name;
    return false;
  }
  if (!WholeNumber(raw, value)) {
    error = "the profile's " + name + " is not a whole number: \"" + raw + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeUtf16Le(const std::string& bytes, std::string& text) {
  if (bytes.size() % 2 != 0) return false;
  text.clear();
  std::size_t i = bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xFE ? 2 : 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = std::uint8_t(bytes[i]) | unsigned(std::uint8_t(bytes[i + 1])) << 8;
    text.push_back(unit < 0x80 ? char(unit) : '?');
  }
  return true;
}

bool ReadAudioProfile(const std::string& text, AudioProfile& profile, std::string& error) {
  // The audio major type of Windows Media ("auds").
  const std::size_t stream = text.find("<streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\"");
  if (stream == std::string::npos) {
    error = "the profile holds no audio stream";
    return false;
  }
  const std::size_t format = text.find("<waveformatex ", stream);
  if (format == std::string::npos) {
    error = "the audio stream of the profile has no waveformatex";
    return false;
  }
  long channels = 0, rate = 0, bitRate = 0;
  if (!NumberAttribute(text, format, "nChannels", channels, error) ||
      !NumberAttribute(text, format, "nSamplesPerSec", rate, error))
    return false;
  if (channels < 1 || channels > 8) {
    error = "the profile's nChannels " + std::to_string(channels) + " is out of range";
    return false;
  }
  if (rate < 8000 || rate > 96000) {
    error = "the profile's nSamplesPerSec " + std::to_string(rate) + " is out of range";
    return false;
  }
  profile.channels = int(channels);
  profile.sampleRate = int(rate);
  std::string vbr;
  profile.vbr = Attribute(text, stream, "vbrenabled", vbr) && vbr == "1";
  if (profile.vbr) {
    long quality = 0;
    if (!NumberAttribute(text, stream, "vbrquality", quality, error)) return false;
    if (quality < 0 || quality > 100) {
      error = "the profile's vbrquality " + std::to_string(quality) + " is not from 0 to 100";
      return false;
    }
    profile.quality = int(quality);
    return true;
  }
  if (!NumberAttribute(text, stream, "bitrate", bitRate, error)) return false;
  if (bitRate <= 0) {
    error = "the profile names neither a quality (vbrenabled=\"1\") nor a bit rate";
    return false;
  }
  profile.bitRate = bitRate;
  return true;
}

bool ReadVideoProfile(const std::string& text, VideoProfile& profile, std::string& error) {
  error.clear();
  // The video major type of Windows Media ("vids").
  const std::size_t stream = text.find("<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\"");
  if (stream == std::string::npos) return false;
  auto failed = [&error](const std::string& why) {
    error = "the video stream of the profile: " + why;
    return false;
  };
  std::string raw;
  long number = 0;
  auto whole = [&](std::size_t element, const char* name, long& value) {
    return Attribute(text, element, name, raw) && WholeNumber(raw, value);
  };
  long bitRate = 0, width = 0, height = 0;
  if (!whole(stream, "bitrate", bitRate) || bitRate <= 0) return failed("no bit rate");
  profile.bitRate = bitRate;
  if (Attribute(text, stream, "bitratemax", raw) && WholeNumber(raw, number) && number > 0) profile.maxBitRate = number;
  if (Attribute(text, stream, "passes", raw) && WholeNumber(raw, number) && (number == 1 || number == 2))
    profile.passes = int(number);
  const std::size_t header = text.find("<videoinfoheader ", stream);
  if (header != std::string::npos && Attribute(text, header, "avgtimeperframe", raw) && WholeNumber(raw, number) &&
      number > 0)
    profile.frameTime = number;
  const std::size_t bitmap = text.find("<bitmapinfoheader ", stream);
  if (bitmap == std::string::npos) return failed("no bitmapinfoheader");
  if (!whole(bitmap, "biwidth", width) || !whole(bitmap, "biheight", height)) return failed("no picture size");
  if (width < 16 || height < 16 || width > 4096 || height > 4096 || width % 2 || height % 2)
    return failed("the picture size " + std::to_string(width) + "x" + std::to_string(height) + " cannot be coded");
  profile.width = int(width);
  profile.height = int(height);
  return true;
}

long WmaBitRate(const AudioProfile& profile) {
  if (!profile.vbr) return profile.bitRate;
  // Stereo kbit/s of the Windows Media qualities; in between, interpolated.
  static const int points[][2] = {{0, 32}, {10, 48}, {25, 64}, {50, 96}, {75, 128}, {90, 192}, {98, 256}, {100, 256}};
  int kbps = 256;
  for (std::size_t i = 1; i < sizeof points / sizeof points[0]; ++i) {
    if (profile.quality > points[i][0]) continue;
    const int q0 = points[i - 1][0], k0 = points[i - 1][1], q1 = points[i][0], k1 = points[i][1];
    kbps = k0 + (k1 - k0) * (profile.quality - q0) / (q1 - q0);
    break;
  }
  // Mono takes half, never below what wmav2 can code.
  if (profile.channels == 1) kbps = kbps / 2 < 24 ? 24 : kbps / 2;
  return long(kbps) * 1000;
}

}  // namespace tolvana::wma
