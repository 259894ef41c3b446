#include "avisynth/script_length.h"

#include "app/state/globals.h"
#include "avisynth/avisynth_bridge.h"

namespace tolvana {

bool ReadScriptLength(const std::string& scriptPath, ScriptLength& length) {
  if (LoadAviSynthBridge(appDir) != 0) return false;
  const AvsHandle environment = AvsCreateEnvironment();
  AvsVideoInformation record;
  const AvsHandle clip = environment ? AvsOpenScript(environment, "Import(\"" + scriptPath + "\")", &record) : 0;
  if (clip) {
    length.frames = record.Field(AvsInfoFrameCount);
    length.rateNumerator = record.Field(AvsInfoFpsNumerator);
    length.rateDenominator = record.Field(AvsInfoFpsDenominator);
  }
  // Nothing stays open, also beside a preview that keeps the bridge.
  if (environment) AvsDestroyEnvironment(environment);
  AvsShutdown();
  return clip != 0 && length.rateDenominator > 0;
}

}  // namespace tolvana
