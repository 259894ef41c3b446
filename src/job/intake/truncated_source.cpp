#include "job/intake/truncated_source.h"

#include <cstdio>

#include "app/state/globals.h"
#include "job/intake/mediainfo_report.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"

namespace tolvana {

std::optional<double> ClockTextSeconds(std::string_view clock) {
  unsigned hours = 0, minutes = 0;
  double seconds = 0;
  int used = 0;
  const std::string text(clock);
  if (std::sscanf(text.c_str(), "%u:%u:%lf%n", &hours, &minutes, &seconds, &used) != 3 ||
      used != static_cast<int>(text.size()) || minutes > 59 || seconds < 0 || seconds >= 60)
    return std::nullopt;
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

std::string TruncatedSourceWarning(const std::string& source, std::string_view streamCopyReport) {
  const StreamCopyDurations durations = ReadStreamCopyReport(streamCopyReport);
  const std::optional<double> container = ClockTextSeconds(durations.container.value_or(""));
  const std::optional<double> read = ClockTextSeconds(durations.read.value_or(""));
  const std::string warning = "Warning: the source is truncated: " + source;
  if (!container || !read)
    return warning + " (its container says " + durations.container.value_or("no length") +
           ", the length that can be read is unknown)";
  if (*read >= *container) return "";
  return warning + " (its container says " + *durations.container + ", but only " + *durations.read +
         " of it can be read)";
}

void WarnIfSourceIsTruncated(const std::string& mediaInfoReport) {
  if (!ReadTruncationMark(mediaInfoReport)) return;
  const std::string report = RunToolForOutput(
      toolsDir + "BeSweet/ffmpeg.exe", " -i " + QuotedText(ThisJob().source.sourcePath) + " -c copy -f null -", appDir);
  const std::string warning = TruncatedSourceWarning(ThisJob().source.sourcePath, report);
  if (!warning.empty()) LogLine(warning);
}

}  // namespace tolvana
