#pragma once
// The built-in functions every environment starts with.
#include "frameserver/core/environment.h"
#include "frameserver/core/function_registry.h"

namespace tolvana::fs {

void RegisterCoreFunctions(FunctionRegistry& registry);

// The families, one file each.
void RegisterLanguageFunctions(FunctionRegistry& registry);   // Import, Eval, LoadPlugin, Version ...
void RegisterNumericFunctions(FunctionRegistry& registry);
void RegisterStringFunctions(FunctionRegistry& registry);
void RegisterTypeFunctions(FunctionRegistry& registry);       // IsInt ..., Defined, Default, Select
void RegisterClipProperties(FunctionRegistry& registry);      // Width, Framecount, IsRGB ...
void RegisterSourceClips(FunctionRegistry& registry);         // BlankClip, ColorBars
void RegisterCropFilters(FunctionRegistry& registry);         // Crop, AddBorders
void RegisterEditFilters(FunctionRegistry& registry);         // Trim, Select*, Loop, splices
void RegisterFieldFilters(FunctionRegistry& registry);        // SeparateFields, Weave, AssumeTFF ...
void RegisterKernelDeint(FunctionRegistry& registry);         // LeakKernelDeint
void RegisterRateFilters(FunctionRegistry& registry);         // AssumeFPS, ChangeFPS ...
void RegisterDecimate(FunctionRegistry& registry);            // tdecimate
void RegisterAudioClipFilters(FunctionRegistry& registry);    // AudioDub, KillAudio ...
void RegisterColorConversions(FunctionRegistry& registry);    // ConvertTo*
void RegisterPixelFilters(FunctionRegistry& registry);        // Greyscale, Limiter, Tweak, ReduceBy2
void RegisterBlurFilters(FunctionRegistry& registry);         // Blur, Sharpen
void RegisterRemoveGrain(FunctionRegistry& registry);
void RegisterResizers(FunctionRegistry& registry);
void RegisterRuntimeFunctions(FunctionRegistry& registry);    // WriteFile, FrameEvaluate, *Difference* ...
void RegisterAutocrop(FunctionRegistry& registry);
void RegisterIndexSources(FunctionRegistry& registry);        // mpeg2source, AVCSource (through FFVideoSource)

}  // namespace tolvana::fs
