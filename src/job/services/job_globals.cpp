#include "job/services/job_globals.h"

namespace tolvana {

int sourceType = 0;

int jobFinished = 0;
int videoPidCount = 0;

}  // namespace tolvana
