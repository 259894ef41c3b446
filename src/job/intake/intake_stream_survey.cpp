#include "job/intake/intake_stream_survey.h"

#include <string_view>

#include "job/intake/intake_track_items.h"

namespace tolvana {

namespace {

bool Has(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// The single character two places after the first lower-case "m", read as a
// whole number (a character that is no digit reads as 0).
int StreamDigit(std::string_view line) {
  const size_t m = line.find('m');
  if (m == std::string_view::npos || m + 2 >= line.size()) return 0;
  const char c = line[m + 2];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Stores an audio item at `slot`, or at the next free slot after it when it
// is taken; nothing is stored beyond the table.
void StoreAudioItem(StreamSurvey& survey, int slot, std::string_view line) {
  while (slot < AudioStreamSlots && !survey.audioSlots[slot].empty()) ++slot;
  if (slot >= AudioStreamSlots) return;
  survey.audioSlots[slot] = SurveyAudioItem(line);
  survey.lastSlot = slot;
}

}  // namespace

std::string CheckmediaText(const std::vector<std::string>& consoleLines) {
  std::string text;
  for (const std::string& line : consoleLines) text += line + "\r";
  return text + "\r\r\r\n";
}

std::vector<std::string> StreamSurvey::AudioItems() const {
  std::vector<std::string> items;
  for (int slot = 0; slot <= audioLineCount && slot < AudioStreamSlots; ++slot)
    if (!audioSlots[slot].empty()) items.push_back(audioSlots[slot]);
  return items;
}

StreamSurvey ReadStreamSurvey(const std::vector<std::string>& lines) {
  StreamSurvey survey;
  for (const std::string& line : lines) {
    survey.anyLine = true;
    if (Has(line, "  AC3 Audio Stream") || Has(line, " DTS Audio Stream") || Has(line, "MPEG Audio Stream")) {
      ++survey.audioLineCount;
      StoreAudioItem(survey, StreamDigit(line), line);
    }
    if (Has(line, " Private AC3 Audio Stream")) {
      ++survey.audioLineCount;
      StoreAudioItem(survey, survey.lastSlot + 1, line);
    }
    if (Has(line, "Subpicture stream")) survey.subtitleItems.push_back(SurveySubtitleItem(line));
    if (Has(line, "Video")) survey.videoPids.push_back(SurveyVideoPid(line));
  }
  return survey;
}

}  // namespace tolvana
