#include "avisynth/video_script_audio.h"

#include <algorithm>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_track_table.h"
#include "audio/track_option_lines.h"
#include "audio/track_source_selection.h"
#include "avisynth/video_script_file.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// The converted audio files the script reads, by extension as written in lower case.
const char* const kAudioExtensions[] = {"ac3", "mpa", "mp2", "dts", "wav", "lpcm", "pcm", "flac", "mp3", "ogg"};

bool IsAudioFileName(const std::string& name) {
  const std::string extension = ExtensionOfPath(name);
  return std::any_of(std::begin(kAudioExtensions), std::end(kAudioExtensions),
                     [&extension](const char* e) { return extension == e; });
}

std::string DirectShowLine(const std::string& path) { return "audio=DirectShowSource(\"" + path + "\")"; }

// The source line of one audio file of the work folder and the delay its name carries.
void WriteAudioFileLines(const std::string& name, bool directShowAudio) {
  const std::string path = ThisJob().workDir + name;
  WriteVideoScriptLine(directShowAudio ? DirectShowLine(path)
                                       : "audio=" + SourceLineForExtension(ExtensionOfPath(name), path,
                                                                           "DirectShowSource(\"" + path + "\")"));
  ThisJob().audioDelayMs1 = DelayFromFileName(name);
  if (name.find("ms.") == std::string::npos || JobChoices().delayHandling != 1) return;
  LogLine("Applying DelayAudio of " + std::to_string(ThisJob().audioDelayMs1) + " to audio file: " + name);
  WriteVideoScriptLine("audio=DelayAudio(audio," + DecimalText(ThisJob().audioDelayMs1 / 1000.0, 4) + ")");
}

// Without a converted file the sound is read from the source, or from its lossless pre-render.
std::string SourceAudioLine() {
  const bool ffmpegSource = JobChoices().useFfmpegSource;
  const bool lossless = JobChoices().preProcessLossless;
  if (lossless && !ffmpegSource) return DirectShowLine(ThisJob().workDir + "lossless.avi");
  return DirectShowLine(ThisJob().source.sourcePath);
}

}  // namespace

void WriteAudioScriptLines() {
  const bool directShowAudio = JobChoices().directShowAudioOnly;
  bool taken = false;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, "*.*")) {
    if (entry.isDirectory || !IsAudioFileName(entry.name)) continue;
    if (!IsSafePathText(entry.name)) {
      LogLine("Audio file not used: its name holds a double quote or control character: " + entry.name);
      continue;
    }
    taken = true;
    WriteAudioFileLines(entry.name, directShowAudio);
  }
  if (!taken) WriteVideoScriptLine(SourceAudioLine());

  WriteVideoScriptLines(TrackOptionLines(AudioTrack(1), "audio", {}));
}

}  // namespace tolvana
