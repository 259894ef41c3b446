#pragma once
// A source clip decoded by FFMS2: video frames by number (frame-accurate
// through the index), and the audio of the same file.
#include <ffms.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

struct SourceSettings {
  std::string function;  // the script function, for messages
  std::string path;      // the source file
  bool want_video = true;
  bool want_audio = false;      // the file's audio, when it has some
  bool require_video = true;    // false: a file without video gives an audio clip
  int video_track = -1;         // -1: the first video track
  int audio_track = -1;         // -1: the first audio track
  bool tracks_by_type = false;  // track numbers count the tracks of their type only (0 = the first)
  bool cache = true;            // keep the index (index_cache.h)
  std::string cache_file;       // "" our cache folder
  int threads = -1;             // decoder threads, < 1 automatic
  int seek_mode = FFMS_SEEK_NORMAL;
  std::vector<PixelType> formats;  // formats allowed; empty: all of ours
  int width = -1, height = -1;     // scaled output size; -1 the source's
  int resizer = FFMS_RESIZER_BICUBIC;
  unsigned fps_num = 0, fps_den = 1;  // 0: the source's own rate
  bool convert_fps = false;           // with a rate: frames picked by time (dropped or repeated)
  int frame_count = -1;               // >= 1: that many frames (the last one repeated, or cut)
  std::string timecodes;              // "" or a file to write the video timecodes to
};

// Throws ScriptError "<function>: <message>" when the file cannot be opened
// or has none of what is wanted.
ClipPtr OpenFfmsSource(const SourceSettings& settings);

// Whether a clip OpenFfmsSource made is variable-rate: its frames keep to
// no one rate, the clip runs at the rate most of them keep.
bool IsVariableRateSource(const Clip& clip);

// How many frames the decoders of a clip OpenFfmsSource made were asked
// for so far (a frame it hands on from one run to another is not asked
// again); 0 for another clip. For measuring how often a script decodes.
std::uint64_t FramesAskedOfDecoders(const Clip& clip);

}  // namespace tolvana::fs
