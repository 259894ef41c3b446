/*
 * Refreshes the job's picture values from a new MediaInfo report, then converts the aspect, which
 * has to come second because the report can replace it.
 */
#include "video/ffmpeg_source_probe.h"

#include "job/intake/intake_source_properties.h"
#include "job/intake/mediainfo_full_report.h"
#include "job/intake/mediainfo_report.h"
#include "job/services/job_record.h"
#include "video/video_neighbours.h"

namespace tolvana {

void ProbeFfmpegSource() {
  ApplyPictureValues(ReadFullReport(RunMediaInfoFullReport("ffmpeglenght.bat")));
  ThisJob().source.sourceAspect = ConvertAspectForFfmpeg(ThisJob().source.sourceAspect);
}

}  // namespace tolvana
