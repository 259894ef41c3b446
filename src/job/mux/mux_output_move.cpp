#include "job/mux/mux_output_move.h"

#include "app/state/globals.h"
#include "job/services/date_values.h"
#include "platform/files/files.h"

namespace tolvana {

namespace {
std::string DatedName(const std::string& finalName) { return std::to_string(DateValueNow()) + "_" + finalName; }
}  // namespace

bool MoveToOutputFolder(const std::string& workFile, const std::string& finalName) {
  if (FileExists(outputDir + finalName) && RenameFile(workFile, outputDir + DatedName(finalName))) return true;
  return !FileExists(outputDir + finalName) && RenameFile(workFile, outputDir + finalName);
}

std::string FreeOutputName(const std::string& finalName, const std::string& firstPartName) {
  const bool taken =
      FileExists(outputDir + finalName) || (!firstPartName.empty() && FileExists(outputDir + firstPartName));
  return taken ? DatedName(finalName) : finalName;
}

}  // namespace tolvana
