#pragma once
// AutoResize: the output width that lets the movie fit the target size. A
// small share of the movie (resmovie.avs) is encoded with the job's codec and
// settings; its size, scaled to the whole movie, turns into the suggested
// width bestWidthText for the final script.
#include <string>

namespace tolvana {

// The whole procedure on the job thread: the bitrate, the sample script and
// the codec's sample encode (autoresize_samples.cpp), then the width
// suggestion, the XviD matrix choice and the multiple-AutoResize report with
// its redo (autoresize_width.cpp). Re-enters itself for the matrix choice and
// the redo.
void RunAutoResize();

// The second half of RunAutoResize, once encodedSizeBytes holds the sample's size.
void SuggestAutoResizeWidth();

// The width arithmetic, for a sample tested at `testedWidth` whose movie is
// predicted at `predictedBytes`, with `targetBytes` for the whole output of
// which `reservedBytes` go to audio and subtitles.
struct AutoResizeEstimate {
  float widthRaw = 0;         // the width that would fill the target
  std::string bestWidthText;  // the next multiple of 16 above it
  float resizePercent = 0;    // bestWidthText as a percentage of testedWidth
};
AutoResizeEstimate EstimateAutoResizeWidth(float testedWidth, float targetBytes, float reservedBytes,
                                           float predictedBytes);

// The bounds of a suggestion: below 16 it becomes a third of the source width
// rounded up to a multiple of 16 (`warning` then holds the log line), above
// the source width it becomes the source width - 16.
std::string BoundAutoResizeWidth(const std::string& bestWidth, const std::string& sourceWidth, std::string& warning);

// The XviD quantizer matrix for a suggestion above the full width (percent of
// the source width above 100); "" when none applies.
std::string AutoResizeMatrixFor(float resizePercent);

}  // namespace tolvana
