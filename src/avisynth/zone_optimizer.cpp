// The zone optimiser's run for the final encode and for the AutoResize sample.
#include "avisynth/zone_optimizer.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/qmtrim_script_lines.h"
#include "avisynth/sample_selection.h"
#include "avisynth/write_avisynth_script.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/job_threads.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

// How long a tool window's thread is given to close its window and end.
constexpr int kHelperEndMs = 10000;

std::string ReplacedEvery(std::string text, const std::string& what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// What one run of the optimiser is given and makes.
struct ZoneRun {
  const char* firstScript;  // written by the video script writer
  const char* tempScript;   // the first script while its zone tag is put in
  const char* batch;
  const char* result;  // the script the encoder reads
};

constexpr ZoneRun kFinalRun = {"hgmovie.avs", "movietemp.avs", "hgavs.bat", "movie.avs"};
constexpr ZoneRun kSampleRun = {"hgmovieres.avs", "resmovietemp.avs", "hgavsres.bat", "resmovie.avs"};

// Copies the first script through its temporary name, with the zone tag put in.
void PutInZoneTag(const ZoneRun& run) {
  std::vector<std::string> lines = ReadTextLines(ThisJob().workDir + run.firstScript);
  for (std::string& line : lines) line = WithZoneTag(line);
  WriteTextLines(ThisJob().workDir + run.tempScript, lines);
  DeleteFile(ThisJob().workDir + run.firstScript);
  RenameFile(ThisJob().workDir + run.tempScript, ThisJob().workDir + run.firstScript);
}

std::string VirtualDubModPath() {
  const std::string path = matroskaDir + "VirtualDubMod/VirtualDubMod.exe";
  return FileExists(path) ? ResolvePath(path) : std::string(999, ' ');
}

void WriteZoneParameters() {
  const std::vector<std::string> lines =
      ZoneParameterLines(ThisJob().workDir + "output.log", ReadTextLines(LevelScriptPath()), VirtualDubModPath());
  std::FILE* file = CreateFileAnew(ThisJob().workDir + "par.txt");
  if (!file) return;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::fputs(lines[i].c_str(), file);
    if (i + 1 < lines.size()) std::fputs("\r\n", file);
  }
  std::fclose(file);
}

// Runs the optimiser's batch file hidden and waits for it. The exit code
// of the run (-1 when it could not be started) and its console text.
int RunOptimizerBatch(const ZoneRun& run, bool minimise, std::string& console) {
  WriteTextLines(ThisJob().workDir + run.batch,
                 {"\"" + toolsDir + "encoder/HGAVSOptimizer.exe\" \"" + ThisJob().workDir + "par.txt\" \"" +
                  ThisJob().workDir + run.firstScript + "\" \"" + ThisJob().workDir + "hgavsmovie.avs\""});
  WriteHiddenBatchLauncher(run.batch);
  const int program = StartProgram(ThisJob().workDir + HiddenLauncherName(run.batch), "", ThisJob().workDir,
                                   programReadOutput | programHide);
  if (program == 0) return -1;
  SetProcessIdlePriority("VirtualDubMod.exe");
  if (minimise) MinimiseNextWindowIfTitleMatches("VirtualDubMod.exe");
  std::string line;
  while (ReadProgramLine(program, line)) console += (console.empty() ? "" : " ") + line;
  WaitProgram(program);
  const int code = ProgramExitCode(program);
  CloseProgram(program);
  return code;
}

// The optimiser's result with the sizes of the width choice; empty (and the
// job failed) when it made none.
std::vector<std::string> OptimizedScriptLines(int code, const std::string& console) {
  std::vector<std::string> lines = ReadTextLines(ThisJob().workDir + "hgavsmovie.avs");
  if (code != 0 || lines.empty()) {
    LogAndFailRunningJob("zone optimiser: HGAVSOptimizer made no hgavsmovie.avs (exit code " + std::to_string(code) +
                         (console.empty() ? ")" : ": " + console + ")"));
    return {};
  }
  const LevelSizes sizes = LevelSizesOfTheWindow();
  for (std::string& line : lines) line = WithLevelSizes(line, sizes);
  return lines;
}

// Steps shared by both runs: the first script, par.txt, the zone tag, the
// optimiser's folder and its run. The exit code and console text of the run.
int RunOptimizer(const ZoneRun& run, bool minimise, std::string& console) {
  WriteAviSynthScript(run.firstScript);
  if (RunningJobFailed()) return -1;
  WriteZoneParameters();
  PutInZoneTag(run);
  CreateDirectory(ThisJob().workDir + "temp");
  // An older result (of the sample run) must not pass for this run's.
  DeleteFile(ThisJob().workDir + "hgavsmovie.avs");
  return RunOptimizerBatch(run, minimise, console);
}

}  // namespace

std::vector<std::string> ZoneParameterLines(const std::string& logFile,
                                            const std::vector<std::string>& levelScriptLines,
                                            const std::string& virtualDubModPath) {
  int zones = 0;
  for (const std::string& line : levelScriptLines)
    for (int k = 0; k < kQmtrimLevels; ++k)
      if (line.find("C" + std::to_string(k)) != std::string::npos) zones = k + 1;
  std::vector<std::string> lines = {"LOGFILE <" + logFile + ">", "KSTD <500>", "MIN  <125>", "SENS <50>",
                                    "NUMZONES <" + std::to_string(zones) + ">"};
  for (const std::string& line : levelScriptLines) lines.push_back("<." + LevelLineFilter(line) + ">");
  lines.push_back("VIRTUALDUBMODPATH<" + virtualDubModPath + ">");
  return lines;
}

std::string WithZoneTag(const std::string& line) {
  return ReplacedEvery(ReplacedEvery(line, "#test4", "#@"), "#filter2start", "#@");
}

void RunZoneOptimizer() {
  std::string console;
  const int code = RunOptimizer(kFinalRun, false, console);
  if (RunningJobFailed()) return;
  // A tool window's thread still running is asked to end: it closes its
  // window and files itself.
  if (!EndThreadThroughItsWindow(helperThread, kHelperEndMs))
    LogLine("zone optimiser: the tool window's thread is still running");
  const std::vector<std::string> lines = OptimizedScriptLines(code, console);
  if (lines.empty()) return;
  WriteTextLines(ThisJob().workDir + kFinalRun.result, lines);
}

void RunZoneOptimizerForSizeTest() {
  std::string console;
  const int code = RunOptimizer(kSampleRun, true, console);
  if (RunningJobFailed()) return;
  std::vector<std::string> lines = OptimizedScriptLines(code, console);
  if (lines.empty()) return;
  const std::vector<std::string> comptest = ComptestFunctionLines();
  lines.insert(lines.end(), comptest.begin(), comptest.end());
  // Here a custom share of 100 is called too.
  lines.push_back(JobChoices().customCompCheck ? "Comptest(last," + JobChoices().compCheckPercent + ")"
                                               : "Comptest(last,5)");
  WriteTextLines(ThisJob().workDir + kSampleRun.result, lines);
}

}  // namespace tolvana
