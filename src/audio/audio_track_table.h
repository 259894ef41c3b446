#pragma once
// What differs between audio track 1 and audio track 2: the controls, the
// values of the job's record, the file names and the texts each track uses.
// One conversion procedure serves both tracks through this table.
#include <cstdint>
#include <string>

#include "job/services/job_record.h"

namespace tolvana {

struct AudioTrackNames {
  int track;               // 1 or 2
  int trackChoice;         // GadgetAudioTrack1
  int codecChoice;         // GadgetAudioCodec1
  int channelMode;         // GadgetChannelMode1
  int bitrateSlider;       // GadgetAudioBitrateSlider1
  int bitrateValue;        // GadgetAudioBitrateValue1
  const char* scriptName;  // "mkvmaudio.avs"
  // The track's values in the job's record.
  std::string JobRecord::*input;       // audioInput1
  std::string JobRecord::*output;      // audioOutput1
  std::string JobRecord::*outputType;  // audioOutputType1
  std::int32_t JobRecord::*delayMs;    // audioDelayMs1
  // The input that eac3to decoded into the track's FLAC ("" when none): the
  // delay is read from its name.
  std::string JobRecord::*decodedFrom;  // audioDecodedFrom1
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
