#pragma once
// The direct ffmpeg formats of GadgetFfmpegEncoding: the source file encoded
// by ffmpeg alone into one of 17 video formats, or one of its audio streams
// extracted into one of 9 audio formats, in place of the codec and container
// of the job.
namespace tolvana {

// Recomputes the bitrate (format variant); for a source that ffmpeg reads
// itself (source types 0, 2, 4, 5, 6, 7 and 9) probes it, builds the picture
// switches and, for the chosen format, the audio switches; writes the
// format's ffmpeg_<format>.bat, runs it and waits, moves ffmpeg's file to the
// output folder as the output name with the format's extension (never over
// an existing file), and copies the batch file's lines into the job log.
// Called by EncodeVideoStage when GadgetFfmpegEncoding is not "NONE".
void RunFfmpegFormatEncode();

}  // namespace tolvana
