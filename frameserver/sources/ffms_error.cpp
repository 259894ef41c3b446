#include "frameserver/sources/ffms_error.h"

#include <mutex>

namespace tolvana::fs {

void InitFfms() {
  static std::once_flag once;
  std::call_once(once, [] {
    FFMS_Init(0, 0);
    FFMS_SetLogLevel(FFMS_LOG_QUIET);
  });
}

}  // namespace tolvana::fs
