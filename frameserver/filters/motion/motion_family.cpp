// Motion search and motion-compensated filters.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

FamilyTable MotionFamily() {
  static const std::vector<FamilyEntry> entries = {
      // none yet
  };
  return entries;
}

}  // namespace tolvana::fs
