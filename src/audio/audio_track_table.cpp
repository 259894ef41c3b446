#include "audio/audio_track_table.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

const AudioTrackNames trackNames[2] = {
    {1,
     GadgetAudioTrack1,
     GadgetAudioCodec1,
     GadgetChannelMode1,
     GadgetAudioBitrateSlider1,
     GadgetAudioBitrateValue1,
     "mkvmaudio.avs",
     &audioInput1,
     &audioOutput1,
     &audioOutputType1,
     &audioDelayMs1,
     &audioDecodedFrom1,
     &normalizeAudio1,
     &audioFrequency1,
     &audioTempo1,
     &audioPitch1,
     &extraAudioLine1,
     &neroTwoPass1,
     "eac3to_1.bat",
     "audio1.flac",
     "audio1_ff",
     "mkvmaudio_aac1.bat",
     "mkvmaudio_aac1.vbs",
     "Encoded 1' Audio Track:  "},
    {2,
     GadgetAudioTrack2,
     GadgetAudioCodec2,
     GadgetChannelMode2,
     GadgetAudioBitrateSlider2,
     GadgetAudioBitrateValue2,
     "mkvmaudio2.avs",
     &audioInput2,
     &audioOutput2,
     &audioOutputType2,
     &audioDelayMs2,
     &audioDecodedFrom2,
     &normalizeAudio2,
     &audioFrequency2,
     &audioTempo2,
     &audioPitch2,
     &extraAudioLine2,
     &neroTwoPass2,
     "eac3to_2.bat",
     "audio2.flac",
     "audio2_ff",
     "mkvmaudio_aac2.bat",
     "mkvmaudio_aac2.vbs",
     "Encoded 2' Audio Track:  "},
};

}  // namespace

const AudioTrackNames& AudioTrack(int track) { return trackNames[track == 2 ? 1 : 0]; }

}  // namespace tolvana
