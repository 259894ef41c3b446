#pragma once
// The picture properties of the job's source after the dispatch: aspect and
// size from the MPEG-2 index project (.d2v) and its film percentage, the
// MediaInfo properties of a container, and the size of the AVC index project.
#include <optional>
#include <string>
#include <vector>

namespace tolvana {

struct D2vValues {
  std::optional<std::string> aspect;  // after "Aspect_Ratio="
  std::optional<std::string> width;   // characters 14 to 17 of the text before the first "x"
  std::optional<std::string> height;  // after the first "x" up to the next one
  std::optional<float> filmPercent;   // of the "FINISHED  nn.nn% FILM" line
};
// Reads the lines of a .d2v; later lines win. The film line is read only
// `withFilm`: a line that begins with "FINISHED", whose text up to its
// first "%" is the number (97.52 of "FINISHED  97.52% FILM", all its digits)
// and that says "FILM" after the "%".
D2vValues ReadD2vProject(const std::vector<std::string>& lines, bool withFilm);

// The film percentage at or above which a source counts as film.
constexpr float FilmThresholdPercent = 97.0f;

// The index project stage of the job (after the dispatch): sets sourceAspect,
// d2vWidthText, d2vHeightText and filmFlag by the source type, and logs the
// film percentage, the size of movie.dga, and a container source that is
// shorter than it says (WarnIfSourceIsTruncated).
void ReadIndexProject();

}  // namespace tolvana
