#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterCoreFunctions(FunctionRegistry& registry) {
    RegisterLanguageFunctions(registry);
    RegisterNumericFunctions(registry);
    RegisterStringFunctions(registry);
    RegisterTypeFunctions(registry);
    RegisterClipProperties(registry);
    RegisterSourceClips(registry);
    RegisterCropFilters(registry);
    RegisterEditFilters(registry);
    RegisterFieldFilters(registry);
    RegisterKernelDeint(registry);
    RegisterRateFilters(registry);
    RegisterDecimate(registry);
    RegisterAudioClipFilters(registry);
    RegisterColorConversions(registry);
    RegisterPixelFilters(registry);
    RegisterBlurFilters(registry);
    RegisterRemoveGrain(registry);
    RegisterResizers(registry);
    RegisterRuntimeFunctions(registry);
    RegisterAutocrop(registry);
    RegisterIndexSources(registry);
}

}  // namespace tolvana::fs
