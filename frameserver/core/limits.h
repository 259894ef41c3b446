#pragma once
// What a clip may hold: picture size, frame bytes, frame count, frame rate
// and sound; and how long a script's string may grow. Within these limits every computation on pixel offsets, frame
// numbers and sample positions stays inside the integers that hold it, and
// a frame inside what one process can allocate. A script that asks for more
// gets a ScriptError when the clip is made; the limits are checked there,
// never per pixel or per frame.
#include <cstdint>
#include <string>

#include "frameserver/core/function_registry.h"
#include "frameserver/core/video_info.h"

namespace tolvana::fs {

// Width and height of a picture: 16384 pixels. zimg takes it, and 16384
// rows of 16384 RGB32 pixels keep row * pitch below 2^31.
constexpr int kMaxFrameDimension = 16384;
// The bytes of one frame, every plane counted: 256 MiB (an 8K RGB32
// picture has 133 MB, a 16384 x 16384 Y8 one exactly 256 MiB).
constexpr std::int64_t kMaxFrameBytes = std::int64_t{256} << 20;
// Frames of a clip: ten million, 111 hours at 25 frames a second.
constexpr int kMaxFrameCount = 10'000'000;
// The numerator and the denominator of a frame rate: what a script's int holds.
constexpr std::uint64_t kMaxRateTerm = 2147483647;
// Audio: up to 1 MHz, 64 channels, 2^40 samples (more than 250 days at 48 kHz).
constexpr int kMaxAudioRate = 1'000'000;
constexpr int kMaxAudioChannels = 64;
constexpr std::int64_t kMaxAudioSamples = std::int64_t{1} << 40;
// Clips one on another, from a source to the clip a call makes: 1000. Frame
// requests, and the clips' destruction, nest as deep as the graph.
constexpr int kMaxClipDepth = 1000;
// A string value of a script: 16 MiB (FillStr, "+" and the string functions).
constexpr std::size_t kMaxStringLength = std::size_t{16} << 20;

// The bytes a frame of this size and format takes (rows aligned as Frame
// lays them out); sizes of 0 or less give 0.
std::int64_t FrameBytes(std::int64_t width, std::int64_t height, PixelType type);

// What of `vi` lies beyond the limits ("" when nothing does): the picture
// size, the frame bytes, the frame count, the rate or the sound.
std::string ClipLimitProblem(const VideoInfo& vi);

// Argument checks for filters: each fails the call with the problem.
// A picture of width x height in `type`: positive, within the dimension and
// the frame-byte limits.
void RequireFrameSize(const CallArgs& args, std::int64_t width, std::int64_t height, PixelType type);
// A frame count, 0 to kMaxFrameCount, returned as an int.
int RequireFrameCount(const CallArgs& args, std::int64_t frames);
// Sets `vi`'s rate to numerator / denominator in lowest terms: both
// positive and, once reduced, at most kMaxRateTerm.
void SetRateOrFail(const CallArgs& args, VideoInfo& vi, std::uint64_t numerator, std::uint64_t denominator);

}  // namespace tolvana::fs
