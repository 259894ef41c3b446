#include "video/x264_runner.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/intake_track_items.h"
#include "job/services/date_values.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/system/system.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/size_window_check.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/x264_command_line.h"

namespace tolvana {

namespace {

// The labels of a pass in the job log.
struct PassLabels {
  const char* command;     // before the program and its options
  const char* statistics;  // before the collected statistics
};

void ShowStatus(const std::string& text) { gui::SetText(StatusBarMain, text); }

void BuildPass(const std::string& code, bool discardOutput) {
  BuildX264Pass(code, discardOutput ? std::string("NUL") : QuotedText(ThisJob().workDir + "movie.264"), "movie.avs");
}

// A single pass: build, write, log, pause, run, log the statistics.
void RunPass(const std::string& code, const std::string& batchFile, const PassLabels& labels, bool pauseBox) {
  BuildPass(code, false);
  WriteX264BatchLine(batchFile, ThisJob().x264Options);
  LogLine(labels.command + X264ProgramPath() + ThisJob().x264Options);
  if (pauseBox) PauseBeforeEncoding();
  if (JobChoices().prepareOnly) return;
  RunX264FromBatch(batchFile);
  LogLine(labels.statistics + ThisJob().x264StatsText);
}

std::int64_t SizeOrZero(const std::string& path) { return std::max<std::int64_t>(FileSize(path), 0); }

// After a rate-factor encode: a total outside the accepted window is encoded
// again at the bitrate, as the second pass of the rate-factor pass.
void CheckRateFactorSize() {
  const bool within = TotalWithinSizeWindow(SizeOrZero(ThisJob().workDir + "movie.264"));
  if (!JobChoices().autoAdjustCrf || within) return;
  RenameFile(ThisJob().workDir + "movie.264", ThisJob().workDir + "movie_crf.mp4");
  LogLine("Switching to 2 pass mode");
  ShowStatus("Switching to 2 pass mode");
  ThisJob().x264StatsText.clear();
  RunPass(ModeSecondPass, "x264cmdq_pass2.bat", {"CRF encoding X264:       ", "X264 Final CRF(managed) Stats: "},
          false);
}

void LogStatisticsWhenAny(const std::string& label) {
  if (ThisJob().x264StatsText.size() > 5) LogLine(label + ThisJob().x264StatsText);
}

// The third pass: the second pass's arguments with "pass 3" for "pass 2".
void RunThirdPass(std::string arguments) {
  ThisJob().x264StatsText.clear();
  ShowStatus("Do the third pass");
  RenameFile(ThisJob().workDir + "movie.264", ThisJob().workDir + "second_pass_movie.mp4");
  LogLine("Second pass file size:     " +
          std::to_string(static_cast<long long>(SizeOrZero(ThisJob().workDir + "second_pass_movie.mp4"))) + " bytes");
  // The rate control comes first in the line, so the first "pass 2" is the option.
  const std::size_t at = arguments.find("pass 2");
  if (at != std::string::npos) arguments.replace(at, 6, "pass 3");
  WriteX264BatchLine("x264cmdq_pass3.bat", arguments);
  LogLine("Command Line 3' Pass X264: " + X264ProgramPath() + " " + arguments);
  ThisJob().passStartTime = DateValueNow();
  ThisJob().textLine = arguments;
  RunX264();
  LogStatisticsWhenAny("X264 Final 3 Pass Encoding Stats: ");
}

void RunTwoPasses() {
  const bool quality = JobChoices().specifyQuality;
  const std::string firstCode = quality                      ? ModeSpinRateFactor
                                : JobChoices().hqFirstPass ? ModeFullFirstPass
                                                             : ModeFastFirstPass;
  if (FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::X264, firstCode)) return;
  // Only the rate-factor pass of "Specify Quality" writes the movie in its first pass.
  BuildPass(firstCode, firstCode != ModeSpinRateFactor);
  WriteX264BatchLine("x264cmdq_pass1.bat", ThisJob().x264Options);
  DeleteFile(ThisJob().workDir + ".stats");
  LogLine("Command Line 1' Pass X264: " + X264ProgramPath() + ThisJob().x264Options);

  BuildPass(ModeSecondPass, false);
  WriteX264BatchLine("x264cmdq_pass2.bat", ThisJob().x264Options);
  if (!quality) LogLine("Command Line 2' Pass X264: " + X264ProgramPath() + ThisJob().x264Options);

  PauseBeforeEncoding();
  if (JobChoices().prepareOnly) return;

  RunX264FromBatch("x264cmdq_pass1.bat");
  LogLine("Finished 1' Pass X264");
  if (quality) return;

  ShowStatus("Do the second pass");
  ThisJob().x264StatsText.clear();
  RunX264FromBatch("x264cmdq_pass2.bat");
  LogStatisticsWhenAny("X264 Final 2 Pass Encoding Stats: ");

