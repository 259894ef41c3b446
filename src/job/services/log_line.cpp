// The job log: one file per output name, opened, appended to and closed for
// every line, so that the log on disk is complete after every call.
#include <cstdio>
#include <mutex>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/date_values.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// The job thread, the interlace test and the preview all log; one line at a
// time, file and window together.
std::mutex logLineLock;

}  // namespace

std::string JobLogPath() { return JobChoices().outputDir + JobChoices().outputName + ".log"; }

std::string JobLogLine(const std::string& clockText, const std::string& message) { return clockText + " " + message; }

void LogLine(const std::string& message) {
  std::lock_guard lock(logLineLock);
  // Without an output folder given by a full path the log would land in the
  // current folder, the program folder: the line goes to the window only.
  std::string path = JobLogPath();
  if (!path.starts_with("/")) path.clear();
  if (!path.empty() && !FileExists(path)) {
    if (std::FILE* created = CreateFileAnew(path)) std::fclose(created);
  }
  JobRecord& job = ThisJob();
  job.logTimeText = LocalClockText();
  const std::string line = JobLogLine(job.logTimeText, message);
  if (std::FILE* log = path.empty() ? nullptr : OpenFileReadWrite(path)) {
    std::fseek(log, 0, SEEK_END);
    WriteTextLine(log, line);
    std::fclose(log);
  }
  gui::AddItem(GadgetLog, -1, line);
}

}  // namespace tolvana
