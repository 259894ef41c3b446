#include "audio/audio_track_table.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

const AudioTrackNames trackNames[2] = {
    {1, GadgetAudioTrack1, GadgetAudioCodec1, GadgetChannelMode1, GadgetAudioBitrateSlider1, GadgetAudioBitrateValue1,
     "mkvmaudio.avs", &JobRecord::audioInput1, &JobRecord::audioOutput1, &JobRecord::audioOutputType1,
     &JobRecord::audioDelayMs1, &JobRecord::audioDecodedFrom1, "eac3to_1.bat", "audio1.flac", "audio1_ff",
     "mkvmaudio_aac1.bat", "mkvmaudio_aac1.vbs", "Encoded 1' Audio Track:  "},
    {2, GadgetAudioTrack2, GadgetAudioCodec2, GadgetChannelMode2, GadgetAudioBitrateSlider2, GadgetAudioBitrateValue2,
     "mkvmaudio2.avs", &JobRecord::audioInput2, &JobRecord::audioOutput2, &JobRecord::audioOutputType2,
     &JobRecord::audioDelayMs2, &JobRecord::audioDecodedFrom2, "eac3to_2.bat", "audio2.flac", "audio2_ff",
     "mkvmaudio_aac2.bat", "mkvmaudio_aac2.vbs", "Encoded 2' Audio Track:  "},
};

}  // namespace

const AudioTrackNames& AudioTrack(int track) { return trackNames[track == 2 ? 1 : 0]; }

}  // namespace tolvana
