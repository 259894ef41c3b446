#pragma once
// Procedures of the window that are not built yet: the resized rendering
// of the preview. Until each is built, its line among the stand-ins of
// src/not_built/ says so on standard error and in the status bar.
// The source analysis (AnalyseSource) is built.
#include "job/intake/source_analysis.h"
// The DVD title list (ListPgcTracks) is built.
#include "job/dvd/dvd_structure_analysis.h"

namespace tolvana {

// ---- preview ----
// "Preview Resized" of the preview window (ResizedPreviewThread).
void StartResizedPreview();

}  // namespace tolvana
