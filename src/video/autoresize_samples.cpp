// The first half of AutoResize: the sample's bitrate and script, and the
// sample encode of the job's codec, up to the measured sample size.
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/write_avisynth_script.h"
#include "job/intake/source_analysis_tools.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_services.h"
#include "job/services/stages_not_built.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/autoresize.h"
#include "video/crf_search.h"
#include "video/number_texts.h"
#include "video/pending_video_runners.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/x264_runner.h"

namespace tolvana {

namespace {

bool Checked(int control) { return gui::GetState(control) == 1; }

// ---- x264 ----

// One x264 sample pass of resmovie.avs into resmovie.mp4: built, written as
// its batch file, logged, and run from the batch file after the pause box.
void RunX264Sample(const std::string& code, const std::string& batchFile, const std::string& label) {
  BuildX264Pass(code, QuotedText(workDir + "resmovie.mp4"), "resmovie.avs");
  WriteX264BatchLine(batchFile, x264Options);
  LogLine(label + X264ProgramPath() + x264Options);
  PauseBeforeEncoding();
  RunX264FromBatch(batchFile);
}

// The two-pass plan: a first pass that writes only the statistics, then the
// second pass into the sample.
void RunX264TwoPassSample() {
  BuildX264Pass("1000", "NUL", "resmovie.avs");
  WriteX264BatchLine("x264cmdq_pass1_autoresize.bat", x264Options);
  LogLine("Command Line 1' Pass X264: " + X264ProgramPath() + x264Options);
  BuildX264Pass("1001", QuotedText(workDir + "resmovie.mp4"), "resmovie.avs");
  WriteX264BatchLine("x264cmdq_pass2_autoresize.bat", x264Options);
  LogLine("Command Line 2' Pass X264: " + X264ProgramPath() + x264Options);
  PauseBeforeEncoding();
  RunX264FromBatch("x264cmdq_pass1_autoresize.bat");
  LogLine("Finished 1' Pass X264");
  RunX264FromBatch("x264cmdq_pass2_autoresize.bat");
}

constexpr const char* crfSampleBatch = "x264cmdq_CRF_autoresize.bat";
constexpr const char* crfSampleLabel = "CRF encoding X264:       ";

void RunX264Samples() {
  LogLine("Starting X264 AutoResize with WIDTH of " + gui::GetText(GadgetOutputWidth) + " and wanted size of " +
          WholeNumberText(targetSizeBytes) + " bytes");
  ReadX264ProfileTag("EncodingMode");
  const std::string mode = profileTagValue;
  if (Checked(GadgetUseCrfForAutoresize)) {
    // A constant-quality sample at the CRF/CQ field's rate factor, unless the
    // rate-factor search measures its own sample.
    if (IsOneOf(mode, {"1", "9"}) && Checked(GadgetAutoAdjustCrf))
      FindCrfBySample();
    else if (IsOneOf(mode, {"0", "1", "4", "8", "9"}))
      RunX264Sample("105", crfSampleBatch, crfSampleLabel);
  } else if (mode == "0") {
    RunX264Sample("999", crfSampleBatch, crfSampleLabel);
  } else if (mode == "1") {
    RunX264Sample("100", "x264cmdq_QP_autoresize.bat", "QP encoding X264:        ");
  } else if (mode == "9") {
    RunX264Sample("101", crfSampleBatch, crfSampleLabel);
  } else if (IsOneOf(mode, {"4", "8"})) {
    RunX264TwoPassSample();
  }
  encodedSizeBytes = FileSize(workDir + "resmovie.mp4");
}

struct SampleEncoder {
  const char* codec;  // GadgetEncoder text
  void (*run)();
};

// HCenc has no sample encode.
constexpr SampleEncoder sampleEncoders[] = {
    {"X264", RunX264Samples},        {"XviD", RunXvidSamples}, {"DivX", RunDivxSamples},
    {"DivXH264", RunDivx264Samples}, {"WMV", RunWmvSamples},   {"VFW 1Pass", RunVfwSamples},
    {"VFW 2Pass", RunVfwSamples},
};

// The measured sample: resmovie.mp4 when it holds more than a byte, and an
// AVI sample over it.
void MeasureSample() {
  for (const char* sample : {"resmovie.mp4", "resmovie.avi"}) {
    const std::int64_t bytes = FileSize(workDir + sample);
    if (bytes > 1) encodedSizeBytes = bytes;
  }
}

}  // namespace

void RunAutoResize() {
  gui::SetText(StatusBarMain, "Running AutoResize fuction... please wait");
  resizePercent = 0;
  qualityQuantizer = "18";
  if (fpsText.empty()) fpsText = "25.00000";
  ComputeVideoBitrate(BitrateVariant::AutoResize);

  WriteAviSynthScript("resmovie.avs");
  if (Checked(GadgetUseHgavs)) RunZoneOptimizerForSizeTest();
  if (!unavailableStage.empty()) return;

  const std::string codec = gui::GetText(GadgetEncoder);
  for (const SampleEncoder& encoder : sampleEncoders)
    if (codec == encoder.codec) encoder.run();
  // Without its sample encode the job cannot go on.
  if (!unavailableStage.empty()) return;

  LogLine("Finished Autosize procedure");
  MeasureSample();
  SuggestAutoResizeWidth();
}

}  // namespace tolvana
