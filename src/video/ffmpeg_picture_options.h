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
// and aspect that ProbeFfmpegSource refreshed. The heights of the width
// choice follow the shape of the picture the crop switches leave, so that a
// cropped (letterboxed) picture is scaled, not stretched to the frame's
// shape; the re-encode (Fallback) rounds them as the job's script rounds its
// height (to the nearest multiple of 8, or of 16 with "MOD16 Crop"), the
// format encodes in steps of 16. Every switch begins with a blank. An AviSynth script source keeps
// no automatic crop (Fallback) or no automatic crop and size at all (Format).
void BuildFfmpegPictureOptions(FfmpegEncodeVariant variant);

}  // namespace tolvana
