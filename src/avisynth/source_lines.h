#pragma once
// The lines that open the source as the clip `movie`, by SourceType and
// SourceFilter: one table for the video scripts and one for the analysis
// scripts time.avs and time1.avs, which open some sources more plainly.
#include <string>
#include <vector>

namespace tolvana {

// The conversion lines that follow the opening line.
enum class ConversionPair { None, Plain, Interlaced };

struct SourceLineRow {
  std::vector<int> sourceTypes;
  int sourceFilter;     // -1: any filter
  const char* opening;  // template: {sourcePath}, {workDir}, {fpsText}, {mpeg2CpuOption}
  ConversionPair pair;
  bool rateLine;  // followed by the AssumeFPS line when assumeFpsRate is set
};

// The tables themselves, in the order they are searched.
const std::vector<SourceLineRow>& VideoScriptSourceRows();
const std::vector<SourceLineRow>& AnalysisScriptSourceRows();

// The lines of the first row of `rows` for the source, from the current
// sourcePath, workDir, fpsText, mpeg2CpuOption and assumeFpsRate. No row
// (audio only, a DVD drive, an AviSynth script) gives no lines.
std::vector<std::string> SourceLines(const std::vector<SourceLineRow>& rows, int type, int filter);

// The mpeg2source option of the "Deblock" level: "" for 0, else ",cpu=<level>".
std::string Mpeg2CpuOption(int deblock);

// The three lines of the field-order function every script defines.
std::vector<std::string> GetOrderFunctionLines();

}  // namespace tolvana
