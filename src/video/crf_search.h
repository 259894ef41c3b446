#pragma once
// The rate-factor search of the AutoResize samples ("Auto adjust CRF" with a
// constant-quality x264 profile): the sample is encoded once at the target
// bitrate, and the rate factor x264 reports for it is the one the final
// rate-factor encode takes.
#include <string>

namespace tolvana {

// Encodes resmovie.avs into resmovie.mp4 at videoBitrate, with x264's error
// output in crf.log, and sets qualityQuantizer, predictedCrf and the CRF/CQ
// field to the factor found. A factor above 26 with an automatic width
// narrows sourceWidthText and runs AutoResize again first. The factor read
// is kept in ratefactorFromLog. A sample that failed (AutoResizeSampleFault)
// sets nothing but x264FailureText, from crf.log's first error line, and
// leaves the failure to AutoResize. Without a factor from a sample that did
// not fail, the program ends after saying so.
void FindCrfBySample();

// The rate factor of a "final ratefactor" line of x264's error output
// (characters 31 to 38, blanks trimmed); "" for any other line.
std::string RateFactorOfLine(const std::string& line);

// The narrowed test width for a rate factor: 16 x the whole part of
// (width / factor x 19 / 16); "" when the factor is 26 or below, or when the
// width would fall below 16.
std::string NarrowedTestWidth(const std::string& width, float factor);

}  // namespace tolvana
