#pragma once
// Procedures of the window that are not built yet: the DVD title list and
// the preview. Until each is built, its line among the stand-ins of
// src/not_built/ says so on standard error and in the status bar.
// The source analysis (AnalyseSource) is built.
#include "job/intake/source_analysis.h"
// The DVD title list (ListPgcTracks) is built.
#include "job/dvd/dvd_structure_analysis.h"

namespace tolvana {

// ---- preview ----
void PreviewWindowThread();

}  // namespace tolvana
