#pragma once
// DemuxWithProjectX: a transport stream demuxed into the work folder by
// ProjectX, the video PID and the chosen audio tracks (every stream for
// "All Audio Tracks"), for DGIndex to index the video and the multi-file
// audio stage to convert the tracks.
#include <string>

namespace tolvana {

// The stream selection of ProjectX's command line: "" (every stream) for a
// first track of "All Audio Tracks", or of "NONE" with no second track;
// else "-id 0x" + the video PID, then ",0x" + the track id of each audio
// track chosen (neither "NONE" nor an .avs file). The audio files demuxed
// when no track is chosen are not converted (ConvertExtractedAudioFiles).
std::string ProjectXIdSwitch(const std::string& videoPid, const std::string& track1, const std::string& track2);

// On the job thread. Fails the job when ProjectX cannot demux the source:
// no video PID, an exit code other than 0, no demuxed video, or no file of a
// chosen track's PID.
void DemuxWithProjectX();

}  // namespace tolvana
