#pragma once
// The frame rate a container states for one of its video streams, read
// from its headers through libavformat: an AVI's stream header (rate /
// scale), a Matroska track's default duration, an MP4 track's constant
// sample duration, an MPEG stream's sequence header; for other containers
// the rate libavformat gives the stream. Never an average of the frames'
// times.
#include <string>

#include "frameserver/mpeg/video_headers.h"

namespace tolvana::fs {

// 0/1 when the file cannot be opened, `stream` is no video stream, or its
// container states no rate.
mpeg::Rate StatedFrameRate(const std::string& path, int stream);

}  // namespace tolvana::fs
