/*
 * Sets the clip table's sources to 320x240 and eight seconds.
 */
#include "interlace_clip_table.h"

namespace tolvana::testing {

ClipTableSize ClipTableSizeOfThisRun() { return {320, 240, 8}; }

}  // namespace tolvana::testing
