#pragma once
// What an hcenc.ini asks for ("*KEYWORD value" lines) and the ffmpeg
// MPEG-2 encode that does it: the rate (an average bitrate in two passes with
// its maximum, or a constant quality), the GOP, the picture's aspect and
// fields, the quantizer matrix, the DC precision, the VBV buffer of a DVD.
#include <string>
#include <vector>

namespace tolvana::hcenc {

struct Settings {
  std::string input, output, logFile;
  int bitrateKbps = 0, maxBitrateKbps = 0;
  bool constantQuality = false;
  double cq = 0;
  int cqMaxBitrateKbps = 0;
  double cqBFactor = 0;
  std::string aspect = "4:3";
  int gopLength = 15;  // *AUTOGOP, or N of *GOP
  int bFrames = 2;     // M - 1 of *GOP
  bool closedGops = false;
  int dcPrecision = 8;
  std::string matrix = "mpeg";
  bool interlaced = false;
  int topFieldFirst = -1;  // -1 as the input says, 1 *TFF, 0 *BFF
  std::string profile = "NORMAL";
  bool sceneChanges = true;
  bool vbv = true;
  bool alternateScan = false;
  std::vector<int> chapterFrames;  // frames that begin a chapter: a closed GOP starts there
  std::vector<std::string> ignored;  // keywords taken without effect
};

// Reads the lines of hcenc.ini. False with the reason for an unknown
// keyword, a value out of range, no input or output, no bitrate in bitrate
// mode.
bool ParseIni(const std::vector<std::string>& lines, Settings& settings, std::string& error);

// The 64 intra and 64 inter values (row order) of a matrix keyword; false
// for a keyword the encoder does not know.
bool MatrixOf(const std::string& keyword, std::vector<int>& intra, std::vector<int>& inter);
// The matrix keywords, in the order of the settings window's list.
const std::vector<std::string>& MatrixKeywords();

// ffmpeg's arguments (after "-i pipe:0") for pass `pass` (0: the only one,
// 1 or 2 of two) writing the output; `passLog` names the statistics.
std::vector<std::string> FfmpegArguments(const Settings& settings, int pass, const std::string& passLog);

// The DVD's video buffer, in bits (224 KiB).
constexpr int dvdVbvBits = 1835008;

}  // namespace tolvana::hcenc
