#pragma once
// A container's audio track copied out unchanged by ffmpeg, once for every
// stream-copy word of its choice text: for "Copy Original" as the track's
// result, for "Use FFmpegSource" as the file the track's script reads, and
// by the multi-file stage for each track it converts.
#include <string>

#include "audio/audio_track_table.h"

namespace tolvana {

// One ffmpeg copy of the source's track into workDir + copyBase + "." + the
// extension of each word of `choiceText` (stream-copy words). A text without
// a word (a decoder whose stream ffmpeg does not copy out), a copy that did
// not come about or an ffmpeg that failed fails the job, said in the log.
void CopyTrackOut(const std::string& choiceText, const std::string& mapText, const std::string& copyBase);

// "Copy Original" from a container: the chosen track copied out becomes the
// track's input and result; its size is logged.
void CopyOriginalTrack(const AudioTrackNames& names);

// The chosen track copied out for encoding: the name of the copy found in
// workDir, "" when none (the job has failed then).
std::string CopyTrackForEncoding(const AudioTrackNames& names);

}  // namespace tolvana
