#include "audio/audio_globals.h"

namespace tolvana {

std::string audioInput2;
std::string audioOutputType1;
std::string audioOutputType2;
std::int32_t audioDelayMs1 = 0;
std::int32_t audioDelayMs2 = 0;
std::string audioDecodedFrom1;
std::string audioDecodedFrom2;
std::string scriptedAudioCodec;
std::string audioBitrateValue;
std::string renamedAudioFile;
std::FILE* audioScriptFile = nullptr;

std::string neroTwoPass1, neroTwoPass2;
std::string soundOutOgg, soundOutOggBitrate;
std::string soundOutFlac, soundOutFlacCompression;
std::string soundOutWavExt;
std::string soundOutMp2, soundOutMp2Bitrate;
std::string soundOutWave64;

}  // namespace tolvana
