#include "audio/processing_chain.h"

#include <cmath>

#include "app/state/gadgets.h"
#include "audio/audio_globals.h"
#include "audio/audio_script_lines.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/number_texts.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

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

}  // namespace

bool TypedTextFits(const std::string& text, const char* what) {
  if (IsOneScriptLine(text)) return true;
  LogLine(std::string("Audio ") + what + " not used: it holds a line break or control character");
  return false;
}

void WriteAddVideoFunction() {
  WriteScriptLine("function addvideo(clip c) {");
  WriteScriptLine("blankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)");
  WriteScriptLine("Return audiodub(last,c)");
  WriteScriptLine("}");
}

std::string TrimLine(const std::string& endFrame, float fps) {
  if (endFrame.empty() || !(fps > 0.0f)) return "";
  const float frame = ReadDecimalNumber(endFrame);
  const float hundredths = static_cast<float>(frame * 100.0 / fps);
  return "Trim(0," + WholeNumberText(hundredths) + ")";
}

void WriteTrimLines() {
  if (trimEndFrame.empty()) return;
  const std::string trim = TrimLine(trimEndFrame, previewFps);
  if (trim.empty()) {
    // The end frame without its frame rate cannot be turned into time: the
    // whole sound is kept rather than a wrong length.
    LogLine("Audio not trimmed: no frame rate for the end frame " + trimEndFrame);
    return;
  }
  WriteScriptLine("addvideo()");
  WriteScriptLine(trim);
}

std::string TempoArguments(int track, const std::string& tempo) {
  if (track == 1)
    for (const TempoPreset& preset : tempoPresets)
      if (tempo == preset.text) return preset.arguments;
  return "tempo=" + tempo;
}

std::string TempoLine(int track, const std::string& tempo, bool& hasLine) {
  hasLine = true;
  if (tempo == "NONE") {
    hasLine = track == 1;
    return "";
  }
  return "TimeStretch(" + TempoArguments(track, tempo) + ")";
}

void WriteProcessingChain(const AudioTrackNames& names) {
  WriteAddVideoFunction();
  // Track 1 read through FFmpegSource is not normalised.
  const bool normalize = *names.normalize == "1" && (names.track == 2 || gui::GetState(GadgetUseFfmpegSource) != 1);
  if (normalize) WriteScriptLine("Normalize()");
  WriteTrimLines();
  if (*names.frequency != "AUTO" && TypedTextFits(*names.frequency, "frequency"))
    WriteScriptLine("SSRC(" + *names.frequency + ")");
  bool hasTempo = false;
  const std::string tempo = TempoLine(names.track, *names.tempo, hasTempo);
  if (hasTempo && TypedTextFits(*names.tempo, "tempo")) WriteScriptLine(tempo);
  if (*names.pitch != "NONE" && TypedTextFits(*names.pitch, "pitch"))
    WriteScriptLine("TimeStretch(pitch=" + *names.pitch + ")");
  if (!names.extraLine->empty() && TypedTextFits(*names.extraLine, "custom line")) WriteScriptLine(*names.extraLine);
}

}  // namespace tolvana
