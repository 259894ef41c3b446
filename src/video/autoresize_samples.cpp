// The first half of AutoResize: the sample's bitrate and script, and the
// sample encode of the job's codec, up to the measured sample size.
#include <algorithm>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/sample_selection.h"
#include "avisynth/write_avisynth_script.h"
#include "avisynth/zone_optimizer.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/autoresize.h"
#include "video/crf_search.h"
#include "video/divx_runner.h"
#include "video/encoding_mode_codes.h"
#include "video/hcenc_settings.h"
#include "video/pending_video_runners.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_stage.h"
#include "video/wmv_runner.h"
#include "video/x264_runner.h"
#include "video/xvid_samples.h"

namespace tolvana {

namespace {

// ---- x264 ----

// One x264 sample pass of resmovie.avs into resmovie.mp4: built, written as
// its batch file, logged, and run from the batch file after the pause box.
void RunX264Sample(const std::string& code, const std::string& batchFile, const std::string& label) {
  BuildX264Pass(code, QuotedText(ThisJob().workDir + "resmovie.mp4"), "resmovie.avs");
  WriteX264BatchLine(batchFile, ThisJob().x264Options);
  LogLine(label + X264ProgramPath() + ThisJob().x264Options);
  PauseBeforeEncoding();
  RunX264FromBatch(batchFile);
}

// The two-pass plan: a first pass that writes only the statistics, then the
// second pass into the sample.
void RunX264TwoPassSample() {
  BuildX264Pass(ModeFastFirstPass, "NUL", "resmovie.avs");
  WriteX264BatchLine("x264cmdq_pass1_autoresize.bat", ThisJob().x264Options);
  LogLine("Command Line 1' Pass X264: " + X264ProgramPath() + ThisJob().x264Options);
  BuildX264Pass(ModeSecondPass, QuotedText(ThisJob().workDir + "resmovie.mp4"), "resmovie.avs");
  WriteX264BatchLine("x264cmdq_pass2_autoresize.bat", ThisJob().x264Options);
  LogLine("Command Line 2' Pass X264: " + X264ProgramPath() + ThisJob().x264Options);
  PauseBeforeEncoding();
  RunX264FromBatch("x264cmdq_pass1_autoresize.bat");
  LogLine("Finished 1' Pass X264");
  RunX264FromBatch("x264cmdq_pass2_autoresize.bat");
}

constexpr const char* crfSampleBatch = "x264cmdq_CRF_autoresize.bat";
constexpr const char* crfSampleLabel = "CRF encoding X264:       ";

void RunX264Samples() {
  // Only this run's x264 tells why its sample failed.
  ThisJob().x264FailureText.clear();
  LogLine("Starting X264 AutoResize with WIDTH of " + JobChoices().outputWidth + " and wanted size of " +
          WholeNumberText(ThisJob().size.targetSizeBytes) + " bytes");
  ReadX264ProfileTag("EncodingMode");
  const std::string mode = ThisJob().profileTagValue;
  if (JobChoices().useCrfForAutoresize) {
    // A constant-quality sample at the CRF/CQ field's rate factor, unless the
    // rate-factor search measures its own sample.
    if (IsOneOf(mode, {ProfileModeConstantQuantizer, ProfileModeConstantRateFactor}) && JobChoices().autoAdjustCrf)
      FindCrfBySample();
    else if (IsOneOf(mode, {ProfileModeOnePass, ProfileModeConstantQuantizer, ProfileModeTwoPass,
                            ProfileModeTwoPassOther, ProfileModeConstantRateFactor}))
      RunX264Sample(ModeFieldRateFactor, crfSampleBatch, crfSampleLabel);
  } else if (mode == ProfileModeOnePass) {
    RunX264Sample(ModeOnePass, crfSampleBatch, crfSampleLabel);
  } else if (mode == ProfileModeConstantQuantizer) {
    RunX264Sample(ModeProfileQuantizer, "x264cmdq_QP_autoresize.bat", "QP encoding X264:        ");
  } else if (mode == ProfileModeConstantRateFactor) {
    RunX264Sample(ModeProfileRateFactor, crfSampleBatch, crfSampleLabel);
  } else if (IsOneOf(mode, {ProfileModeTwoPass, ProfileModeTwoPassOther})) {
    RunX264TwoPassSample();
  }
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "resmovie.mp4");
}

struct SampleEncoder {
  const char* codec;  // GadgetEncoder text
  void (*run)();
  const char* sample;  // the sample in workDir; nullptr: encodedVideoFile as the run left it
};

// HCenc's sample is its encode with the job's own HCenc settings.
constexpr SampleEncoder sampleEncoders[] = {
    {"X264", RunX264Samples, "resmovie.mp4"},     {"XviD", RunXvidSamples, nullptr},
    {"DivX", RunDivxSamples, "resmovie.avi"},     {"DivXH264", RunDivx264Samples, "resmovie.264"},
    {"WMV", RunWmvSamples, "resmovie.wmv"},       {"VFW 1Pass", RunVfwSamples, "resmovie.avi"},
    {"VFW 2Pass", RunVfwSamples, "resmovie.avi"}, {"HCenc", RunHcencSample, "resmovie.m2v"},
};

// The measured sample: the codec's own, then resmovie.mp4 when it holds more
// than a byte, and an AVI sample over it. Returns the measured sample's name.
std::string MeasureSample(std::string sample) {
  for (const char* name : {"resmovie.mp4", "resmovie.avi"}) {
    const std::int64_t bytes = FileSize(ThisJob().workDir + name);
    if (bytes > 1) {
      ThisJob().encodedSizeBytes = bytes;
      sample = name;
    }
  }
  return sample;
}

// A failed sample, or a tested width too narrow to scale, gives no width
// estimate. With the width "Automatic" the encode has no width without one
// and the job fails; a width of the user's own stays, and the job goes on.
bool SampleGivesAnEstimate(const std::string& sample) {
  // The narrowest width a suggestion can have: a narrower tested width leaves none to suggest.
  constexpr int narrowestWidth = 16;
  std::string fault = AutoResizeSampleFault(sample, ThisJob().encodedSizeBytes, AutoResizeSampleFrames());
  if (fault.empty() && ReadWholeNumber(ThisJob().source.sourceWidthText) < narrowestWidth)
    fault = "the tested width \"" + ThisJob().source.sourceWidthText + "\" is too narrow to scale";
  if (fault.empty()) return true;
  if (JobChoices().encoder == "X264" && !ThisJob().x264FailureText.empty())
    fault += " (" + ThisJob().x264FailureText + ")";
  const std::string width = JobChoices().outputWidth;
  if (width == "Automatic") {
    LogLine("AutoResize: " + fault);
    FailRunningJob("AutoResize: " + fault);
    return false;
  }
  LogLine("AutoResize: " + fault + "; no width estimate, the width chosen (" + width + ") stays");
  TakeChosenOutputWidth();
  return false;
}

}  // namespace

