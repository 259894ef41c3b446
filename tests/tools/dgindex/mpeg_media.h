#pragma once
// MPEG-2 media for the tests of the indexer, mpeg2source and the MPEG
// roads, made by Debian's ffmpeg: program, transport and elementary streams
// of a test picture with tones, soft-telecined film (a 23.976 fps film
// coded with the 3:2 pulldown flags, as DVDs hold it), and the frames a
// source holds as ffmpeg decodes them, to compare with.
#include <string>
#include <vector>

namespace tolvana::testing {

// Copies an MPEG-2 elementary stream coded progressive at 23.976 fps
// without B frames into `out` with the flags of soft 3:2 pulldown: the
// sequence at 29.97 fps and interlaced, each picture progressive with
// top_field_first and repeat_first_field in the cadence (1,1) (0,0) (0,1)
// (1,0), so that four coded frames show ten fields. False with `error` when
// the stream is not such a stream.
bool MakeSoftTelecine(const std::string& in, const std::string& out, std::string& error);

// The film of MakeSoftTelecine: `frames` frames of 23.976 fps at 720x480
// (moving, so that a field taken from the wrong frame combs), as an
// elementary stream.
void MakeSoftTelecineStream(const std::string& m2v, int frames);

// The MD5 of each frame ffmpeg decodes from a file or a script's Y4M, in
// order, every frame as it is coded (no frame repeated or dropped for the
// rate); with `repeatFields` the pulldown flags are applied first.
std::vector<std::string> DecodedFrameMd5s(const std::string& path, bool repeatFields = false);

// The MD5 of each frame a script makes, rendered by our avsrender.
std::vector<std::string> ScriptFrameMd5s(const std::string& scriptPath);

// Runs our indexer (dist/bin/dgindex) with these arguments; its output and
// exit code.
struct DgindexResult {
  int code = -1;
  std::string out;
  std::string err;
};
DgindexResult RunDgindexTool(const std::vector<std::string>& args);

}  // namespace tolvana::testing
