#pragma once
// AutoResize: the output width that lets the movie fit the target size. A
// small share of the movie (resmovie.avs) is encoded with the job's codec and
// settings; its size, scaled to the whole movie, turns into the suggested
// width bestWidthText for the final script.
#include <cstdint>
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

// Why a sample of `bytes` (as FileSize gives them: -1 when missing, -2 for a
// folder) holding `frames` frames cannot stand for the movie; "" when it can.
// Every coded frame takes a few bytes of its own and of the container's
// index, so a sample under minimumSampleFrameBytes per frame failed.
constexpr int minimumSampleFrameBytes = 8;
std::string AutoResizeSampleFault(const std::string& sampleName, std::int64_t bytes, int frames);

// The frames of the job's sample: the share of the movie's frames that
// resmovie.avs selects, within the trim; at least 1.
int AutoResizeSampleFrames();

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
// the source width it becomes the source width - 16, or the source width
// itself where that would fall below 16. A source at least 16 wide so gets a
// width from 16 to its own.
std::string BoundAutoResizeWidth(const std::string& bestWidth, const std::string& sourceWidth, std::string& warning);

// The XviD quantizer matrix for a suggestion above the full width (percent of
// the source width above 100); "" when none applies.
std::string AutoResizeMatrixFor(float resizePercent);

}  // namespace tolvana
