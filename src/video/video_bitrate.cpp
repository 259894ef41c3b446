#include "video/video_bitrate.h"

#include <cmath>
#include <cstdint>

#include "app/state/gadgets.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

// What is divided over the duration.
enum class BaseRate {
  Full,                    // target less audio, half the subtitles and 24 bytes a frame
  WithoutFrameAllowance,   // target less audio and half the subtitles
  TargetOnly,              // the whole target
  TargetLessAudioBitrate,  // the whole target, less the first track's audio bitrate
};

// What "Specify Bitrate" puts in place of the computed rate.
enum class SpecifiedRate {
  NotApplied,
  Text,                        // the text of GadgetBitrate
  WholeNumber,                 // its integer value
  WholeNumberPlusAudioBitrate  // its integer value plus that of GadgetAudioBitrateValue1
};

struct VariantRow {
  BitrateVariant variant;
  BaseRate base;
  bool trim;            // a trimmed movie gets the rate of its shorter length
  bool m2ts;            // an M2TS output gets the whole movie's rate less 6 per cent
  bool wmvClearsAudio;  // codec "WMV": the audio sizes are set to 0 first
  SpecifiedRate specified;
  bool bitsPerSecond;  // the result is written in bit/s
};

constexpr VariantRow variantRows[] = {
    {BitrateVariant::VideoStage, BaseRate::Full, true, true, true, SpecifiedRate::Text, false},
    {BitrateVariant::AutoResize, BaseRate::Full, true, false, true, SpecifiedRate::Text, false},
    {BitrateVariant::XvidQuantizerSearch, BaseRate::WithoutFrameAllowance, true, false, false,
     SpecifiedRate::NotApplied, false},
    {BitrateVariant::DivxBuilder, BaseRate::Full, true, false, false, SpecifiedRate::Text, true},
    {BitrateVariant::Divx264Builder, BaseRate::Full, true, false, false, SpecifiedRate::Text, false},
    {BitrateVariant::FfmpegFallback, BaseRate::Full, false, false, false, SpecifiedRate::Text, false},
    {BitrateVariant::FfmpegFormatCommon, BaseRate::WithoutFrameAllowance, false, false, false,
     SpecifiedRate::WholeNumber, false},
    {BitrateVariant::FfmpegWmv78, BaseRate::TargetOnly, false, false, false, SpecifiedRate::WholeNumberPlusAudioBitrate,
     false},
    {BitrateVariant::FfmpegMpeg4Family, BaseRate::TargetOnly, false, false, false, SpecifiedRate::Text, false},
    {BitrateVariant::FfmpegSnow, BaseRate::TargetLessAudioBitrate, false, false, false, SpecifiedRate::NotApplied,
     false},
};

// What a container costs a frame of the picture, set aside from the target:
// an AVI's chunk header and index entry take 24 bytes, as does an MP4's index
// of the picture and of one audio track; Matroska's block headers, clusters
// and cues take 15 (measured on mkvmerge's movies of H.264 at 25 fps: 11
// bytes a picture, and 3.5 for the laced frames of one AAC track).
struct ContainerFrameCost {
  const char* container;  // GadgetContainer text
  double bytesPerFrame;
};
constexpr ContainerFrameCost containerFrameCosts[] = {{"MKV", 15}};
constexpr double perFrameAllowance = 24;  // every other container
// The constants are taken in single precision.
const double sizeShare = 0.999f;
const double trimReserve = 1.05f;
// A transport stream's packets: 192 bytes of Blu-ray's packet (its 4-byte
// time stamp and the 4-byte header of the stream's own packet) for 184 bytes
// of payload, video and audio alike.
const double m2tsReserve = 192.0f / 184.0f;
// What a transport stream costs besides its packets' share of the payload:
// the tables, the clock references, the PES headers, the stuffing of each
// PES' last packet and the ADTS headers of AAC, in bytes per second
// (measured at 25 frames a second, 150 s of 720p from 0.14 to 0.93 Mbit/s
// with 70 kbit/s of AAC: 6,400 to 6,600 beside the 24 bytes a frame). A
// share of 6 % left movies 1.3 % short of their size at 1 Mbit/s.
constexpr double m2tsBytesPerSecond = 6500;

const VariantRow& RowOf(BitrateVariant variant) {
  for (const VariantRow& row : variantRows)
    if (row.variant == variant) return row;
  return variantRows[0];
}

// A result as the calculation keeps it: rounded to a 32-bit float.
double Single(double value) { return static_cast<float>(value); }

double FrameAllowance() {
  const std::string container = JobChoices().container;
  for (const ContainerFrameCost& cost : containerFrameCosts)
    if (container == cost.container) return cost.bytesPerFrame;
  return perFrameAllowance;
}

// Target less both audio tracks and half the subtitles.
double PayloadBytes() {
  return static_cast<double>(ThisJob().size.targetSizeBytes) - ThisJob().audio1SizeBytes - ThisJob().audio2SizeBytes -
         ThisJob().subtitleSizeBytes / 2.0;
}

