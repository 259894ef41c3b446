#include "avisynth/variable_rate_note.h"

#include <string>

#include "app/state/globals.h"
#include "avisynth/avisynth_bridge.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/source_lines.h"
#include "frameserver/sources/variable_rate_variable.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"

namespace tolvana {

namespace {

// The source lines of the analysis scripts, giving the clip `movie`.
std::string SourceOpeningText() {
  if (ThisJob().source.sourceType == SourceAviSynthScript) return "Import(\"" + ThisJob().source.sourcePath + "\")";
  std::string text;
  for (const std::string& line :
       SourceLines(AnalysisScriptSourceRows(), ThisJob().source.sourceType, ThisJob().source.sourceFilter))
    text += line + "\n";
  return text + "movie";
}

}  // namespace

void LogVariableRateSource() {
  if (LoadAviSynthBridge(appDir) != 0) return;
  if (const AvsHandle environment = AvsCreateEnvironment()) {
    AvsVideoInformation record;
    if (AvsOpenScript(environment, SourceOpeningText(), &record) &&
        AvsGetBoolVariable(environment, fs::kVariableRateVariable) == 1)
      LogLine("Variable frame rate:     the movie runs at " + ThisJob().source.fpsText +
              ", the rate most of the source's frames keep");
    AvsDestroyEnvironment(environment);
  }
  AvsShutdown();
}

}  // namespace tolvana
