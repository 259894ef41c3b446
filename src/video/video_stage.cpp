#include "video/video_stage.h"

#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "platform/process/process.h"
#include "video/divx_runner.h"
#include "video/ffmpeg_fallback_encode.h"
#include "video/ffmpeg_format_encode.h"
#include "video/hcenc_settings.h"
#include "video/pending_video_runners.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/wmv_runner.h"
#include "video/x264_runner.h"
#include "video/xvid_runner.h"

namespace tolvana {

namespace {

struct VideoEncoder {
  const char* codec;  // GadgetEncoder text
  void (*run)();
  const char* resultFile;  // the result in workDir; nullptr: encodedVideoFile as the runner left it
};

constexpr VideoEncoder videoEncoders[] = {
    {"X264", RunX264Passes, nullptr},      {"XviD", RunXvidPasses, nullptr},
    {"DivX", RunDivxPasses, nullptr},      {"DivXH264", RunDivx264Passes, nullptr},
    {"WMV", RunWmvEncode, nullptr},        {"VFW 1Pass", RunVfwOnePass, nullptr},
    {"VFW 2Pass", RunVfwTwoPass, nullptr}, {"HCenc", RunHcencEncode, "movie.m2v"},
};

// A failed encoder leaves nothing, a few bytes, or a file cut at 16 MiB.
constexpr long long smallestPlausibleResult = 100000;
constexpr long long truncatedResult = 16777216;

}  // namespace

int LastFrameCount(const std::string& printed) {
  const std::size_t at = printed.rfind("frame=");
  if (at == std::string::npos) return -1;
  std::size_t digits = printed.find_first_not_of(' ', at + 6);
  if (digits == std::string::npos || printed[digits] < '0' || printed[digits] > '9') return -1;
  return ReadWholeNumber(printed.substr(digits, 12));
}

int ExpectedPictureCount(int sourceFrames, const std::string& trimEnd) {
  const int trimmed = ReadWholeNumber(trimEnd);
  if (!trimEnd.empty() && trimmed > 0 && trimmed + 1 < sourceFrames) return trimmed + 1;
  return sourceFrames;
}

bool EncodedVideoLooksBroken(long long sizeBytes) {
  return sizeBytes < smallestPlausibleResult || sizeBytes == truncatedResult;
}

std::string BrokenVideoReason(const std::string& codec, const std::string& resultName, long long sizeBytes) {
  if (codec == "X264" && !ThisJob().x264FailureText.empty()) return ThisJob().x264FailureText;
  const std::string encode = "the " + codec + " encode";
  if (sizeBytes < 0) return encode + " left no " + (resultName.empty() ? std::string("movie") : resultName);
  if (sizeBytes == truncatedResult)
    return encode + " stopped " + resultName + " at " + std::to_string(sizeBytes) + " bytes";
  return encode + " left " + resultName + " with only " + std::to_string(sizeBytes) + " bytes";
}

void TakeChosenOutputWidth() {
  const std::string width = JobChoices().outputWidth;
  if (width == "Automatic" || width == "NONE") return;
  ThisJob().bestWidthText = width == "AutoCrop Only" ? ThisJob().source.sourceWidthText : width;
}

void EncodeVideoStage() {
  DeleteFile(ThisJob().workDir + "resmovie.mp4");
  gui::SetText(StatusBarMain, "Let's Encode");
  // The program stays at idle priority for the rest of the run.
  SetProcessPriorityIdle(0);
  TakeChosenOutputWidth();
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  SetSizeWindow();

  if (JobChoices().ffmpegEncoding != "NONE") {
    RunFfmpegFormatEncode();
    return;
  }

  const std::string codec = JobChoices().encoder;
  std::string resultName = ThisJob().encodedVideoFile;
  for (const VideoEncoder& encoder : videoEncoders) {
    if (codec != encoder.codec) continue;
    encoder.run();
    resultName = encoder.resultFile ? encoder.resultFile : ThisJob().encodedVideoFile;
  }

  // Only a file counts as a result (an empty name would name the work folder).
  const long long size = resultName.empty() ? -1 : static_cast<long long>(FileSize(ThisJob().workDir + resultName));
  if (size >= 0) {
    ThisJob().encodedSizeBytes = size;
    LogLine("Only Movie Size:         " + std::to_string(size) + " bytes");
  }
  if (JobChoices().prepareOnly) return;
  // An encoder that is not available, or a size that leaves the video no
  // bitrate, has failed the job already.
  if (RunningJobFailed()) return;
  if (!EncodedVideoLooksBroken(size)) return;
  // A small result that holds every picture is whole: a still or plain
  // picture (a script of colour bars) needs few bytes, and no encode of it
  // fills the size, so only the window's ceiling holds for the movie.
  if (size > 0 && size != truncatedResult) {
    const int expected =
        ExpectedPictureCount(ReadWholeNumber(ThisJob().source.frameCountText), JobChoices().trimEndFrame);
    const int decoded = LastFrameCount(
        RunToolForOutput(beSweetDir + "ffmpeg.exe", " -i " + QuotedText(ThisJob().workDir + resultName) + " -f null -",
                         ThisJob().workDir));
    if (expected > 0 && decoded + 1 >= expected) {
      LogLine("The picture cannot fill the size: " + resultName + " holds its " + std::to_string(decoded) +
              " pictures in " + std::to_string(size) + " bytes; the movie stays smaller");
      ThisJob().sizeWindowLow = 0;
      return;
    }
  }
  RunFfmpegFallbackEncode(BrokenVideoReason(codec, resultName, size));
}

}  // namespace tolvana
