#pragma once
// What differs between audio track 1 and audio track 2: the controls, the
// globals, the file names and the texts each track uses. One conversion
// procedure serves both tracks through this table.
#include <cstdint>
#include <string>

namespace tolvana {

struct AudioTrackNames {
  int track;                // 1 or 2
  int trackChoice;          // GadgetAudioTrack1
  int codecChoice;          // GadgetAudioCodec1
  int channelMode;          // GadgetChannelMode1
  int bitrateSlider;        // GadgetAudioBitrateSlider1
  int bitrateValue;         // GadgetAudioBitrateValue1
  const char* scriptName;   // "mkvmaudio.avs"
  std::string* input;       // audioInput1
  std::string* output;      // audioOutput1
  std::string* outputType;  // audioOutputType1
  std::int32_t* delayMs;    // audioDelayMs1
  // The input that eac3to decoded into the track's FLAC ("" when none): the
  // delay is read from its name.
  std::string* decodedFrom;  // audioDecodedFrom1
  // Advanced options (AudioTrackOptions).
  std::string* normalize;    // normalizeAudio1
  std::string* frequency;    // audioFrequency1
  std::string* tempo;        // audioTempo1
  std::string* pitch;        // audioPitch1
  std::string* extraLine;    // extraAudioLine1
  std::string* neroTwoPass;  // neroTwoPass1
  // Files and texts.
  const char* eac3toBatch;     // "eac3to_1.bat"
  const char* decodedFlac;     // "audio1.flac"
  const char* streamCopyBase;  // "audio1_ff"
  const char* cctBatch;        // "mkvmaudio_aac1.bat"
  const char* cctLauncher;     // "mkvmaudio_aac1.vbs"
  const char* resultLogText;   // "Encoded 1' Audio Track:  "
};

// The names of track 1 or track 2.
const AudioTrackNames& AudioTrack(int track);

}  // namespace tolvana
