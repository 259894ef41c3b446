// Motion search and motion-compensated filters.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterMotionAnalysis(FunctionRegistry& registry);  // MVAnalyse
void RegisterMotionDegrain(FunctionRegistry& registry);   // MVDegrain1, MVDegrain2, MVDegrain3, MVDenoise
void RegisterMotionFlow(FunctionRegistry& registry);      // MVFlowFps, MVFlowFps2

FamilyTable MotionFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterMotionAnalysis,
      RegisterMotionDegrain,
      RegisterMotionFlow,
  };
  return entries;
}

}  // namespace tolvana::fs
