// Stand-ins for what other subsystems provide; each goes when its subsystem
// brings the real procedure or global.
#include "app/settings_neighbours.h"

namespace tolvana {

std::string d2vWidthText;
std::string d2vHeightText;
float previewFps = 0;
std::string externalSubtitleList;
std::string externalSubtitlePath;
std::string chapterFile;
std::string neroTwoPass1, neroTwoPass2;
std::string soundOutOgg, soundOutOggBitrate;
std::string soundOutFlac, soundOutFlacCompression;
std::string soundOutWavExt;
std::string soundOutMp2, soundOutMp2Bitrate;
std::string soundOutWave64;

void RunHcencSettingsDialog() {}

}  // namespace tolvana
