#pragma once
// The size of the clip table's sources: small in the default run, 720p in
// the long one (the same table, each run a test program of its own).

namespace tolvana::testing {

struct ClipTableSize {
  int width, height;
  int seconds;
};

ClipTableSize ClipTableSizeOfThisRun();

}  // namespace tolvana::testing
