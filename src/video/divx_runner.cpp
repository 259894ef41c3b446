#include "video/divx_runner.h"

#include <cstdio>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/divx_options.h"
#include "video/encoder_run.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/x264_runner.h"

namespace tolvana {

namespace {

std::string Avs2AviPath() { return toolsDir + "encoder/avs2avi.exe"; }
std::string Divx264Path() { return toolsDir + "encoder/DivX264.exe"; }

// The batch file of a pass: its command line, without a line end.
void WriteRecord(const std::string& batchFile, const std::string& line) {
  std::FILE* file = CreateFileAnew(ThisJob().workDir + batchFile);
  if (!file) {
    LogLine("Cannot write " + ThisJob().workDir + batchFile);
    return;
  }
  std::fputs(line.c_str(), file);
  std::fclose(file);
}

// avs2avi's arguments for the script, the AVI and the codec state, all in the work folder.
std::string Avs2AviArguments(const std::string& stem) {
  return QuotedText(ThisJob().workDir + stem + ".avs") + " " + QuotedText(ThisJob().workDir + stem + ".avi") +
         " -w -p 0 -l " + QuotedText(ThisJob().workDir + stem + ".conf");
}

// A DivX pass: the options for the code, the record, the pause, the run.
void DivxPass(const std::string& code, const std::string& stem, const std::string& batchFile, bool pause,
              std::initializer_list<const char*> labels = {}) {
  ThisJob().encodingModeCode = code;
  BuildDivxOptions();
  for (const char* label : labels) LogLine(label + ThisJob().divxOptions);
  WriteRecord(batchFile, QuotedText(Avs2AviPath()) + " " + Avs2AviArguments(stem));
  if (pause) PauseBeforeEncoding();
  RunEncoderLoggingOutput(Avs2AviPath(), Avs2AviArguments(stem));
}

std::string QualityOr(const char* code) { return JobChoices().specifyQuality ? ModeSpinQuantizer : code; }

// The code of the first pass of a DivX plan ("EncodingMode"); "" for a plan that runs nothing.
std::string FirstDivxCode(const std::string& mode) {
  if (mode == ProfileModeOnePass) return QualityOr(ModeOnePass);
  if (mode == ProfileModeTwoPass) return QualityOr(ModeFastFirstPass);
  if (mode == ProfileModeConstantQuantizer) return QualityOr(ModeFieldQuantizer);
  return "";
}

void Divx264Pass(const std::string& code, const std::string& batchFile, const std::string& label) {
  ThisJob().encodingModeCode = code;
  BuildDivx264CommandLine();
  LogLine(label + ThisJob().divx264Options);
  WriteRecord(batchFile, QuotedText(Divx264Path()) + ThisJob().divx264Options);
  PauseBeforeEncoding();
  RunEncoderLoggingOutput(Divx264Path(), ThisJob().divx264Options);
}

}  // namespace

void RunDivxPasses() {
  ThisJob().xvidContainerSwitch = "-avi ";
  ThisJob().encodedVideoFile = "movie.avi";
  ReadDivxProfileTag("EncodingMode");
  if (FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::Divx, FirstDivxCode(ThisJob().profileTagValue))) return;
  ReadDivxProfileTag("EncodingMode");
  if (ThisJob().profileTagValue == ProfileModeOnePass)
    DivxPass(QualityOr(ModeOnePass), "movie", "divxsingle.bat", true, {"Single Pass DivX:       "});
  ReadDivxProfileTag("EncodingMode");
  if (ThisJob().profileTagValue == ProfileModeTwoPass) {
    const bool quality = JobChoices().specifyQuality;
    LogLine("First Pass Encoding DivX");
    DivxPass(QualityOr(ModeFastFirstPass), "movie", "divx1pass.bat", false);
    LogLine("Finished 1' Pass DivX:  " + ThisJob().divxOptions);
    if (!quality) {
      DivxPass(ModeSecondPass, "movie", "divx2pass.bat", true);
      LogLine("Finished 2' Pass DivX:  " + ThisJob().divxOptions);
      if (JobChoices().thirdPass) {
        DivxPass(ModeSecondPass, "movie", "divx3pass.bat", true);
        LogLine("Finished 3' Pass DivX:  " + ThisJob().divxOptions);
      }
    }
  }
  ReadDivxProfileTag("EncodingMode");
  if (ThisJob().profileTagValue == ProfileModeConstantQuantizer) {
    DivxPass(QualityOr(ModeFieldQuantizer), "movie", "divxsinglecq.bat", true, {"Single Pass DivX (CQ mode): "});
    LogLine("Finished CQ Pass DivX");
  }
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "movie.avi");
}

void RunDivx264Passes() {
  ThisJob().encodedVideoFile = "movie.264";
  LogLine("Starting  DivX264");
  ReadDivx264ProfileTag("EncodingMode");
  const std::string mode = ThisJob().profileTagValue;
  if ((mode == ProfileModeOnePass || mode == ProfileModeTwoPass) &&
      FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::Divx264,
                                     mode == ProfileModeOnePass ? ModeDivx264OnePass : ModeDivx264FirstPass))
    return;
  if (mode == ProfileModeOnePass) {
    Divx264Pass(ModeDivx264OnePass, "divx264onepass.bat", "Encoding One Pass DivX264: ");
    LogLine("Finished One Pass DivX264");
  } else if (mode == ProfileModeTwoPass) {
    Divx264Pass(ModeDivx264FirstPass, "divx264firstpass.bat", "Encoding Two Pass DivX264: ");
    Divx264Pass(ModeDivx264SecondPass, "divx264twopass.bat", "Encoding Two Pass DivX264: ");
    LogLine("Finished Two Pass DivX264");
  }
}

void RunDivxSamples() {
  ThisJob().encodedVideoFile = "resmovie.avi";
  if (!JobChoices().useCrfForAutoresize) {
    ReadDivxProfileTag("EncodingMode");
    if (ThisJob().profileTagValue == ProfileModeOnePass) {
      LogLine("Single Pass Encoding DivX");
      DivxPass(ModeDivxSampleOnePass, "resmovie", "divxsingleres.bat", true,
               {"Single Pass Autoresize Encoding String: "});
    } else if (ThisJob().profileTagValue == ProfileModeTwoPass) {
      DivxPass(ModeDivxSampleFirstPass, "resmovie", "divx1passres.bat", false,
               {"AutoResize 1' Pass DivX: ", "First Pass Autoresize Encoding String: "});
      LogLine("Finished 1' Pass DivX");
      DivxPass(ModeDivxSampleSecondPass, "resmovie", "divx2passres.bat", true,
               {"AutoResize 2' Pass DivX :", "Second Pass Autoresize Encoding String: "});
      LogLine("Finished 2' Pass DivX");
    }
  } else {
    DivxPass(ModeDivxSampleFieldQuantizer, "resmovie", "divxsinglecq.bat", true, {"Single Pass DivX (CQ mode): "});
    LogLine("Finished CQ Pass DivX");
  }
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "resmovie.avi");
}

void RunDivx264Samples() {
  ThisJob().encodedVideoFile = "resmovie.264";
  Divx264Pass(ModeSample, "divx264.bat", "Autoresize Encoding String: ");
  LogLine("Finished AutoResize DivX264");
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "resmovie.264");
}

}  // namespace tolvana
