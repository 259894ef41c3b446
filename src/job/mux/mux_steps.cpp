#include "job/mux/mux_steps.h"

#include <cstdio>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/mux/mux_globals.h"
#include "job/mux/mux_output_move.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

bool PrepareOnly() { return JobChoices().prepareOnly; }

void WriteMuxingBatch(const std::string& command, bool lineEnd) {
  std::FILE* batch = CreateFileAnew(ThisJob().workDir + "muxing.bat");
  if (!batch) return;
  if (lineEnd)
    WriteTextLine(batch, command);
  else
    std::fputs(command.c_str(), batch);
  std::fclose(batch);
}

void LogAndWrite(const std::string& command, bool lineEnd) {
  LogLine(command);
  WriteMuxingBatch(command, lineEnd);
}

void RunAndWait(const std::string& program, const std::string& parameters, const std::string& workingFolder) {
  const int started = StartProgram(program, parameters, workingFolder, programWait);
  if (started == 0)
    LogLine("Cannot start " + program);
  else
    CloseProgram(started);
}

void LogMuxedSize(const std::string& path) {
  LogLine("Final Muxed size:        " + WholeNumberText(float(FileSize(path))) + " bytes");
}

void LogExactMuxedSize(const std::string& path) {
  const std::int64_t size = FileSize(path);
  LogLine("Final Muxed size:        " + std::to_string(size < 0 ? -1 : size) + " bytes");
}

bool MuxedMovieThere(const std::string& path) {
  if (FileSize(path) > 0) {
    ThisJob().muxedMoviePath = path;
    return true;
  }
  FailRunningJob("the muxer left no movie " + path);
  return false;
}

void MoveMovie(const std::string& workFile, const std::string& finalName) {
  ThisJob().muxedMoviePath.clear();
  if (!MoveToOutputFolder(workFile, finalName, &ThisJob().muxedMoviePath))
    FailRunningJob("the movie " + workFile + " could not be moved into " + JobChoices().outputDir);
}

}  // namespace tolvana
