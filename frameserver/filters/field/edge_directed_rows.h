#pragma once
// The row loops of EEDI2 (edge_directed_interpolation.cpp) around its
// direction search (edge_directed_search.h): the edge marks of the source
// rows, the cubic interpolation of a missing row, and the directions found
// smoothed and applied.
#include <cstdint>

namespace tolvana::fs::eedi2 {

struct EdgeThresholds {
  int mthresh, lthresh, vthresh;
};

// Edge marks (0 or 1) of row c from the rows above (u) and below (d) it:
// the 3 x 3 neighbourhood spans more than mthresh, and the second
// differences across and down add up to more than lthresh or u and d differ
// by more than vthresh. The rows are read one pixel past each end.
void MarkEdges(const std::uint8_t* u, const std::uint8_t* c, const std::uint8_t* d, int width, const EdgeThresholds& t,
               std::uint8_t* out);

// The cleaned marks of row c: an edge with fewer than estr edge neighbours
// goes, a non-edge with dstr or more comes. The rows are read one mark past
// each end.
void CleanEdges(const std::uint8_t* u, const std::uint8_t* c, const std::uint8_t* d, int width, int estr, int dstr,
                std::uint8_t* out);

// The vertical cubic interpolation between rows b and c (a above b, d below c).
void CubicRow(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, const std::uint8_t* d, int width,
              std::uint8_t* out);

// The median of each shift and its two neighbours (the ends keep theirs).
void MedianOfThree(const std::int8_t* in, int width, std::int8_t* out);

// Each pixel x of the missing row `out` with a shift s other than 0 becomes
// the mean of up[x + s] and down[x - s], unless that leaves the range of
// up[x] and down[x] by more than a little: a line that does follows a
// texture, not an edge. The rows are read as far as the shifts reach.
void ApplyDirections(const std::uint8_t* up, const std::uint8_t* down, const std::int8_t* shift, int width,
                     std::uint8_t* out);

}  // namespace tolvana::fs::eedi2
