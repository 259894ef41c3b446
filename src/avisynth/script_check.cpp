#include "avisynth/script_check.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_bridge.h"
#include "job/services/end_program.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// The end of a check, on the status bar and in the job log.
void TellChecked(const std::string& what) {
  gui::SetText(StatusBarMain, "Checked script..." + what);
  LogLine("Checked script..." + what);
}

constexpr const char* QuitQuestion =
    "AviSynth Script Error!!! Please report back. Quit? (otherwise the encoding will proceed with FFmpeg support)";

// The user gave up the job: the window closes and the program ends, the job
// told as failed.
[[noreturn]] void QuitAfterScriptError(const std::string& scriptFileName) {
  FailRunningJob("the script " + scriptFileName + " did not open, and the user chose to quit");
  LogLine(RunningJobFailureText());
  gui::CloseWindow(WindowMain);
  AvsShutdown();
  EndProgram(1);
}

void SwitchToFfmpegEncoding() {
  const std::string encoding = FfmpegEncodingForFailedScript(JobChoices().encoder);
  if (encoding.empty()) return;
  ChangeJobChoice(GadgetFfmpegEncoding, &JobSettings::ffmpegEncoding, encoding);
  ChangeAudioTrackChoice(1, &AudioTrackChoice::bitrate, "112");
  LogLine("The video is encoded by ffmpeg as \"" + encoding + "\": the script did not open");
}

}  // namespace

std::string FfmpegEncodingForFailedScript(const std::string& codec) {
  static const std::pair<const char*, const char*> encodings[] = {
      {"DivX", "xvid"}, {"XviD", "xvid"}, {"X264", "h264 Fast"}, {"WMV", "wmv8"}};
  for (const auto& [name, encoding] : encodings)
    if (codec == name) return encoding;
  return "";
}

void CheckAviSynthScript(const std::string& scriptFileName) {
  gui::SetText(StatusBarMain, "Checking script..." + scriptFileName);
  LogLine("Checking script..." + scriptFileName);
  if (LoadAviSynthBridge(appDir) != 0) {
    TellChecked(scriptFileName);
    return;
  }
  JobRecord& job = ThisJob();
  const std::string fullPath = job.workDir + scriptFileName;
  job.avsEnvironment = 0;
  job.avsClip = 0;
  job.avsEnvironment = AvsCreateEnvironment();
  if (ReportAviSynthError() == 1) {
    gui::MessageBox("Error", "Error Creating Environment!!!", gui::MessageOk | gui::IconError);
    AvsShutdown();
    TellChecked(fullPath);
    return;
  }
  // The name goes between double quotes: one that holds a double quote
  // cannot be opened this way (the script writers refuse such names).
  job.avsImportText = "Import(\"" + fullPath + "\")";
  AvsVideoInformation record;
  job.avsClip = AvsOpenScript(job.avsEnvironment, job.avsImportText, &record);
  if (ReportAviSynthError() == 1) {
    const int answer =
        gui::MessageBox("ERROR", QuitQuestion, gui::MessageYesNo | gui::IconError | gui::MessageDefaultSecond);
    if (answer == gui::ResultYes) QuitAfterScriptError(scriptFileName);
    SwitchToFfmpegEncoding();
  }
  // The check keeps nothing open, also beside a preview that keeps the bridge.
  AvsDestroyEnvironment(job.avsEnvironment);
  AvsShutdown();
  job.avsEnvironment = 0;
  job.avsClip = 0;
  TellChecked(fullPath);
}

}  // namespace tolvana
