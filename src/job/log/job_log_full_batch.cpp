#include "job/log/job_log_full_batch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// The encoder batch files of the job, in the order they run.
std::vector<std::string> EncoderBatchFiles() {
  const std::string encoder = JobChoices().encoder;
  if (encoder == "X264") {
    ReadX264ProfileTag("EncodingMode");
    const std::string mode = ThisJob().profileTagValue;
    if (mode == ProfileModeOnePass) return {"x264cmdq_ABR.bat"};
    if (mode == ProfileModeConstantQuantizer) return {"x264cmdq_QP.bat"};
    if (mode == ProfileModeConstantRateFactor) return {"x264cmdq_CRF.bat"};
    if (mode == ProfileModeTwoPass || mode == ProfileModeTwoPassOther)
      return {"x264cmdq_pass1.bat", "x264cmdq_pass2.bat"};
    return {};
  }
  if (encoder == "XviD") return {"xvidsingle.bat", "xvidfirstpass.bat", "xvidsecondpass.bat", "xvidcmdq_ABR.bat"};
  return {};
}

}  // namespace

void WriteFullBatch() {
  gui::SetText(StatusBarMain, "Saving Scripts");
  std::vector<std::string> files = EncoderBatchFiles();
  files.push_back("muxing.bat");
  if (std::FILE* batch = CreateFileAnew(ThisJob().workDir + "fullbatch.bat")) {
    for (const std::string& file : files)
      for (const std::string& line : ReadTextLines(ThisJob().workDir + file)) WriteTextLine(batch, line);
    std::fclose(batch);
  }
  gui::MessageBox("Finished", "Prepare Phase Only - Batch files created in " + ThisJob().workDir + " directory",
                  gui::MessageOk | gui::IconWarning);
}

}  // namespace tolvana
