#include "audio/delaycut_stage.h"

#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/tool_run.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

bool IsDelayCutExtension(const std::string& extension) {
  for (const char* e : {"ac3", "dts", "mp2", "mpa", "mp3", "wav", "lpcm", "pcm"})
    if (extension == e) return true;
  return false;
}

bool RunDelayCutOn(const std::string& logName, const std::string& inputPath, const std::string& fixedPath) {
  const std::string delayCut = toolsDir + "dgindex/Delaycut.exe";
  if (!FileExists(delayCut)) {
    LogLine("DelayCut is not available (" + delayCut + "): audio file " + logName + " is used as it is");
    return false;
  }
  LogLine("Applying DelayCut to audio file: " + logName);
  RunAndWait(delayCut, " -auto -out \"" + fixedPath + "\" \"" + inputPath + "\"", "", programHide | programWait);
  if (FileSize(fixedPath) <= 0) {
    LogLine("DelayCut left no corrected file of " + logName + ": it is used as it is");
    return false;
  }
  return true;
}

void RunDelayCut(const AudioTrackNames& names) {
  std::string& input = ThisJob().*names.input;
  const std::string extension = ExtensionOfPath(input);
  if (IsDelayCutExtension(extension)) {
    const std::string fixed = input + "_fixed_." + extension;
    // The uncorrected file goes only once its correction is there.
    if (RunDelayCutOn(input, ThisJob().workDir + input, ThisJob().workDir + fixed)) {
      DeleteFile(ThisJob().workDir + input);
      input = fixed;
    }
  }
  // A file the user chose as the track (a whole path) is corrected into the
  // work folder and left as it is.
  const std::string chosen = JobChoices().audioTracks[names.track - 1].track;
  const std::string chosenExtension = ExtensionOfPath(chosen);
  if (IsDelayCutExtension(chosenExtension) && !FolderOfPath(chosen).empty()) {
    const std::string fixed = FileOfPath(chosen) + "_fixed_." + chosenExtension;
    if (RunDelayCutOn(chosen, chosen, ThisJob().workDir + fixed)) input = fixed;
  }
}

}  // namespace tolvana
