#pragma once
// Procedures of the window that are not built yet: the DVD title list, the
// audio options, the external subtitle, the preview and the chapter editor. Until each is built, its line among the stand-ins of
// src/not_built/ says so on standard error and in the status bar.
// The source analysis (AnalyseSource) is built.
#include "job/intake/source_analysis.h"
// The DVD title list (ListPgcTracks) is built.
#include "job/dvd/dvd_structure_analysis.h"

namespace tolvana {

// ---- audio options, external subtitle, preview, chapters ----
void RunFirstTrackAudioOptions();
void RunSecondTrackAudioOptions();
void ChooseExternalSubtitle();
void PreviewWindowThread();
void RunChapterEditor();

}  // namespace tolvana
