#pragma once
// The direct ffmpeg formats of GadgetFfmpegEncoding: the source file encoded
// by ffmpeg alone into one of 17 video formats, or one of its audio streams
// extracted into one of 9 audio formats, in place of the codec and container
// of the job.
#include <string>

namespace tolvana {

// Recomputes the bitrate (format variant); for a source that ffmpeg reads
// itself (source types 0, 2, 4, 5, 6, 7 and 9) probes it, builds the picture
// switches and, for the chosen format, the audio switches; writes the
// format's ffmpeg_<format>.bat, runs it and waits, moves ffmpeg's file to the
// output folder as the output name with the format's extension (never over
// an existing file), and copies the batch file's lines into the job log.
// Called by EncodeVideoStage when GadgetFfmpegEncoding is not "NONE".
void RunFfmpegFormatEncode();
// Whether the format `entry` encodes its picture at the bitrate of the target
// size (not a fixed rate or a lossless picture, not an audio extraction).
bool FfmpegFormatFillsTheSize(const std::string& entry);
// The codecs libavcodec names in the movie of the video format `entry`: its
// video and the sound of its audio switches ("" for an unknown entry).
void FfmpegFormatCodecs(const std::string& entry, std::string& video, std::string& audio);

}  // namespace tolvana
