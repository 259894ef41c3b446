#pragma once
// Procedures of the window that are not built yet: none at present. A
// procedure declared here until it is built has its line among the
// stand-ins of src/not_built/, which says so on standard error and in the
// status bar. The headers of those built since, which their callers include
// from here:
// The source analysis (AnalyseSource).
#include "job/intake/source_analysis.h"
// The DVD title list (ListPgcTracks).
#include "job/dvd/dvd_structure_analysis.h"
