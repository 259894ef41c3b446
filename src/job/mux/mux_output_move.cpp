#include "job/mux/mux_output_move.h"

#include "app/state/globals.h"
#include "job/services/date_values.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"

namespace tolvana {

namespace {
std::string DatedName(const std::string& finalName) { return std::to_string(DateValueNow()) + "_" + finalName; }
}  // namespace

bool MoveToOutputFolder(const std::string& workFile, const std::string& finalName, std::string* movedTo) {
  const std::string target =
      JobChoices().outputDir + (FileExists(JobChoices().outputDir + finalName) ? DatedName(finalName) : finalName);
  if (!RenameFile(workFile, target)) return false;
  if (movedTo) *movedTo = target;
  return true;
}

std::string FreeOutputName(const std::string& finalName, const std::string& firstPartName) {
  const bool taken = FileExists(JobChoices().outputDir + finalName) ||
                     (!firstPartName.empty() && FileExists(JobChoices().outputDir + firstPartName));
  return taken ? DatedName(finalName) : finalName;
}

}  // namespace tolvana
