#pragma once
// The shared globals of the audio processing. The job thread writes them
// while it converts a track; the muxer and the job read the results.
// audioInput1 is the intake's (job/intake_globals.h), audioOutput1 and
// audioOutput2 the job's (job/job_globals.h); both are included here.
#include <cstdint>
#include <cstdio>
#include <string>

#include "job/intake/intake_globals.h"
#include "job/services/job_globals.h"

namespace tolvana {

extern std::string audioInput2;       // file name (in workDir) of the second track's input
extern std::string audioOutputType1;  // "mp3", "ogg", "mp4" or "ac3" after an encode
extern std::string audioOutputType2;
extern std::int32_t audioDelayMs1;  // delay read from the input's file name, ms
extern std::int32_t audioDelayMs2;
// The input eac3to decoded into audio1.flac / audio2.flac ("" none).
extern std::string audioDecodedFrom1;
extern std::string audioDecodedFrom2;
extern std::string scriptedAudioCodec;  // codec text of the track whose script is being written
extern std::string audioBitrateValue;   // the value of the running encode
extern std::string renamedAudioFile;    // the new name of a "Copy Original" input

// The audio script being written, open from its creation until the output
// section closes it (nullptr otherwise). Writers append CR LF lines to it.
extern std::FILE* audioScriptFile;

// The track options kept in the settings files: Nero's two passes and the
// SoundOut outputs of the first track.
extern std::string neroTwoPass1, neroTwoPass2;
extern std::string soundOutOgg, soundOutOggBitrate;
extern std::string soundOutFlac, soundOutFlacCompression;
extern std::string soundOutWavExt;
extern std::string soundOutMp2, soundOutMp2Bitrate;
extern std::string soundOutWave64;

}  // namespace tolvana
