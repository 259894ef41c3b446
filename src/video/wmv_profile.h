#pragma once
// wmvprofile.prx, the Windows Media profile UncompAVIToWMV encodes by: the
// chosen WMV profile (or the profile editor's text with "Use this Profile")
// as a template whose placeholders get the job's video bitrate, picture
// size, frame timing and audio parameters.
#include <string>

namespace tolvana {

// Sets the job's videoBitrate (bit/s), avsOutputWidth and avsOutputHeight, and writes
// workDir + "wmvprofile.prx" (UTF-16LE, CR LF lines; workDir +
// "personalized.prx" first when the edited profile is used).
void WriteWmvProfile();

// One template line with the replacements of the profile writer made: `profile`
// is the profile's name, `audio` the first track's audio value, `channels`
// its channel mode, `film` whether the film frame time applies.
struct WmvLineValues {
  std::string profile, audio, quality, channels, videoBitrate, width, height;
  bool film = false;
};
std::string WmvProfileLine(std::string line, const WmvLineValues& values);
// A profile whose name holds "_CQ_" encodes at a constant quality, not at the bitrate.
bool WmvProfileIsConstantQuality(const std::string& profile);

}  // namespace tolvana
