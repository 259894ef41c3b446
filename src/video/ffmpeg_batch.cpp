#include "video/ffmpeg_batch.h"

#include "app/state/globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/process/process.h"
#include "platform/system/system.h"
#include "video/video_globals.h"

namespace tolvana {

TemplateValues CommonFfmpegValues() {
  return {{"tools", toolsDir},
          {"work", ThisJob().workDir},
          {"source", ThisJob().source.sourcePath},
          {"cpus", GetEnvironmentVariable("NUMBER_OF_PROCESSORS")},
          {"fps", ThisJob().source.fpsText},
          {"pic", ThisJob().ffmpegPictureOptions}};
}

void RunBatchAndWait(const std::string& batchFile) {
  const int run = StartProgram(ThisJob().workDir + batchFile, "", ThisJob().workDir, programWait);
  if (run != 0) CloseProgram(run);
}

}  // namespace tolvana
