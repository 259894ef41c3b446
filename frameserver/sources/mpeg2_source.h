#pragma once
// mpeg2source on an index project of our MPEG-2 indexer: the frames as a
// user of that indexer's decoder expects them with the pulldown flags
// honoured (Field_Operation=0). Each shown frame is woven of a top and a
// bottom field of the coded frames in display order, so a soft-telecined
// film comes out at the stream's 29.97 frames a second with its two combed
// frames in five, as stored, for the inverse telecine to undo. Frames are
// decoded by libavcodec from the groups of the project: a request goes to
// the group that holds the frame (the group before it when the frame's
// group is open) and decodes forward, so every frame is the same whatever
// the order of the requests.
#include <string>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

class CallArgs;

// The clip, or nullptr when the project holds no group lines. Throws
// ScriptError "mpeg2source: ..." when it cannot be played.
ClipPtr OpenMpeg2Project(const std::string& path, const CallArgs& args);

}  // namespace tolvana::fs
