// Which tracks the repair and decoding tools take, by their file kind.
#include "app/state/path_text.h"
#include "audio/audio_script_lines.h"
#include "audio/delaycut_stage.h"
#include "audio/track_stage_calls.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

bool IsEac3toExtension(const std::string& extension) {
  for (const char* e : {"dts", "ac3", "pcm", "thd"})
    if (LowerCaseText(extension) == e) return true;
  return false;
}

}  // namespace

bool TrackNeedsDelayCut(const AudioTrackNames& names) {
  return IsDelayCutExtension(ExtensionOfPath(ThisJob().*names.input)) ||
         IsDelayCutExtension(ExtensionOfPath(JobChoices().audioTracks[names.track - 1].track));
}

bool TrackNeedsEac3to(const AudioTrackNames& names) {
  return IsEac3toExtension(ExtensionOfPath(ThisJob().*names.input));
}

}  // namespace tolvana
