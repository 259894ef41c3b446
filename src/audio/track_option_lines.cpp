#include "audio/track_option_lines.h"

#include "app/state/gadgets.h"
#include "audio/audio_script_lines.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// Frame-rate conversions of track 1, as TimeStretch tempo percentages.
struct TempoPreset {
  const char* text;
  const char* arguments;
};
const TempoPreset tempoPresets[] = {
    {"23.976 to 25", "tempo = (100.0*25.0*1001.0)/24000.0"},
    {"25 to 23.976", "tempo = (100.0*24000.0/1001.0)/25.0"},
    {"29.97 to 23.976", "tempo = (100.0*24000.0/1001.0)/(30000.0/1001.0)"},
    {"29.97 to 25", "tempo = (100.0*25.0)/(30000.0/1001.0)"},
    {"24 to 23.976", "tempo = (100.0*24000.0/1001.0)/24.0"},
};

// `function` called with `arguments` on the last clip, or on `clip` and
// assigned to it.
std::string ClipCall(const std::string& clip, const std::string& function, const std::string& arguments) {
  if (clip.empty()) return function + "(" + arguments + ")";
  return clip + "=" + function + "(" + clip + (arguments.empty() ? "" : "," + arguments) + ")";
}

// A typed option goes into a script only as one line; otherwise the job log
// says that the option `what` ("tempo", "pitch", ...) is not used.
bool TypedTextFits(const std::string& text, const char* what) {
  if (IsOneScriptLine(text)) return true;
  LogLine(std::string("Audio ") + what + " not used: it holds a line break or control character");
  return false;
}

// The TimeStretch arguments of a tempo.
std::string TempoArguments(int track, const std::string& tempo) {
  if (track == 1)
    for (const TempoPreset& preset : tempoPresets)
      if (tempo == preset.text) return preset.arguments;
  return "tempo=" + tempo;
}

}  // namespace

std::vector<std::string> TrackOptionLines(const AudioTrackNames& names, const std::string& clip,
                                          const std::vector<std::string>& trimLines) {
  const AudioTrackChoice& options = JobChoices().audioTracks[names.track - 1];
  std::vector<std::string> lines;
  if (options.normalizeAudio == "1" && (names.track == 2 || !JobChoices().useFfmpegSource))
    lines.push_back(ClipCall(clip, "Normalize", ""));
  lines.insert(lines.end(), trimLines.begin(), trimLines.end());
  if (options.audioFrequency != "AUTO" && TypedTextFits(options.audioFrequency, "frequency"))
    lines.push_back(ClipCall(clip, "SSRC", options.audioFrequency));
  if (options.audioTempo == "NONE") {
    if (names.track == 1) lines.push_back("");
  } else if (TypedTextFits(options.audioTempo, "tempo")) {
    lines.push_back(ClipCall(clip, "TimeStretch", TempoArguments(names.track, options.audioTempo)));
  }
  if (options.audioPitch != "NONE" && TypedTextFits(options.audioPitch, "pitch"))
    lines.push_back(ClipCall(clip, "TimeStretch", "pitch=" + options.audioPitch));
  if (!options.extraAudioLine.empty() && TypedTextFits(options.extraAudioLine, "custom line"))
    lines.push_back(options.extraAudioLine);
  return lines;
}

}  // namespace tolvana
