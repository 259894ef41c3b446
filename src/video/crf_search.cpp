#include "video/crf_search.h"

#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/size_rounding.h"
#include "job/intake/intake_track_items.h"
#include "job/services/end_program.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "platform/process/process.h"
#include "video/autoresize.h"
#include "video/encoding_mode_codes.h"
#include "video/video_globals.h"
#include "video/x264_runner.h"

namespace tolvana {

namespace {

constexpr const char* searchBatch = "x264cmdq_ABR_autoresize.bat";
constexpr float highestKeptFactor = 26.0f;

// Runs the batch file itself with x264's error output going into crf.log.
void RunSearchSample() {
  // What an earlier search left must not pass for this sample's figures.
  DeleteFile(ThisJob().workDir + "crf.log");
  DeleteFile(ThisJob().workDir + "resmovie.mp4");
  MinimiseNextWindowIfTitleMatches("cmd.exe");
  const int program = StartProgram(ThisJob().workDir + searchBatch, " 2>" + QuotedText(ThisJob().workDir + "crf.log"),
                                   ThisJob().workDir, 0);
  if (program == 0) {
    LogLine("Cannot start " + ThisJob().workDir + searchBatch);
    return;
  }
  SetProcessIdlePriority("x264.exe");
  WaitProgram(program);
  CloseProgram(program);
}

// Copies the lines that tell the encode's figures into the job log and takes
// the rate factor.
void ReadCrfLog() {
  LogLine("CRF Iterate LOG");
  for (const std::string& line : ReadTextLines(ThisJob().workDir + "crf.log")) {
    if (line.find("info") != std::string::npos || line.find("kb/s") != std::string::npos) LogLine(line);
    const std::string factor = RateFactorOfLine(line);
    if (!factor.empty()) ThisJob().ratefactorFromLog = factor;
    if (ThisJob().x264FailureText.empty() && IsX264ErrorLine(line)) ThisJob().x264FailureText = line;
  }
  LogLine("End of first Sample LOG");
}

}  // namespace

std::string RateFactorOfLine(const std::string& line) {
  if (line.find("final ratefactor") == std::string::npos || line.size() < 31) return "";
  return TrimBlanksOf(line.substr(30, 8));
}

std::string NarrowedTestWidth(const std::string& width, float factor) {
  if (!(factor > highestKeptFactor)) return "";
  const int narrowed = 16 * TruncateToInt(ReadDecimalNumber(width) / factor * 19.0f / 16.0f);
  if (narrowed < 16) return "";
  return FormatWholeNumber(narrowed);
}

void FindCrfBySample() {
  gui::SetText(StatusBarMain, "Doing some iterating calculus...");
  BuildX264Pass(ModeFreeRateOnePass, QuotedText(ThisJob().workDir + "resmovie.mp4"), "resmovie.avs");
  LogLine("Testing ABR of:          " + ThisJob().videoBitrate);
  WriteX264BatchLine(searchBatch, ThisJob().x264Options);
  LogLine("CRF encoding X264:       " + X264ProgramPath() + ThisJob().x264Options);
  PauseBeforeEncoding();
  RunSearchSample();
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "resmovie.mp4");

  // Every search reads its own sample: a factor of an earlier one does not count.
  ThisJob().ratefactorFromLog.clear();
  ThisJob().x264FailureText.clear();
  ReadCrfLog();
  // A sample that failed has no factor to tell; AutoResize reports the failed sample.
  if (!AutoResizeSampleFault("resmovie.mp4", ThisJob().encodedSizeBytes, AutoResizeSampleFrames()).empty()) return;
  if (ThisJob().ratefactorFromLog.empty()) {
    const std::string text = "No CRF FOUND - Skipping !!! Please download a newer build of x264";
    LogLine(text);
    gui::MessageBox("Attention", text, gui::MessageOk | gui::IconWarning);
    EndProgram(1);
  }
  ThisJob().qualityQuantizer = ThisJob().ratefactorFromLog;

  // Too high a factor for the budget: test a narrower picture. The narrowing
  // stops before the width would fall below 16, which bounds the repetitions.
  const std::string width = JobChoices().outputWidth;
  if (width == "Automatic" || width == "AutoCrop Only") {
    const std::string narrowed =
        NarrowedTestWidth(ThisJob().source.sourceWidthText, ReadDecimalNumber(ThisJob().qualityQuantizer));
    if (!narrowed.empty()) {
      ThisJob().source.sourceWidthText = narrowed;
      RunAutoResize();
    }
  }
  ChangeJobChoice(GadgetCrfTestValue, &JobSettings::crfTestValue, ThisJob().qualityQuantizer);
  ThisJob().predictedCrf = ThisJob().qualityQuantizer;
}

}  // namespace tolvana
