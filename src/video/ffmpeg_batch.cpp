#include "video/ffmpeg_batch.h"

#include "app/globals.h"
#include "job/job_globals.h"
#include "platform/process/process.h"
#include "platform/system/system.h"
#include "video/video_globals.h"

namespace tolvana {

std::string FillCommandTemplate(const std::string& text, const TemplateValues& values) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    bool filled = false;
    if (text[at] == '{') {
      for (const auto& [name, value] : values) {
        if (text.compare(at, name.size() + 2, "{" + name + "}") != 0) continue;
        out += value;
        at += name.size() + 2;
        filled = true;
        break;
      }
    }
    if (!filled) out += text[at++];
  }
  return out;
}

TemplateValues CommonFfmpegValues() {
  return {{"tools", toolsDir},
          {"work", workDir},
          {"source", sourcePath},
          {"cpus", GetEnvironmentVariable("NUMBER_OF_PROCESSORS")},
          {"fps", fpsText},
          {"pic", ffmpegPictureOptions}};
}

void RunBatchAndWait(const std::string& batchFile) {
  const int run = StartProgram(workDir + batchFile, "", workDir, programWait);
  if (run != 0) CloseProgram(run);
}

}  // namespace tolvana
