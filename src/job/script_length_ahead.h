#pragma once
// The length of the final video script read while the encoder plays it.
// The movie check after the mux needs the script's frames and rate, and
// opening the script (and its source) then costs a good part of a second
// in turn; read beside the encode, it costs nothing in the job's time. The
// check takes that reading only when the script is still the one read;
// otherwise, and with every stage in its turn (RunsAheadAllowed), it reads
// the script itself as before.
#include <string>

#include "avisynth/script_length.h"

namespace tolvana {

// Starts reading the length of `scriptPath` beside the job thread.
void StartScriptLengthAhead(const std::string& scriptPath);

// The length read ahead of `scriptPath`, once that reading has ended:
// false when none was started for it, it failed, or the script has changed
// since (the caller reads it in turn then).
bool TakeScriptLengthAhead(const std::string& scriptPath, ScriptLength& length);

}  // namespace tolvana
