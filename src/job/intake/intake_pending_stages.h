#pragma once
// The procedures of the DVD analysis, the DVD title preparation, the MPEG
// indexing and demuxing, and the multi-file audio stage, which the source
// analysis and the intake dispatch call. Until a stage is built, its line
// among the stand-ins of src/not_built/ reports it: in a job the job ends as
// failed; in the window (the DVD analysis) it says so in the status bar. To
// build one: write it in its own file and header, delete its stand-in line
// and its declaration here, and include the new header.
// The multi-file audio stage (ConvertExtractedAudioFiles).
#include "audio/multi_file_audio.h"
// The MPEG-2 indexing (IndexMpegSource, IndexElementaryVideo).
#include "job/mpeg/mpeg_indexing.h"
// The separately chosen audio files (ImportExternalAudio).
#include "job/mpeg/import_external_audio.h"

namespace tolvana {

// ---- DVD structure analysis (GUI thread) ----
void AnalyseDvdFolder();
void AnalyseDvdDrive();

// ---- DVD title preparation, MPEG indexing and demuxing (job thread) ----
void PrepareDvdTitle();

}  // namespace tolvana
