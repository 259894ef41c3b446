// Subtitle rendering onto the picture.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

FamilyTable SubtitlesFamily() {
  static const std::vector<FamilyEntry> entries = {
      // none yet
  };
  return entries;
}

}  // namespace tolvana::fs
