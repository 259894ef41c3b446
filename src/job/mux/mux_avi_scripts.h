#pragma once
// The files the AVI muxers are driven by, as texts: the edit of AVI-Mux
// GUI's settings file, its muxavi job script, DivXMux's and ffmpeg's command
// lines, and VirtualDubMod's job script with its stream blocks.
#include <string>
#include <vector>

namespace tolvana {

// One line of AVI-Mux GUI's config.ini.amg as the mux leaves it: a line
// holding "MAXFILESIZE" or "NUMBERING" says whether the output is split
// (slices > 1, parts of partMb MB); any other line stays.
std::string AviMuxConfigLine(const std::string& line, int slices, int partMb);

// The line of muxavi that the XviD profile's "muxing" tag gives: "auto"
// takes OpenDML from 2048 MB on; "" for a value the tag does not know.
std::string AviMuxOpenDmlLine(const std::string& muxingTag, int fileSizeMb);

// The kinds (extensions) of converted tracks that muxavi loads.
extern const std::vector<std::string> kAviMuxAudioKinds;

// The muxavi script: `loads` are the full paths of the video and the audio
// files to load, `openDmlLine` "" writes none, `start` is the full path the
// mux writes.
std::vector<std::string> AviMuxScriptLines(const std::vector<std::string>& loads, const std::string& openDmlLine,
                                           int fileSizeMb, int slices, int partMb, const std::string& start);

// The kinds (extensions) of converted tracks that DivXMux is given.
extern const std::vector<std::string> kDivxMuxAudioKinds;

// The delay in ms that a file's name carries ("audio T80 DELAY -120ms.ac3"
// carries -120): the number after "delay" up to the "ms" before the
// extension; 0 when the name holds none.
int DelayInFileName(const std::string& name);

// A path (or another text) as the text of a VirtualDubMod script string:
// every "\" doubled.
std::string VcfPathText(const std::string& path);

// The eleven lines of the stream block `index` of VirtualDubMod.vcf:
// `sourceLine` (the SetSource line, "" for none) and the interleave delay.
std::vector<std::string> VcfStreamBlock(int index, const std::string& sourceLine, int delayMs);
// The SetSource line of an audio file by its extension (mp3, ac3, dts), ""
// for another one.
std::string VcfAudioSourceLine(int index, const std::string& path);

// The comment line of VirtualDubMod.vcf: the title, or the program's own
// line when there is none.
std::string VcfCommentLine(const std::string& title, const std::string& version, const std::string& webPage);
// The video lines between the comment and the save line.
extern const std::vector<std::string> kVcfVideoLines;
// The save line: one file, or parts of partMb MB when slices > 1.
std::string VcfSaveLine(const std::string& target, int slices, int partMb);

}  // namespace tolvana
