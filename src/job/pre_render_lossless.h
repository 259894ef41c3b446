#pragma once
// "PreProcess to Lossless": the whole source converted by ffmpeg into
// workDir lossless.avi (HuffYUV video, 32-bit PCM audio) through
// prerender.bat and its hidden launcher, after which the job reads the source
// as a plain container from that file.
#include <string>

namespace tolvana {

// The line of prerender.bat: the quoted ffmpeg of the BeSweet folder, the
// source, the codecs ("-ac 6" on the second try), the frame rate, the output.
std::string PreRenderBatchLine(const std::string& ffmpeg, const std::string& source, const std::string& fps,
                               const std::string& output, bool sixChannels);

// Renders; when lossless.avi is smaller than 500000 bytes it renders once
// more with six audio channels. Then sourceType becomes 4 with sourceFilter
// 3 (4 with "Use FFmpegSource"). The job fails when ffmpeg ends with an
// error (a full disk) or the file stays that small.
void PreRenderLossless();

}  // namespace tolvana
