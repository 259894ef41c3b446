// Fields: separating and weaving, field order, deinterlacing, decimation.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterFieldFilters(FunctionRegistry& registry);  // SeparateFields, Weave, AssumeTFF ...
void RegisterKernelDeint(FunctionRegistry& registry);   // LeakKernelDeint
void RegisterDecimate(FunctionRegistry& registry);      // tdecimate

FamilyTable FieldFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterFieldFilters,
      RegisterKernelDeint,
      RegisterDecimate,
  };
  return entries;
}

}  // namespace tolvana::fs