double BaseRateValue(BaseRate base) {
  const double frames = ReadDecimalNumber(ThisJob().source.frameCountText);
  const double duration = ThisJob().source.durationSeconds;
  switch (base) {
    case BaseRate::Full:
      return (PayloadBytes() - FrameAllowance() * frames) * sizeShare / duration * 8 / 1000;
    case BaseRate::WithoutFrameAllowance:
      return PayloadBytes() * sizeShare / duration * 8 / 1000;
    case BaseRate::TargetOnly:
      return static_cast<double>(ThisJob().size.targetSizeBytes) * sizeShare / duration * 8 / 1000;
    case BaseRate::TargetLessAudioBitrate:
      return static_cast<double>(ThisJob().size.targetSizeBytes) * sizeShare / duration * 8 / 1000 -
             ReadWholeNumber(JobChoices().audioTracks[0].bitrate);
  }
  return 0;
}

// The rate of the trimmed length: no per-frame allowance, 5 per cent kept back.
void ApplyTrim() {
  const double seconds =
      ReadDecimalNumber(JobChoices().trimEndFrame) / static_cast<double>(ReadDecimalNumber(ThisJob().source.fpsText));
  const double trimmed = Single(PayloadBytes() / trimReserve / seconds * 8 / 1000);
  const long long truncated = std::isfinite(trimmed) ? static_cast<long long>(std::trunc(trimmed)) : 0;
  LogLine("Bitrate Reduction due to Trim:    " + std::to_string(truncated - ReadWholeNumber(ThisJob().videoBitrate)));
  ThisJob().videoBitrate = WholeNumberText(trimmed);
}

// An M2TS output: the whole movie's duration, the packets' share kept back.
// The audio is packetised too, so it takes its share of the reserve.
void ApplyM2ts() {
  const double frames = ReadDecimalNumber(ThisJob().source.frameCountText);
  const double duration = ThisJob().source.durationSeconds;
  const double audioReserve =
      (m2tsReserve - 1) * (static_cast<double>(ThisJob().audio1SizeBytes) + ThisJob().audio2SizeBytes);
  const double rate = (PayloadBytes() - audioReserve - FrameAllowance() * frames - m2tsBytesPerSecond * duration) /
                      duration * 8 / 1000 / m2tsReserve;
  ThisJob().videoBitrate = WholeNumberText(Single(rate));
}

void ApplySpecified(SpecifiedRate specified) {
  const std::string typed = JobChoices().bitrate;
  switch (specified) {
    case SpecifiedRate::NotApplied:
      return;
    case SpecifiedRate::Text:
      ThisJob().videoBitrate = typed;
      return;
    case SpecifiedRate::WholeNumber:
      ThisJob().videoBitrate = std::to_string(ReadWholeNumber(typed));
      return;
    case SpecifiedRate::WholeNumberPlusAudioBitrate:
      ThisJob().videoBitrate =
          std::to_string(std::int64_t{ReadWholeNumber(typed)} + ReadWholeNumber(JobChoices().audioTracks[0].bitrate));
      return;
  }
}

}  // namespace

void ComputeVideoBitrate(BitrateVariant variant) {
  const VariantRow& row = RowOf(variant);
  if (row.wmvClearsAudio && JobChoices().encoder == "WMV") {
    ThisJob().audio1SizeBytes = 0;
    ThisJob().audio2SizeBytes = 0;
  }
  ThisJob().videoBitrate = WholeNumberText(Single(BaseRateValue(row.base)));
  if (row.trim && !JobChoices().trimEndFrame.empty()) ApplyTrim();
  if (row.m2ts && JobChoices().container == "M2TS") ApplyM2ts();
  if (JobChoices().specifyBitrate) ApplySpecified(row.specified);
  if (row.bitsPerSecond)
    ThisJob().videoBitrate = std::to_string(std::int64_t{ReadWholeNumber(ThisJob().videoBitrate)} * 1000);
}

bool FailWhenTheSizeLeavesNoBitrate() {
  return FailWhenTheSizeLeavesNoBitrate(ReadDecimalNumber(ThisJob().videoBitrate));
}

bool FailWhenTheSizeLeavesNoBitrate(double kilobits) {
  if (JobChoices().specifyBitrate || kilobits >= 1) return false;
  LogAndFailRunningJob("video bitrate: the target size of " + WholeNumberText(ThisJob().size.targetSizeBytes) +
                       " bytes leaves no bitrate for the video (" + WholeNumberText(static_cast<float>(kilobits)) +
                       " kbit/s after the audio and the container's share)");
  return true;
}

bool FailWhenThePassLeavesNoBitrate(ModeCodeBuilder builder, const std::string& code) {
  return RateAimOf(builder, code) == RateAim::TargetBitrate && FailWhenTheSizeLeavesNoBitrate();
}

void SetSizeWindow() {
  const double target = ThisJob().size.targetSizeBytes;
  const int under = ReadWholeNumber(JobChoices().undersizePercent);
  const int over = ReadWholeNumber(JobChoices().oversizePercent);
  ThisJob().sizeWindowLow = static_cast<float>(target - target / 100 * under);
  ThisJob().sizeWindowHigh = static_cast<float>(target + target / 100 * over);
}

std::string X264RateFactorFromQuality(int quality) { return DecimalText(Single(40 - quality / 4.0), 2); }

std::string XvidQuantizerFromQuality(int quality) { return DecimalText(Single(12 - std::sqrt(quality + 12.0)), 2); }

}  // namespace tolvana
