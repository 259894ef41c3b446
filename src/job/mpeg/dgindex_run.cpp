#include "job/mpeg/dgindex_run.h"

#include "app/state/globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace tolvana {

std::vector<std::string> DgindexArguments(const std::string& text) {
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\t') {
      ++at;
      continue;
    }
    std::size_t end = text.find_first_of(" \t", at);
    const std::size_t equals = text.find('=', at);
    if (equals != std::string::npos && equals + 1 < text.size() && text[equals + 1] == '[' &&
        (end == std::string::npos || equals < end)) {
      // The bracketed value ends at a "]" followed by the text's end or " -".
      std::size_t close = text.find(']', equals + 2);
      while (close != std::string::npos && close + 1 < text.size() && text.compare(close + 1, 2, " -") != 0)
        close = text.find(']', close + 1);
      end = close == std::string::npos ? std::string::npos : close + 1;
    }
    args.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end;
  }
  return args;
}

DgindexRun RunDgindex(const std::string& parameters, const std::string& workingFolder) {
  DgindexRun run;
  const int started = StartProgramWithArguments(toolsDir + "dgindex/dgindex.exe", DgindexArguments(parameters),
                                                workingFolder, programReadOutput | programHide);
  if (started == 0) return run;
  run.started = true;
  const ToolEnd end = ReadToolToItsEnd(started);
  run.exitCode = end.exitCode;
  run.lastLine = end.lastLine;
  return run;
}

bool RunDgindexForJob(const std::string& parameters) {
  const std::string project = ThisJob().workDir + "movie.d2v";
  const DgindexRun run = RunDgindex(parameters, ThisJob().workDir);
  if (!run.started) return false;  // the job fails for the start already
  if (FileSize(project) > 0) return true;
  std::string why = run.lastLine;
  if (why.empty()) why = "it ended with exit code " + std::to_string(run.exitCode);
  LogAndFailRunningJob("DGIndex wrote no " + project + ": " + why);
  return false;
}

}  // namespace tolvana
