#pragma once
// The XviD side of AutoResize: the sample encodes of resmovie.avs and the
// quantizer search, which encodes the sample at the target bitrate and takes
// the quantizers xvid_encraw reports for it.
#include <string>
#include <vector>

namespace tolvana {

// The sample encode of the profile's plan (or a constant-quantizer sample
// with "Use CRF for AutoResize Routines"), into resmovie.m4v, .mkv or .avi
// by the container; sets encodedSizeBytes.
void RunXvidSamples();

// Encodes the sample at the quantizer search's bitrate with per-frame
// statistics (xvid.stats), averages the quantizers of each frame type into
// xvidIQuantAverage, xvidPQuantAverage and xvidBQuantAverage (with the
// counts in xvidIFrameCount, ...), and sets qualityQuantizer,
// xvidTestQuantizer and the CRF/CQ field to the quantizer made from them.
void FindXvidQuantBySample();

// The quantizer of an xvid.stats line: its fourth comma-separated field,
// characters 8 to 17, blanks trimmed, as a whole number (0 when none).
int QuantizerOfStatsLine(const std::string& line);

// The averages of the lines of xvid.stats by frame type. A type without
// frames has no average (NaN).
struct XvidQuantAverages {
  int counts[3] = {0, 0, 0};  // I, P, B
  float averages[3] = {0, 0, 0};
};
XvidQuantAverages AverageXvidQuantizers(const std::vector<std::string>& lines);

// The constant quantizer for the averages: (B - 1) / 0.98 with two
// decimals, at least 2; without B-frames from the P average the same way;
// "" when the sample had neither.
std::string XvidQuantizerFromAverages(const XvidQuantAverages& averages);

}  // namespace tolvana
