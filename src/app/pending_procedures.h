#pragma once
// Procedures of the window that are not built yet: the DVD title list, the
// audio options, the external subtitle, the preview and the chapter editor. Until each is built, its line among the stand-ins of
// src/not_built/ says so on standard error and in the status bar.
// The source analysis (AnalyseSource) is built.
#include "job/intake/source_analysis.h"

namespace tolvana {

// ---- the DVD title list ----
void ListPgcTracks();
// ---- external subtitle, preview, chapters ----
void ChooseExternalSubtitle();
void PreviewWindowThread();
void RunChapterEditor();

}  // namespace tolvana
