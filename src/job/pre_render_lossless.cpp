/*
 * Converts the source with ffmpeg through a hidden batch file and judges the result by both exit
 * code and file size. PreRenderLossless calls Render once or twice; Render builds its command with
 * PreRenderBatchLine. The source type and filter in the job record change after a good render, so
 * a failed one leaves both as they were.
 */
#include "job/pre_render_lossless.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/source_classification.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

// A lossless.avi smaller than this holds no movie.
constexpr std::int64_t kLeastLosslessBytes = 500000;

constexpr const char* kBatch = "prerender.bat";

// Writes and runs prerender.bat; the exit code of its ffmpeg (-1 when it
// could not be run).
int Render(bool sixChannels) {
  const std::string line =
      PreRenderBatchLine(beSweetDir + "ffmpeg.exe", ThisJob().source.sourcePath, ThisJob().source.fpsText,
                         ThisJob().workDir + "lossless.avi", sixChannels);
  if (!WriteTextLines(ThisJob().workDir + kBatch, {line})) return -1;
  WriteHiddenBatchLauncher(kBatch);
  const int run =
      StartProgram(ThisJob().workDir + HiddenLauncherName(kBatch), "", ThisJob().workDir, programWait | programHide);
  // A start that gives 0 has no program to ask for an exit code or to close.
  if (run == 0) return -1;
  const int code = ProgramExitCode(run);
  CloseProgram(run);
  return code;
}

}  // namespace

// "-y" matters for the second try: ffmpeg overwrites the first file instead of asking in a hidden
// window.
std::string PreRenderBatchLine(const std::string& ffmpeg, const std::string& source, const std::string& fps,
                               const std::string& output, bool sixChannels) {
  // The program path is quoted, so that a blank in the tools folder keeps it whole.
  return "\"" + ffmpeg + "\" -i \"" + source + "\" -acodec pcm_s32le" + (sixChannels ? " -ac 6" : "") +
         " -vcodec huffyuv -y -r " + fps + " \"" + output + "\"";
}

void PreRenderLossless() {
  // The batch line always carries "-r"; with an empty rate ffmpeg would take the output path as
  // its value.
  if (ThisJob().source.fpsText.empty()) ThisJob().source.fpsText = "25.000";
  const std::string lossless = ThisJob().workDir + "lossless.avi";
  int code = Render(false);
  // Size alone decides on the second try, and its code replaces the first. A first run that ends
  // with code 1 but leaves 600000 bytes is not repeated; it fails the job below.
  if (FileSize(lossless) < kLeastLosslessBytes) code = Render(true);
  if (RunningJobFailed()) return;
  if (code != 0 || FileSize(lossless) < kLeastLosslessBytes) {
    LogAndFailRunningJob("PreProcess to Lossless: ffmpeg " +
                         (code < 0 ? std::string("could not be run") : "ended with exit code " + std::to_string(code)) +
                         " and " + lossless + " holds " +
                         std::to_string(std::max<std::int64_t>(FileSize(lossless), 0)) + " bytes");
    return;
  }
  ThisJob().source.sourceType = SourceContainer;
  ThisJob().source.sourceFilter = JobChoices().useFfmpegSource ? FilterFfVideoSourceLossless : FilterDirectShowLossless;
}

}  // namespace tolvana
