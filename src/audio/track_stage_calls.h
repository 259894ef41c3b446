#pragma once
// The stages of a track's conversion that the repair and decoding tools and
// the encoders carry out, as the conversion calls them. Until a stage is
// built, its line among the stand-ins of src/not_built/ reports it, so the
// job ends as failed whenever the track needs it; the track then leaves no
// result.
#include <string>

#include "audio/audio_track_table.h"
#include "audio/delaycut_stage.h"
#include "audio/eac3to_stage.h"
#include "audio/track_stream_copy.h"

namespace tolvana {

// ---- repair and decoding of the input ----
// Missing Nero encoder: the codec becomes "Coding Tech. AAC" and the value
// field the slider position times 16.
void ApplyNeroFallback(const AudioTrackNames& names);
// DelayCut on the input (with "Use DelayCut"), for an input or a chosen
// track of a kind DelayCut repairs (TrackNeedsDelayCut; RunDelayCut).
bool TrackNeedsDelayCut(const AudioTrackNames& names);
// eac3to probe and decode of an input eac3to decodes (TrackNeedsEac3to;
// ProbeAndDecodeWithEac3to).
bool TrackNeedsEac3to(const AudioTrackNames& names);
// "Copy Original" from a container, and the stream copy of a container's
// track for encoding (FFmpegSource): CopyOriginalTrack, CopyTrackForEncoding.

// ---- outputs and encoders ----
// Track 1: the SoundOut file output; closes the script and plays it.
void WriteSoundOutFileOutput();
// The output section by codec; closes the script and names the result.
void WriteEncoderSection(const AudioTrackNames& names);
// Plays the script, then renames the encoder's output to the result name.
void PlayAudioScriptAndRename(const AudioTrackNames& names);
void RunNeroTwoPass(const AudioTrackNames& names);
void RunCctAacBatch(const AudioTrackNames& names);
// Track 1: the WMA of an audio-only source.
void EncodeWmaOfAudioOnlySource();

}  // namespace tolvana
