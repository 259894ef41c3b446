#pragma once
// The media data of an MP4 file: the bytes of its samples, without the
// file's own index and headers.
#include <cstdint>
#include <string>

namespace tolvana {

// The bytes held by the media data boxes ("mdat") of an MP4 file: what a
// muxer copies of its samples into a movie, which builds an index of its own.
// -1 when the file is missing or is no MP4 whose top-level boxes, from a file
// type box on, fill it exactly and include a movie box ("moov").
std::int64_t Mp4MediaDataBytes(const std::string& path);

}  // namespace tolvana
