#pragma once
// The last processing stage of a job: the encoded video, the converted audio
// tracks, the subtitles and the chapters joined into the chosen container
// and moved into the output folder.
#include "job/mux/mux_output_move.h"
#include "job/mux/mux_switches.h"

namespace tolvana {

// Gathers the mux pieces, then runs the branch of the codec and container:
// mkvmerge (MKV), MP4Box (MP4) or tsMuxeR (M2TS). Each branch logs its
// command and writes it to muxing.bat in the work folder; with "Prepare
// Phase Only" it runs no muxer. Blocks until the last muxer has ended.
void MuxFinalOutput();

// The AVI branch (the muxer of "Mux with") and, for every container, the
// WMV encoder's movie moved into the output folder.
void MuxAviOutput();
void MoveWmvOutput();

}  // namespace tolvana
