#include "frameserver/capi/engine.h"

#include <mutex>

#include "frameserver/audio/audio_functions.h"
#include "frameserver/sources/source_functions.h"

namespace tolvana::fs {

std::unique_ptr<Environment> CreateScriptEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterModule(RegisterSourceFunctions);
    RegisterModule(RegisterAudioFunctions);
  });
  return Environment::Create();
}

}  // namespace tolvana::fs
