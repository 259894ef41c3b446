/*
 * Sends one timed line to the log file, the log tab and, without a window, standard output; a file
 * that cannot be opened skips only the first.
 */
#include "app/queue_log.h"

#include <cstdio>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/date_values.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

void QueueLogLine(const std::string& message) {
  const std::string line = JobLogLine(LocalClockText(), message);
  if (std::FILE* log = OpenFileReadWrite(appDir + QueueLogName)) {
    // Writing from the start would overwrite earlier lines.
    std::fseek(log, 0, SEEK_END);
    WriteTextLine(log, line);
    std::fclose(log);
  }
  gui::AddItem(GadgetLog, -1, line);
  if (gui::IsHeadless()) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

}  // namespace tolvana
