#include "job/mpeg/import_external_audio.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_globals.h"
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
  if (!externalAudio1.empty()) {
    audioInput1 = FileOfPath(externalAudio1);
    copied1 = CopyIntoWorkFolder(externalAudio1, audioInput1);
  }
  if (!externalAudio2.empty()) {
    audioInput2 = FileOfPath(externalAudio2);
    // Two files of one name from two folders keep their own copies (the
    // name keeps its end, and so the delay it carries).
    if (!externalAudio1.empty() && audioInput2 == audioInput1 && externalAudio2 != externalAudio1)
      audioInput2 = "2 " + audioInput2;
    copied2 = CopyIntoWorkFolder(externalAudio2, audioInput2);
  }
  if (copied1 && JobChoices().audioTracks[0].track != TrackNoneItem) ConvertFirstAudioTrack();
  if (copied2 && JobChoices().audioTracks[1].track != TrackNoneItem) ConvertSecondAudioTrack();
}

}  // namespace tolvana
