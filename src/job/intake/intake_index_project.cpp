#include "job/intake/intake_index_project.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/mediainfo_report.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/intake/truncated_source.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Characters `first` to `last` (1-based, inclusive) of `text`, as far as it reaches.
std::string Characters(const std::string& text, size_t first, size_t last) {
  if (last < first || first > text.size()) return {};
  return text.substr(first - 1, last - first + 1);
}

// The number of a "FINISHED  nn.nn% FILM" line: between "FINISHED" and the
// first "%", blanks around it, with "FILM" after the "%".
std::optional<float> FilmPercentOfLine(const std::string& line) {
  constexpr std::string_view finished = "FINISHED";
  if (line.rfind(finished, 0) != 0) return std::nullopt;
  const size_t percent = line.find('%');
  if (percent == std::string::npos || line.find("FILM", percent) == std::string::npos) return std::nullopt;
  const std::string number = line.substr(finished.size(), percent - finished.size());
  char* end = nullptr;
  const float value = std::strtof(number.c_str(), &end);
  if (end == number.c_str() || std::string_view(end).find_first_not_of(' ') != std::string_view::npos)
    return std::nullopt;
  return value;
}

void ApplyD2v(const D2vValues& values) {
  if (values.aspect) ThisJob().source.sourceAspect = *values.aspect;
  if (values.width) ThisJob().source.d2vWidthText = *values.width;
  if (values.height) ThisJob().source.d2vHeightText = *values.height;
}

}  // namespace

D2vValues ReadD2vProject(const std::vector<std::string>& lines, bool withFilm) {
  D2vValues values;
  for (const std::string& line : lines) {
    if (const size_t key = line.find("Aspect_Ratio="); key != std::string::npos) values.aspect = line.substr(key + 13);
    if (Has(line, "Picture_Size=")) {
      const size_t x = line.find('x');
      values.width = Characters(line.substr(0, x), 14, 17);
      if (x == std::string::npos) {
        values.height = std::string();
      } else {
        const std::string rest = line.substr(x + 1);
        values.height = rest.substr(0, rest.find('x'));
      }
    }
    if (withFilm) {
      if (const std::optional<float> film = FilmPercentOfLine(line)) values.filmPercent = film;
    }
  }
  return values;
}

void ReadIndexProject() {
  const bool lossless = JobChoices().preProcessLossless;
  const int type = ThisJob().source.sourceType;
  if (type == SourceD2vProject) ApplyD2v(ReadD2vProject(ReadTextLines(ThisJob().source.sourcePath), false));
  if (type == SourceContainer) {
    WarnIfSourceIsTruncated(ReadSourcePropertiesWithMediaInfo());
    ThisJob().source.sourceAspect = NormaliseSourceAspect(ThisJob().source.sourceAspect);
  }
  if (type == SourceDvrMs) ThisJob().source.sourceAspect = "1:1";
  const bool mpeg = type == SourceMpegProgram || type == SourceDvdFolder || type == SourceTransportStream ||
                    type == SourceElementaryVideo;
  if (mpeg && !lossless) {
    const D2vValues values = ReadD2vProject(ReadTextLines(ThisJob().workDir + "movie.d2v"), true);
    ApplyD2v(values);
    if (values.filmPercent && *values.filmPercent >= FilmThresholdPercent) {
      ThisJob().filmFlag = 1;
      char text[64];
      std::snprintf(text, sizeof text, "%.6f", static_cast<double>(*values.filmPercent));
      LogLine(std::string("D2V Film Detected:       ") + text + "% FILM found");
    }
  }
  if (type == SourceAvcM2ts || type == SourceDgaProject)
    LogLine("DGA File Size:           " + std::to_string(FileSize(ThisJob().workDir + "movie.dga")) + " bytes");
}

}  // namespace tolvana
