#pragma once
// The procedures of the DVD analysis, the DVD title preparation, the MPEG
// indexing and demuxing, and the multi-file audio stage, which the source
// analysis and the intake dispatch call: all built, each in its own header.
// The multi-file audio stage (ConvertExtractedAudioFiles).
#include "audio/multi_file_audio.h"
// The DVD structure analysis (AnalyseDvdFolder, AnalyseDvdDrive) and the DVD
// title preparation (PrepareDvdTitle).
#include "job/dvd/dvd_structure_analysis.h"
#include "job/dvd/dvd_title_rip.h"
// The MPEG-2 indexing (IndexMpegSource, IndexElementaryVideo).
#include "job/mpeg/mpeg_indexing.h"
// The separately chosen audio files (ImportExternalAudio).
#include "job/mpeg/import_external_audio.h"
