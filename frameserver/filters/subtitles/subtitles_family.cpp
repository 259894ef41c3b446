// Subtitle rendering onto the picture.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterTextSubtitles(FunctionRegistry& registry);  // TextSub

FamilyTable SubtitlesFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterTextSubtitles,
  };
  return entries;
}

}  // namespace tolvana::fs
