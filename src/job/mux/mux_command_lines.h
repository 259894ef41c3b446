#pragma once
// The command lines and the tsMuxeR job file of the MKV, MP4 and M2TS
// branches, built from the mux pieces and the job's mux switches.
#include <string>
#include <vector>

#include "job/mux/mux_switches.h"

namespace tolvana {

// mkvmerge's default-duration switch for the raw stream, by the first five
// characters of the frame-rate text (a 1000/1001 rate as its exact
// fraction, others in thousandths), with keepAspectSwitch appended; a
// frame-rate change "<num>,<den>" (not "NONE") replaces it.
std::string MkvDurationSwitch(const std::string& fps, const std::string& keepAspectSwitch,
                              const std::string& changeFps);
// The frame-rate parameter of the video line of m2ts.meta (", fps=25",
// ", fps=59.94").
std::string M2tsFpsParameter(const std::string& fps);

// mkvmerge's parameters (the command after the program path):
// -o "<outputPath>"<duration><display size> --track-name -1:"<name>" <aspect><split><chapters>"<videoPath>"
// <tracks...><title>
std::string MkvMergeParameters(const std::string& outputPath, const std::string& durationSwitch,
                               const std::string& videoPath, const MuxPieces& pieces);
// MP4Box's command after the program path:
// <device> -add "<videoPath>"<par><chapters> <tracks...><split><subs><ext> -fps <fps7> -new "<newPath>"
std::string Mp4BoxParameters(const std::string& videoPath, const std::string& newPath, const MuxPieces& pieces);

// The audio line of m2ts.meta for a track's output file (in workDir), or ""
// for a type tsMuxeR is not given. "mp4" names the extracted AAC stream.
std::string M2tsAudioLine(const std::string& work, const std::string& file, const std::string& language, int track);
// The MUXOPT line and the video line of m2ts.meta: videoStreamFile, an
// MPEG-2 stream (.m2v) or else H.264.
std::vector<std::string> M2tsHeaderLines(const std::string& work, const std::string& fpsParameter);

}  // namespace tolvana
