#include "audio/processing_chain.h"

#include <cmath>

#include "app/state/gadgets.h"
#include "audio/audio_script_lines.h"
#include "audio/track_option_lines.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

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

std::vector<std::string> TrimLines() {
  if (JobChoices().trimEndFrame.empty()) return {};
  const std::string trim = TrimLine(JobChoices().trimEndFrame, JobChoices().previewFps);
  if (trim.empty()) {
    // The end frame without its frame rate cannot be turned into time: the
    // whole sound is kept rather than a wrong length.
    LogLine("Audio not trimmed: no frame rate for the end frame " + JobChoices().trimEndFrame);
    return {};
  }
  return {"addvideo()", trim};
}

void WriteTrimLines() {
  for (const std::string& line : TrimLines()) WriteScriptLine(line);
}

void WriteProcessingChain(const AudioTrackNames& names) {
  WriteAddVideoFunction();
  for (const std::string& line : TrackOptionLines(names, "", TrimLines())) WriteScriptLine(line);
}

}  // namespace tolvana
