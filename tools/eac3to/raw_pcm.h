#pragma once
// Headerless PCM: its sample layout guessed from the samples themselves. A
// layout read the right way gives a smooth sound; the wrong byte order or
// sample width gives noise. Two channels at 48 kHz are taken as given.
#include <optional>
#include <string>

namespace tolvana::eac3to {

struct RawPcmLayout {
  int bits;  // 16 or 24
  bool bigEndian;
  int channels;  // 2
  int rate;      // 48000
};

// The layout whose reading is clearly the smoothest; none when no layout
// stands out (the file is too short, silent, or noise in every reading).
std::optional<RawPcmLayout> GuessRawPcmLayout(const std::string& path);

// The name of the layout as ffmpeg reads it ("s16be").
std::string RawPcmFormatName(const RawPcmLayout& layout);

}  // namespace tolvana::eac3to
