#pragma once
// The job log's line for a variable-rate source: the source opened as the
// analysis scripts open it, in the program's own frameserver, which tells
// whether its frames keep to one rate.

namespace tolvana {

// Logs "Variable frame rate:     the movie runs at <fpsText>, the rate most
// of the source's frames keep" when the source's frames keep to no one
// rate; nothing for a constant-rate source or one the frameserver cannot
// open.
void LogVariableRateSource();

}  // namespace tolvana
