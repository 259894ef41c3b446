/*
 * Gathers frame statistics with a throwaway x264 run and has QMtrim.exe turn them into the trim
 * line t.txt. RunQmtrimPass makes statfile.txt and calls RunQmtrimTool with the default
 * thresholds; RunQmtrimThresholdPass reuses that statfile.txt with thresholds picked for the
 * resized width, so it must come second. Both passes delete the old t.txt first, and failures are
 * reported through the job record, which is checked between steps.
 */
#include "job/qmtrim_pass.h"

#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/qmtrim_script_lines.h"
#include "avisynth/write_avisynth_script.h"
#include "job/services/date_values.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/video_globals.h"
#include "video/x264_runner.h"

namespace tolvana {

namespace {

constexpr const char* kDefaultThresholds = "1,2,3,3,2,2,1";

// A t.txt shorter than this holds no trim line.
constexpr std::int64_t kLeastTrimBytes = 10;

struct ThresholdRow {
  float leastPercent;  // of the chosen width; the first row that it reaches applies
  const char* thresholds;
};

// Rows must stay in falling order, since the first match wins; the last one, with its huge
// negative limit, catches every width below 40.
const ThresholdRow kThresholdRows[] = {
    {90, "5,4,3,2,1,1,1"}, {80, "4,5,4,3,2,1,1"}, {70, "3,4,5,4,3,2,1"},     {60, "2,3,4,5,4,3,2"},
    {50, "1,2,3,4,5,4,3"}, {40, "1,2,3,4,5,4,4"}, {-1e30f, "1,2,3,4,5,5,4"},
};

// The search starts again from the front after each cut, so a match formed by the joined ends goes
// too: "CCxx" without "Cx" is empty. An empty part would loop forever.
std::string WithoutEvery(std::string text, const std::string& part) {
  for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

std::string TrimmedBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct QmtrimRun {
  bool ended = false;  // it ran and ended with exit code 0
  std::string text;    // its console lines joined without separators
};

// Runs QMtrim.exe hidden in the work folder. Its console carries its errors
// too, so only a run that ended well gives a trim line.
QmtrimRun RunQmtrimOnce(const std::vector<std::string>& arguments) {
  QmtrimRun result;
  const int run = StartProgramWithArguments(toolsDir + "encoder/QMtrim.exe", arguments, ThisJob().workDir,
                                            programReadOutput | programHide);
  if (run == 0) return result;
  // The output is read to its end before the wait, so the program cannot stall on a full pipe.
  std::string line;
  while (ReadProgramLine(run, line)) result.text += line;
  WaitProgram(run);
  result.ended = ProgramExitCode(run) == 0;
  CloseProgram(run);
  return result;
}

bool LevelScriptSetsTheSize() {
  for (const std::string& line : ReadTextLines(LevelScriptPath()))
    if (line.find("xxx") != std::string::npos) return true;
  return false;
}

}  // namespace

// With autoLevels, 85 percent misses the 90 row and takes the 80 row, "4,5,4,3,2,1,1".
std::string QmtrimThresholds(bool autoLevels, float resizePercent) {
  if (!autoLevels) return kDefaultThresholds;
  for (const ThresholdRow& row : kThresholdRows)
    if (resizePercent >= row.leastPercent) return row.thresholds;
  return kDefaultThresholds;
}

// The second trim is needed because removing "=" can bare a new blank: "Cx = 1,2" becomes "= 1,2",
// then " 1,2", then "1,2".
std::string CleanQmtrimText(const std::string& text) {
  return TrimmedBlanks(WithoutEvery(TrimmedBlanks(WithoutEvery(text, "Cx")), "="));
}

void RunQmtrimTool(const std::string& thresholds) {
  const std::vector<std::vector<std::string>> tries = {
      {"-i", "statfile.txt", "-u", JobChoices().qmtrimUnsaw, "-c", JobChoices().qmtrimCValue, thresholds, "-o|"},
      {"-i", "statfile.txt", thresholds, "-o|"}};
  const std::string trimFile = ThisJob().workDir + "t.txt";
  QmtrimRun run;
  for (const std::vector<std::string>& arguments : tries) {
    run = RunQmtrimOnce(arguments);
    if (RunningJobFailed()) return;
    // Any earlier t.txt goes before the result is judged, so a failed try cannot leave an old trim
    // line behind.
    DeleteFile(trimFile);
    if (!run.ended) continue;
    WriteTextLines(trimFile, {CleanQmtrimText(run.text)});
    if (FileSize(trimFile) >= kLeastTrimBytes) return;
    DeleteFile(trimFile);
  }
  // The quoted text is that of the last try, because each try overwrites run.
  LogAndFailRunningJob("QMtrim pass: QMtrim.exe made no trim line from statfile.txt" +
                       (run.text.empty() ? std::string() : " (\"" + run.text + "\")"));
}

void RunQmtrimPass() {
  LogLine("Running QMtrim pass:     UnSaw=" + JobChoices().qmtrimUnsaw +
          ", Threshold=" + JobChoices().qmtrimMotionLevels + ", Script LVL=" + JobChoices().qmtrimScript);
  gui::SetText(StatusBarMain, "Running QMtrim... please wait... is a full 1 pass encoding");
  ThisJob().qmtrimFlag = "n";
  const std::string statfile = ThisJob().workDir + "statfile.txt";
  // A statfile.txt left from before would pass the size check below even if x264 wrote nothing.
  DeleteFile(statfile);
  DeleteFile(ThisJob().workDir + "t.txt");
  WriteAviSynthScript("QMtrim.avs");
  if (RunningJobFailed()) return;
  ThisJob().textLine =
      " --bitrate 500 --threads auto --thread-input --subme 1 --no-chroma-me --partitions none --me dia "
      "--sar 1:1 --progress --no-psnr --output \"" +
      ThisJob().workDir + "QMtrim.mp4\" \"" + ThisJob().workDir + "QMtrim.avs\"";
  ThisJob().passStartTime = DateValueNow();
  RunX264();
  // The analysis encode is thrown away: left in the work folder, the muxer
  // would take it for one of the movie's tracks.
  DeleteFile(ThisJob().workDir + "QMtrim.mp4");
  if (RunningJobFailed()) return;
  if (FileSize(statfile) <= 0) {
    LogAndFailRunningJob("QMtrim pass: x264 made no statfile.txt from QMtrim.avs" +
                         (ThisJob().x264FailureText.empty() ? std::string() : " (" + ThisJob().x264FailureText + ")"));
    return;
  }
  // AutoResize has not run yet, so there is no chosen width to pick thresholds by.
  RunQmtrimTool(kDefaultThresholds);
  if (RunningJobFailed()) return;
  if (LevelScriptSetsTheSize()) ThisJob().qmtrimFlag = "y";
  LogLine("Finish QMtrim pass");
}

void RunQmtrimThresholdPass() {
  DeleteFile(ThisJob().workDir + "t.txt");
  // All three choices must hold; a fixed width, no resizer or a set motion level leads to the
  // default list.
  const bool autoLevels = JobChoices().outputWidth == "Automatic" && JobChoices().resizer != "NONE" &&
                          JobChoices().qmtrimMotionLevels == "AUTO";
  const std::string thresholds = QmtrimThresholds(autoLevels, ThisJob().resizePercent);
  if (autoLevels) LogLine("QMTrim Threshold:   " + thresholds);
  RunQmtrimTool(thresholds);
}

}  // namespace tolvana
