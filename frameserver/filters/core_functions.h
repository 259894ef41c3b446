#pragma once
// The built-in functions every environment starts with: the language's own,
// then the families of filters, one folder each.
#include <span>

#include "frameserver/core/environment.h"
#include "frameserver/core/function_registry.h"

namespace tolvana::fs {

void RegisterCoreFunctions(FunctionRegistry& registry);

void RegisterLanguageFunctions(FunctionRegistry& registry);  // Import, Eval, LoadPlugin, Version ...

// A family is a folder of filters with one file per group of functions. Its
// table (<family>/<family>_family.cpp) lists the groups' registration
// functions in the order they run: a new file of the family is one more line there.
using FamilyEntry = void (*)(FunctionRegistry& registry);
using FamilyTable = std::span<const FamilyEntry>;

FamilyTable FunctionsFamily();  // numbers, strings, types
FamilyTable AnalysisFamily();   // clip properties, per-frame scripting, autocrop
FamilyTable SourceFamily();     // clips made from nothing or from an indexer's project
FamilyTable EditFamily();       // trims, selections, splices, frame rates, a clip's audio
FamilyTable FieldFamily();      // fields, deinterlacing, decimation
FamilyTable ColourFamily();     // format conversions, pixel-value filters
FamilyTable ResizeFamily();     // resizers, crop and borders
FamilyTable DenoiseFamily();    // RemoveGrain, Blur, Sharpen
FamilyTable MotionFamily();     // motion search and compensation
FamilyTable SubtitlesFamily();  // subtitle rendering

}  // namespace tolvana::fs
