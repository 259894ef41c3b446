#include "job/services/job_globals.h"

namespace tolvana {

int jobFinished = 0;

}  // namespace tolvana
