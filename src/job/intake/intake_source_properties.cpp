#include "job/intake/intake_source_properties.h"

#include <cmath>
#include <limits>

#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/mediainfo_report.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

std::int32_t DurationSecondsOf(const std::string& frameCount, const std::string& fps) {
  const double frames = ReadWholeNumber(frameCount);
  const double rate = ReadDecimalNumber(fps);
  if (!(rate > 0)) return 1;
  const double seconds = std::floor(frames / rate);
  if (seconds >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (seconds < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(seconds) + 1;
}

void ApplyPictureValues(const PictureValues& values) {
  if (values.aspect) ThisJob().source.sourceAspect = *values.aspect;
  if (values.width) ThisJob().source.sourceWidthText = *values.width;
  if (values.height) ThisJob().source.sourceHeightText = *values.height;
  if (values.frameCount) ThisJob().source.frameCountText = *values.frameCount;
  if (values.fps) ThisJob().source.fpsText = *values.fps;
}

std::string ReadSourcePropertiesWithMediaInfo() {
  std::string report;
  if (ThisJob().source.sourceExtension != "d2v" && ThisJob().source.sourceExtension != "avs") {
    report = RunToolForOutput(toolsDir + "encoder/Mediainfo.exe", QuotedText(ThisJob().source.sourcePath), appDir);
    ApplyPictureValues(ReadSourcePropertiesReport(report));
    ThisJob().source.sourceAspect = NormaliseSourceAspect(ThisJob().source.sourceAspect);
  }
  ThisJob().source.durationSeconds = DurationSecondsOf(ThisJob().source.frameCountText, ThisJob().source.fpsText);
  return report;
}

}  // namespace tolvana
