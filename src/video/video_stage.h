#pragma once
// The video step of a job.
#include <string>

namespace tolvana {

// Computes the final bitrate and the accepted size window, runs the encoder
// of the chosen codec (or the ffmpeg format encode), logs the size of the
// result, and has a missing or implausible result encoded again with ffmpeg.
// A result under the plausible size that decodes to every picture of the
// source is kept, and the window then has no floor.
// Called once per job, after movie.avs has been written.
void EncodeVideoStage();

// Is an encoder's result of this size (-1: missing) to be encoded again?
// Missing, under 100000 bytes, or exactly 16777216 bytes.
bool EncodedVideoLooksBroken(long long sizeBytes);

// The pictures of ffmpeg's last progress report in `printed` ("frame=  300
// fps=..."); -1 when it holds none.
int LastFrameCount(const std::string& printed);

// The pictures an encode of the source is to hold: its frames, or up to the
// trim's last frame.
int ExpectedPictureCount(int sourceFrames, const std::string& trimEnd);

// Why the encode of `codec` failed whose result `resultName` has `sizeBytes`
// (-1: missing): x264's first error line for "X264" when its last run failed,
// else what the result looks like.
std::string BrokenVideoReason(const std::string& codec, const std::string& resultName, long long sizeBytes);

// bestWidthText = the width chosen in GadgetOutputWidth (the source width for
// "AutoCrop Only"); "Automatic" and "NONE" leave it as it is.
void TakeChosenOutputWidth();

}  // namespace tolvana
