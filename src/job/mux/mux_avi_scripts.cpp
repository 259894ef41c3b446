// The settings edit and the job scripts of the AVI muxers.
#include "job/mux/mux_avi_scripts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tolvana {

// Used in two ways: on the lines read from the settings file, and by AviMuxScriptLines, which
// passes the bare keyword to get the same setting for the job script. A match replaces the whole
// line, so whatever else stood on it is dropped. With 2 slices of 700 MB the results are
// "MAXFILESIZE ON 700" and "NUMBERING ON".
std::string AviMuxConfigLine(const std::string& line, int slices, int partMb) {
  const bool split = slices > 1;
  if (line.find("MAXFILESIZE") != std::string::npos)
    return split ? "MAXFILESIZE ON " + std::to_string(partMb) : "MAXFILESIZE OFF";
  if (line.find("NUMBERING") != std::string::npos) return split ? "NUMBERING ON" : "NUMBERING OFF";
  return line;
}

// The tag wins over the size except for "auto", where 2047 gives "OPENDML 0" and 2048 gives
// "OPENDML 1". An empty result makes AviMuxScriptLines leave the line out.
std::string AviMuxOpenDmlLine(const std::string& muxingTag, int fileSizeMb) {
  if (muxingTag == "auto") return fileSizeMb >= 2048 ? "OPENDML 1" : "OPENDML 0";
  if (muxingTag == "avi10") return "OPENDML 0";
  if (muxingTag == "opendml") return "OPENDML 1";
  return "";
}

// Written without the dot, as ConvertedTracks compares them with the bare extension, ignoring
// case. Their order here has no effect on the order of the tracks.
const std::vector<std::string> kAviMuxAudioKinds = {"mp3", "mpa", "ac3"};

// The video has to be the first entry of `loads`, because the script selects file 1 before it adds
// the video source.
std::vector<std::string> AviMuxScriptLines(const std::vector<std::string>& loads, const std::string& openDmlLine,
                                           int fileSizeMb, int slices, int partMb, const std::string& start) {
  std::vector<std::string> lines = {"CLEAR"};
  for (const std::string& load : loads) lines.push_back("LOAD " + load);
  lines.insert(lines.end(), {"SELECT FILE 1", "ADD VIDEOSOURCE", "SET INPUT OPTIONS",
                             "SET OPTION MP3 VERIFY CBR ALWAYS", "SET OPTION MP3 VERIFY RESDLG OFF",
                             "SET OUTPUT OPTIONS", "WITH SET OPTION"});
  if (!openDmlLine.empty()) lines.push_back(openDmlLine);
  lines.insert(lines.end(), {"RECLISTS 0", "AUDIO INTERLEAVE 3 FR", "AVI ADDJUNKBEFOREHEADERS 0", "PRELOAD 200",
                             "WITH AUDIO", "NAME 1 english", "END WITH", "OVERWRITEDLG 0", "CLOSEAPP 1", "DONEDLG 0",
                             "ALL AUDIO 1", "LEGACY 0"});
  // This depends on the size alone, not on the profile tag: at 3000 MB a tag of "avi10" still
  // gives "RECLISTS 1" beside "OPENDML 0".
  lines.push_back(fileSizeMb >= 2048 ? "RECLISTS 1" : "RECLISTS 0");
  // Bare keywords are enough here, since AviMuxConfigLine builds the full line from the slices and
  // the part size. That keeps the script in step with the edited settings file.
  lines.push_back(AviMuxConfigLine("NUMBERING", slices, partMb));
  lines.push_back(AviMuxConfigLine("MAXFILESIZE", slices, partMb));
  lines.push_back("END WITH");
  // START closes the script, after the options it is to run with. The path is written without
  // quotes.
  lines.push_back("START " + start);
  return lines;
}

const std::vector<std::string> kDivxMuxAudioKinds = {"mp3", "ac3"};

