#pragma once
// What the stand-in takes from a Windows Media profile (.prx): UTF-16LE XML
// text whose audio stream names the wave format (channels, sample rate) and
// either a quality (vbrenabled="1" with vbrquality) or a bit rate.
#include <string>

namespace tolvana::wma {

struct AudioProfile {
  int channels = 0;
  int sampleRate = 0;
  bool vbr = false;
  int quality = 0;   // 0 to 100, with vbr
  long bitRate = 0;  // bits/s, without vbr
};

// The profile's bytes as text: UTF-16LE with or without the FF FE prefix;
// characters beyond ASCII become '?'. False for an odd byte count.
bool DecodeUtf16Le(const std::string& bytes, std::string& text);

// The video stream of a WMV profile: its bit rate and peak (bits/s), the
// picture size, the frame time (100 ns units, 0: the input's) and passes.
struct VideoProfile {
  long bitRate = 0;
  long maxBitRate = 0;  // 0: none given
  int width = 0, height = 0;
  long frameTime = 0;
  int passes = 1;
};

// Reads the video stream of a profile's text. False when it has none
// (`error` empty) or when its numbers are missing or out of range (`error`
// says which).
bool ReadVideoProfile(const std::string& text, VideoProfile& profile, std::string& error);

// Reads the audio stream of a profile's text. False, with the reason in
// `error`, when it holds none or its numbers are missing or out of range.
bool ReadAudioProfile(const std::string& text, AudioProfile& profile, std::string& error);

// The wmav2 bit rate (bits/s) of a profile: its own bit rate, or for a
// quality the rate that quality stands for at the profile's channels.
long WmaBitRate(const AudioProfile& profile);

}  // namespace tolvana::wma
