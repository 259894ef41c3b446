#pragma once
// How many frames a video script gives and at what rate, as the frameserver
// in the program's own process opens it (the encoders read the same).
#include <string>

namespace tolvana {

struct ScriptLength {
  int frames = 0;
  int rateNumerator = 0;
  int rateDenominator = 0;
};

// Opens the script file `scriptPath`; false when the frameserver cannot be
// loaded or the script gives no video.
bool ReadScriptLength(const std::string& scriptPath, ScriptLength& length);

}  // namespace tolvana
