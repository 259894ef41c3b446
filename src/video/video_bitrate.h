#pragma once
// The video bitrate that fills the target size after audio and subtitles,
// in the variant each caller needs; the window of accepted total sizes; and
// the rate factor or quantizer made from the quality spin.
#include <string>

#include "video/encoding_mode_codes.h"

namespace tolvana {

// The callers of ComputeVideoBitrate; each differs in a few steps (the table
// in video_bitrate.cpp).
enum class BitrateVariant {
  VideoStage,           // the final encode
  AutoResize,           // AutoResize samples
  XvidQuantizerSearch,  // XviD quantizer search
  DivxBuilder,          // DivX options: the result in bit/s
  Divx264Builder,       // DivX264 command line
  FfmpegFallback,       // ffmpeg re-encode of a broken result
  FfmpegFormatCommon,   // ffmpeg format encodes, common part
  FfmpegWmv78,          // ffmpeg formats "wmv7", "wmv8"
  FfmpegMpeg4Family,    // ffmpeg formats "mpeg4", "xvid", "h264 High Quality", "h264 Fast"
  FfmpegSnow,           // ffmpeg snow format
};

// Sets videoBitrate (kbit/s, bit/s for the DivX builder) from targetSizeBytes,
// the audio and subtitle sizes, the frame count, duration, frame rate and
// trim, the container and "Specify Bitrate", as the variant says. A trim
// logs the change of rate it makes.
void ComputeVideoBitrate(BitrateVariant variant);

// For an encode at videoBitrate: when the target size leaves the video less
// than 1 kbit/s (the audio and the container take it all), logs why and
// fails the running job, and returns true; an encoder would be handed a rate
// of nothing or below. A typed bitrate ("Specify Bitrate") is the user's own.
bool FailWhenTheSizeLeavesNoBitrate();
// The same for a video bitrate of `kilobits` per second that an encoder is
// about to be handed (an ffmpeg format's rate less its sound).
bool FailWhenTheSizeLeavesNoBitrate(double kilobits);
// FailWhenTheSizeLeavesNoBitrate for a pass of `builder` with `code`, when
// the code aims at the target bitrate (the table of encoding_mode_codes.h);
// a pass at a constant quality needs no bitrate.
bool FailWhenThePassLeavesNoBitrate(ModeCodeBuilder builder, const std::string& code);

// Sets sizeWindowLow and sizeWindowHigh around targetSizeBytes from the
// undersize and oversize percentages.
void SetSizeWindow();

// The quality spin (1 to 100) as an x264 rate factor, 40 - q / 4, and as an
// XviD or DivX quantizer, 12 - square root of (q + 12); two decimals each.
std::string X264RateFactorFromQuality(int quality);
std::string XvidQuantizerFromQuality(int quality);

}  // namespace tolvana