  if (JobChoices().thirdPass) RunThirdPass(ThisJob().textLine);
}

// The code of a single-pass plan: "Specify Quality" takes the quality spin,
// and a constant-quality dialog result of unlimited size wins over both.
std::string SinglePassCode(const std::string& planCode, bool constantQualityApplies) {
  if (constantQualityApplies && !JobChoices().cqQuantizer.empty() && JobChoices().cqGoUnlimited == "1")
    return ModeUnlimitedQuality;
  if (JobChoices().specifyQuality) return ModeSpinRateFactor;
  return planCode;
}

}  // namespace

std::string X264ProgramPath() { return toolsDir + "encoder/x264.exe"; }

void BuildX264Pass(const std::string& code, const std::string& output, const std::string& scriptFile) {
  ThisJob().encodingModeCode = code;
  BuildX264CommandLine();
  ThisJob().x264Options += " --output " + output + " " + QuotedText(ThisJob().workDir + scriptFile);
}

void WriteX264BatchLine(const std::string& batchFile, const std::string& arguments) {
  std::FILE* file = CreateFileAnew(ThisJob().workDir + batchFile);
  if (!file) {
    LogLine("Cannot write " + ThisJob().workDir + batchFile);
    return;
  }
  WriteTextLine(file, QuotedText(X264ProgramPath()) + " " + arguments);
  std::fclose(file);
}

void PauseBeforeEncoding() {
  if (JobChoices().pauseBeforeEncoding) gui::MessageBox("Waiting...", "Click OK when ready", gui::MessageOk);
}

void RunX264FromBatch(const std::string& batchFile) {
  SleepMilliseconds(5);
  const std::vector<std::string> lines = ReadTextLines(ThisJob().workDir + batchFile);
  const std::string line = lines.empty() ? std::string() : lines.front();
  const std::size_t start = X264ProgramPath().size() + 2;
  ThisJob().textLine = start < line.size() ? TrimBlanksOf(line.substr(start)) : std::string();
  ThisJob().passStartTime = DateValueNow();
  RunX264();
}

bool IsX264ErrorLine(const std::string& line) { return line.find(" [error]: ") != std::string::npos; }

void RunX264() {
  ThisJob().x264StatsText.clear();
  ThisJob().x264FailureText.clear();
  const bool showConsole = JobChoices().showEncStats;
  const int flags = programIdle | (showConsole ? 0 : programReadOutput);
  const int program = StartProgram(X264ProgramPath(), ThisJob().textLine, ThisJob().workDir, flags);
  if (program == 0) {
    LogLine("Cannot start " + X264ProgramPath());
    ThisJob().x264FailureText = "cannot start " + X264ProgramPath();
    return;
  }
  SetProcessIdlePriority("x264.exe");
  MinimiseNextWindowIfTitleMatches("x264.exe");
  std::string firstError;
  if (!showConsole) {
    std::string line;
    while (ReadProgramLine(program, line)) {
      if (line.find("x264 [") != std::string::npos) ThisJob().x264StatsText += "\n" + line;
      if (firstError.empty() && IsX264ErrorLine(line)) firstError = line;
    }
  }
  WaitProgram(program);
  const int exitCode = ProgramExitCode(program);
  CloseProgram(program);
  if (exitCode != 0)
    ThisJob().x264FailureText =
        !firstError.empty() ? firstError : "x264 ended with exit code " + std::to_string(exitCode);
}

void RunX264Passes() {
  ThisJob().x264StatsText.clear();
  // A plan that runs nothing must not tell an earlier run's failure.
  ThisJob().x264FailureText.clear();
  const std::string container = JobChoices().container;
  if (container == "MP4" || container == "M2TS" || container == "MKV") ThisJob().encodedVideoFile = "movie.264";
  LogLine("Starting  X264");

  ReadX264ProfileTag("EncodingMode");
  const std::string mode = ThisJob().profileTagValue;
  if (mode == ProfileModeOnePass) {
    const std::string code = SinglePassCode(ModeOnePass, false);
    if (FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::X264, code)) return;
    RunPass(code, "x264cmdq_ABR.bat", {"ABR encoding X264:       ", "X264 Final ABR Encoding Stats: "}, true);
  } else if (mode == ProfileModeConstantQuantizer) {
    RunPass(SinglePassCode(ModeProfileQuantizer, true), "x264cmdq_QP.bat",
            {"QP encoding X264:       ", "X264 Final QP Encoding Stats: "}, true);
  } else if (mode == ProfileModeConstantRateFactor) {
    RunPass(SinglePassCode(ModePredictedRateFactor, true), "x264cmdq_CRF.bat",
            {"CRF encoding X264:       ", "X264 Final CRF Encoding Stats: "}, true);
    if (!JobChoices().prepareOnly) CheckRateFactorSize();
  } else if (mode == ProfileModeTwoPass || mode == ProfileModeTwoPassOther) {
    RunTwoPasses();
  }
}

}  // namespace tolvana