int DelayInFileName(const std::string& name) {
  std::string lower = name;
  // The copy keeps its length, so a position found in it also holds in `name`. Taking unsigned
  // char keeps tolower defined for characters above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t found = lower.find("delay");
  const long p = found == std::string::npos ? 0 : static_cast<long>(found) + 1;
  const std::size_t dot = name.rfind('.');
  const long e = dot == std::string::npos ? 0 : static_cast<long>(name.size() - dot - 1);
  // The 8 stands for what surrounds the number: "elay" (4), the blank (1), "ms" (2) and the dot
  // (1). For "audio T80 DELAY -120ms.ac3" the size is 26, p is 11 and e is 3, so length is 4 and
  // from is 16, which cuts out "-120".
  const long length = static_cast<long>(name.size()) - p - e - 8;
  const long from = p + 5;  // character p + 6, counted from 1
  // Must come before substr: a negative length would turn into a huge count there, and a start
  // beyond the end would throw.
  if (length <= 0 || from >= static_cast<long>(name.size())) return 0;
  return static_cast<int>(std::strtol(name.substr(from, length).c_str(), nullptr, 10));
}

// Apply it once per text, as a second pass would double the backslashes again. VcfAudioSourceLine
// and VcfSaveLine call it themselves and take plain paths. A double quote passes through
// unchanged.
std::string VcfPathText(const std::string& path) {
  std::string text;
  for (const char c : path) {
    text += c;
    if (c == '\\') text += c;
  }
  return text;
}

// The index in `sourceLine` has to be the same as `index`, since the source line is put in as it
// comes. The delay becomes the last argument of SetInterleave, such as
// "SetInterleave(1,500,1,0,-120);".
std::vector<std::string> VcfStreamBlock(int index, const std::string& sourceLine, int delayMs) {
  const std::string stream = "VirtualDub.stream[" + std::to_string(index) + "].";
  std::vector<std::string> lines;
  if (!sourceLine.empty()) lines.push_back(sourceLine);
  lines.insert(lines.end(), {stream + "DeleteComments(1);", stream + "AdjustChapters(1);", stream + "SetMode(0);",
                             stream + "SetInterleave(1,500,1,0," + std::to_string(delayMs) + ");",
                             stream + "SetClipMode(1,1);", stream + "SetConversion(0,0,0,0,0);",
                             stream + "SetVolume();", stream + "SetCompression();", stream + "EnableFilterGraph(0);",
                             stream + "filters.Clear();"});
  return lines;
}

// The extension is compared with its case, so only lower-case endings match. For another kind the
// empty result makes VcfStreamBlock write its block without a source line.
std::string VcfAudioSourceLine(int index, const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::string kind;
  if (extension == "mp3") kind = "0x00000202,1";
  if (extension == "ac3") kind = "0x00000203,0";
  if (extension == "dts") kind = "0x00000205,0";
  if (kind.empty()) return "";
  return "VirtualDub.stream[" + std::to_string(index) + "].SetSource(\"" + VcfPathText(path) + "\"," + kind + ");";
}

// The title goes in as it is, so the caller has to double its backslashes first.
std::string VcfCommentLine(const std::string& title, const std::string& version, const std::string& webPage) {
  if (title.empty())
    return "VirtualDub.video.AddComment(0x00000005,\"ISFT\",\"Done with Tolvana! " + version + " " + webPage +
           "\");";
  return "VirtualDub.video.AddComment(0x00000003,\"ISFT\",\"" + title + "\");";
}

const std::vector<std::string> kVcfVideoLines = {
    "VirtualDub.video.AdjustChapters(1);", "VirtualDub.video.SetDepth(24,24);",
    "VirtualDub.video.SetMode(0);",        "VirtualDub.video.SetFrameRate(0,1);",
    "VirtualDub.video.SetIVTC(0,0,-1,0);", "VirtualDub.video.SetCompression();",
    "VirtualDub.video.filters.Clear();"};

// `target` is a plain path and is escaped here. Two slices of 700 MB end the line with ",700,0);",
// while a count of 1 or less saves a single file.
std::string VcfSaveLine(const std::string& target, int slices, int partMb) {
  if (slices <= 1) return "VirtualDub.SaveAVI(\"" + VcfPathText(target) + "\");";
  return "VirtualDub.SaveSegmentedAVI(\"" + VcfPathText(target) + "\"," + std::to_string(partMb) + ",0);";
}

}  // namespace tolvana
