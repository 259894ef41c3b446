/*
 * Sets the clip table's sources to 1280x720 and ten seconds.
 */
#include "interlace_clip_table.h"

namespace tolvana::testing {

ClipTableSize ClipTableSizeOfThisRun() { return {1280, 720, 10}; }

}  // namespace tolvana::testing
