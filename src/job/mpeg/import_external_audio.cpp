#include "job/mpeg/import_external_audio.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_track_pipeline.h"
#include "job/intake/intake_track_items.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// Copies `file` into the work folder under `name`; true when it is there.
bool CopyIntoWorkFolder(const std::string& file, const std::string& name) {
  if (CopyFile(file, ThisJob().workDir + name)) return true;
  LogAndFailRunningJob("Cannot copy the audio file " + file + " into the work folder " + ThisJob().workDir);
  return false;
}

}  // namespace

void ImportExternalAudio() {
  gui::SetText(StatusBarMain, "Fixing audio delay...");
  bool copied1 = true, copied2 = true;
  if (!JobChoices().externalAudio1.empty()) {
    ThisJob().audioInput1 = FileOfPath(JobChoices().externalAudio1);
    copied1 = CopyIntoWorkFolder(JobChoices().externalAudio1, ThisJob().audioInput1);
  }
  if (!JobChoices().externalAudio2.empty()) {
    ThisJob().audioInput2 = FileOfPath(JobChoices().externalAudio2);
    // Two files of one name from two folders keep their own copies (the
    // name keeps its end, and so the delay it carries).
    if (!JobChoices().externalAudio1.empty() && ThisJob().audioInput2 == ThisJob().audioInput1 &&
        JobChoices().externalAudio2 != JobChoices().externalAudio1)
      ThisJob().audioInput2 = "2 " + ThisJob().audioInput2;
    copied2 = CopyIntoWorkFolder(JobChoices().externalAudio2, ThisJob().audioInput2);
  }
  if (copied1 && JobChoices().audioTracks[0].track != TrackNoneItem) ConvertFirstAudioTrack();
  if (copied2 && JobChoices().audioTracks[1].track != TrackNoneItem) ConvertSecondAudioTrack();
}

}  // namespace tolvana
