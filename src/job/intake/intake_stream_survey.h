#pragma once
// The stream survey of a transport stream: bbSummary's console output kept in
// checkmedia.txt, and what the analysis takes from it (audio streams by
// their stream digit, subtitle streams, video PIDs).
#include <array>
#include <string>
#include <vector>

namespace tolvana {

// The audio stream table of the survey: 12 slots; a stream whose slot would
// lie beyond them is dropped.
constexpr int AudioStreamSlots = 12;

// checkmedia.txt as it is written: every console line followed by a single
// CR, two CRs more, then CR LF.
std::string CheckmediaText(const std::vector<std::string>& consoleLines);

struct StreamSurvey {
  std::array<std::string, AudioStreamSlots> audioSlots{};  // "" = empty slot
  int lastSlot = 0;                                        // the slot written last (mediaStreamSlot)
  int audioLineCount = 0;                                  // audio stream lines seen
  std::vector<std::string> subtitleItems;                  // in the order of the lines
  std::vector<std::string> videoPids;                      // in the order of the lines
  bool anyLine = false;                                    // the file held a line (ProjectX is enabled again)
  // The audio items in slot order: the filled slots 0 to audioLineCount.
  std::vector<std::string> AudioItems() const;
};

// Reads the lines of checkmedia.txt:
//   "  AC3 Audio Stream", " DTS Audio Stream", "MPEG Audio Stream": the slot is
//     the digit two places after the line's first lower-case "m" (the digit
//     after "Stream "), the next free slot when it is taken;
//   " Private AC3 Audio Stream": the slot after the one written last, the next
//     free one when it is taken;
//   both store the text before the line's first lower-case "p", trimmed;
//   "Subpicture stream": a subtitle item; "Video": a video PID.
StreamSurvey ReadStreamSurvey(const std::vector<std::string>& lines);

}  // namespace tolvana
