#include "job/services/job_globals.h"

namespace tolvana {

int jobFinished = 0;

std::string logTimeText;

int windowEnumStarted = 0;
int windowEnumHandle = 0;
std::string windowTitle;
std::string matchedWindowTitle;
int windowMatched = 0;

int startupShowWindow = 0;
int idleProgram = 0;

}  // namespace tolvana
