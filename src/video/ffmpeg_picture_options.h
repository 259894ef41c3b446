#pragma once
// The picture switches of the two encodes that hand the source file itself to
// ffmpeg (the fallback re-encode and the format encodes): what the job's
// script would have done to the picture (crop, size, deinterlace), as ffmpeg
// switches.
namespace tolvana {

// The two encodes differ in a few steps of the picture switches and in their
// bitrate variant.
enum class FfmpegEncodeVariant {
  Fallback,  // RunFfmpegFallbackEncode
  Format,    // RunFfmpegFormatEncode
};

// Builds ffmpegPictureOptions from the automatic crop, the width choice or
// the manual crop and size, and the deinterlace code. Reads the width, height
// and aspect that ProbeFfmpegSource refreshed. Every switch begins with a
// blank. An AviSynth script source keeps no automatic crop (Fallback) or no
// automatic crop and size at all (Format).
void BuildFfmpegPictureOptions(FfmpegEncodeVariant variant);

}  // namespace tolvana