std::string AutoResizeSampleFault(const std::string& sampleName, std::int64_t bytes, int frames) {
  const std::string sample = "the sample " + (sampleName.empty() ? std::string("file") : sampleName);
  if (bytes == -1) return sample + " was not written";
  if (bytes < 0) return sample + " is a folder";
  if (bytes == 0) return sample + " is empty";
  frames = std::max(frames, 1);
  const std::int64_t least = static_cast<std::int64_t>(frames) * minimumSampleFrameBytes;
  if (bytes < least)
    return sample + " holds " + std::to_string(bytes) + " bytes, too few for its " + std::to_string(frames) +
           " frames (at least " + std::to_string(least) + ")";
  return "";
}

int AutoResizeSampleFrames() {
  int frames = ComptestFrameCount(ReadWholeNumber(ThisJob().source.frameCountText), JobChoices().customCompCheck,
                                  JobChoices().compCheckPercent);
  // The trim follows the selection in resmovie.avs.
  const int trimEnd = ReadWholeNumber(JobChoices().trimEndFrame);
  if (!JobChoices().trimEndFrame.empty() && trimEnd > 0) frames = std::min(frames, trimEnd + 1);
  return std::max(frames, 1);
}

void RunAutoResize() {
  gui::SetText(StatusBarMain, "Running AutoResize fuction... please wait");
  ThisJob().resizePercent = 0;
  ThisJob().qualityQuantizer = "18";
  if (ThisJob().source.fpsText.empty()) ThisJob().source.fpsText = "25.00000";
  ComputeVideoBitrate(BitrateVariant::AutoResize);

  WriteAviSynthScript("resmovie.avs");
  // An ffmpeg format (chosen, or taken when the script check found the
  // script broken) reads the source itself and sizes the picture by its own
  // rule: no sample of the script is encoded for it.
  const std::string ffmpegEncoding = JobChoices().ffmpegEncoding;
  if (ffmpegEncoding != "NONE") {
    LogLine("AutoResize skipped: the video is encoded by ffmpeg as \"" + ffmpegEncoding +
            "\", which sizes the picture itself");
    return;
  }
  if (JobChoices().useHgavs) RunZoneOptimizerForSizeTest();
  if (RunningJobFailed()) return;

  const std::string codec = JobChoices().encoder;
  std::string sample;
  for (const SampleEncoder& encoder : sampleEncoders) {
    if (codec != encoder.codec) continue;
    encoder.run();
    sample = encoder.sample ? encoder.sample : ThisJob().encodedVideoFile;
  }
  // Without its sample encode the job cannot go on.
  if (!ThisJob().unavailableStage.empty()) return;

  LogLine("Finished Autosize procedure");
  if (!SampleGivesAnEstimate(MeasureSample(sample))) return;
  SuggestAutoResizeWidth();
}

}  // namespace tolvana
