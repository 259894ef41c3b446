#include "hcenc_ini.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tolvana::hcenc {

namespace {

// The default intra matrix of MPEG-2, row order.
constexpr int mpegIntra[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
                               34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
                               35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// Each keyword's matrices, made from the MPEG ones: the intra slope scaled by
// `intra` (its DC entry kept at 8), the inter matrix rising by `inter` per
// diagonal from 16. Steeper matrices spend fewer bits on fine detail.
struct MatrixRow {
  const char* keyword;
  double intra;
  double inter;
};
constexpr MatrixRow matrixRows[] = {
    {"mpeg", 1.0, 0.0},    {"hc", 0.8, 0.5},          {"hclow", 1.1, 0.8},    {"qlb", 0.7, 0.3},
    {"notch", 0.9, 0.6},   {"author1", 0.6, 0.4},     {"author2", 0.5, 0.3},  {"hvsgood", 0.75, 1.0},
    {"hvsbetter", 0.65, 0.8}, {"hvsbest", 0.55, 0.6}, {"author6", 0.85, 0.7}, {"author7", 0.95, 1.2},
    {"studio1", 0.7, 1.0}, {"studio2", 0.6, 0.9},     {"studio3", 0.5, 0.7},  {"mpegstd", 1.0, 0.0},
};

bool ReadWhole(const std::string& text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end) return false;
  value = static_cast<int>(number);
  return true;
}

bool ReadNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && !*end && std::isfinite(value);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string List(const std::vector<int>& values) {
  std::string text;
  for (const int v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

}  // namespace

const std::vector<std::string>& MatrixKeywords() {
  static const std::vector<std::string> keywords = [] {
    std::vector<std::string> all;
    for (const MatrixRow& row : matrixRows) all.push_back(row.keyword);
    return all;
  }();
  return keywords;
}

bool MatrixOf(const std::string& keyword, std::vector<int>& intra, std::vector<int>& inter) {
  for (const MatrixRow& row : matrixRows) {
    if (keyword != row.keyword) continue;
    intra.assign(64, 0);
    inter.assign(64, 0);
    for (int i = 0; i < 64; ++i) {
      intra[i] = i == 0 ? 8 : std::max(1, static_cast<int>(std::lround(16 + (mpegIntra[i] - 16) * row.intra)));
      inter[i] = std::min(255, static_cast<int>(std::lround(16 + (i / 8 + i % 8) * row.inter)));
    }
    return true;
  }
  return false;
}

bool ParseIni(const std::vector<std::string>& lines, Settings& s, std::string& error) {
  for (const std::string& raw : lines) {
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] != '*') {
      error = "a line of hcenc.ini is \"*KEYWORD [value]\", not \"" + line + "\"";
      return false;
    }
    const std::size_t blank = line.find_first_of(" \t");
    const std::string keyword = Upper(line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1));
    const std::string value = blank == std::string::npos ? "" : Trimmed(line.substr(blank));
    auto bad = [&](const char* what) {
      error = "*" + keyword + " takes " + what + ", not \"" + value + "\"";
      return false;
    };
    int number = 0;
    if (keyword == "INFILE") s.input = value;
    else if (keyword == "OUTFILE") s.output = value;
    else if (keyword == "LOGFILE") s.logFile = value;
    else if (keyword == "BITRATE") { if (!ReadWhole(value, s.bitrateKbps) || s.bitrateKbps <= 0) return bad("a bitrate in kbit/s"); }
    else if (keyword == "MAXBITRATE") { if (!ReadWhole(value, s.maxBitrateKbps) || s.maxBitrateKbps < 0) return bad("a bitrate in kbit/s"); }
    else if (keyword == "CQ") {
      if (!ReadNumber(value, s.cq) || s.cq < 1 || s.cq > 31) return bad("a quantizer from 1 to 31");
      s.constantQuality = true;
    } else if (keyword == "CQ_MAXBITRATE") { if (!ReadWhole(value, s.cqMaxBitrateKbps) || s.cqMaxBitrateKbps < 0) return bad("a bitrate in kbit/s"); }
    else if (keyword == "CQ_BFACTOR") { if (!ReadNumber(value, s.cqBFactor) || s.cqBFactor <= 0) return bad("a factor above 0"); }
    else if (keyword == "ASPECT") {
      if (value != "1:1" && value != "4:3" && value != "16:9" && value != "2.21:1") return bad("1:1, 4:3, 16:9 or 2.21:1");
      s.aspect = value;
    } else if (keyword == "AUTOGOP") {
      if (!ReadWhole(value, s.gopLength) || s.gopLength < 1 || s.gopLength > 300) return bad("a GOP length");
    } else if (keyword == "GOP") {
      std::istringstream words(value);
      int m = 0;
      if (!(words >> s.gopLength >> m) || s.gopLength < 1 || m < 1 || m > 4 || m > s.gopLength) return bad("N M");
      s.bFrames = m - 1;
    } else if (keyword == "CLOSEDGOPS") s.closedGops = true;
    else if (keyword == "DC_PREC") {
      if (!ReadWhole(value, s.dcPrecision) || s.dcPrecision < 8 || s.dcPrecision > 11) return bad("8 to 11");
    } else if (keyword == "MATRIX") {
      std::vector<int> intra, inter;
      if (!MatrixOf(value, intra, inter)) return bad("a matrix keyword");
      s.matrix = value;
    } else if (keyword == "INTERLACED") s.interlaced = true;
    else if (keyword == "TFF") s.topFieldFirst = 1;
    else if (keyword == "BFF") s.topFieldFirst = 0;
    else if (keyword == "PROFILE") {
      const std::string profile = Upper(value);
      if (profile != "FAST" && profile != "NORMAL" && profile != "BEST") return bad("FAST, NORMAL or BEST");
      s.profile = profile;
    } else if (keyword == "NOSCD") s.sceneChanges = false;
    else if (keyword == "NOVBV") s.vbv = false;
    else if (keyword == "SCANMETHOD") {
      const std::string method = Upper(value);
      if (method != "ALT" && method != "ZIGZAG") return bad("ALT or ZIGZAG");
      s.alternateScan = method == "ALT";
    } else if (keyword == "CHAPTER") {
      std::istringstream words(value);
      for (std::string word; words >> word;) {
        if (!ReadWhole(word, number) || number < 0) return bad("frame numbers");
        s.chapterFrames.push_back(number);
      }
    } else if (keyword == "BIAS" || keyword == "LUMGAIN" || keyword == "MASK_SHIFT" || keyword == "PULLDOWN" ||
               keyword == "CQ_PFACTOR" || keyword == "WAIT") {
      s.ignored.push_back("*" + keyword);
    } else {
      error = "unknown keyword *" + keyword;
      return false;
    }
  }
  if (s.input.empty() || s.output.empty()) {
    error = "hcenc.ini names no *INFILE or no *OUTFILE";
    return false;
  }
  if (!s.constantQuality && s.bitrateKbps <= 0) {
    error = "hcenc.ini names no *BITRATE (nor *CQ)";
    return false;
  }
  return true;
}

std::vector<std::string> FfmpegArguments(const Settings& s, int pass, const std::string& passLog) {
  std::vector<std::string> a = {"-c:v", "mpeg2video", "-pix_fmt", "yuv420p", "-aspect", s.aspect == "2.21:1" ? "221:100" : s.aspect,
                                "-g", std::to_string(s.gopLength), "-bf", std::to_string(s.bFrames),
                                "-dc", std::to_string(s.dcPrecision)};
  std::string flags;
  if (s.closedGops || !s.chapterFrames.empty()) flags += "+cgop";
  if (s.interlaced) flags += "+ildct+ilme";
  if (!flags.empty()) a.insert(a.end(), {"-flags", flags});
  if (s.topFieldFirst >= 0) a.insert(a.end(), {"-top", std::to_string(s.topFieldFirst)});
  if (s.alternateScan) a.insert(a.end(), {"-alternate_scan", "1"});
  if (!s.sceneChanges) a.insert(a.end(), {"-sc_threshold", "1000000000"});
  if (s.profile == "NORMAL") a.insert(a.end(), {"-mbd", "2"});
  if (s.profile == "BEST") a.insert(a.end(), {"-mbd", "2", "-trellis", "2", "-cmp", "2", "-subcmp", "2"});
  if (s.matrix != "mpeg" && s.matrix != "mpegstd") {
    std::vector<int> intra, inter;
    MatrixOf(s.matrix, intra, inter);
    a.insert(a.end(), {"-intra_matrix", List(intra), "-inter_matrix", List(inter)});
  }
  if (!s.chapterFrames.empty()) {
    std::string expression = "expr:";
    for (std::size_t i = 0; i < s.chapterFrames.size(); ++i)
      expression += (i ? "+" : "") + std::string("eq(n,") + std::to_string(s.chapterFrames[i]) + ")";
    a.insert(a.end(), {"-force_key_frames", expression});
  }
  int maxRate = 0;
  if (s.constantQuality) {
    a.insert(a.end(), {"-q:v", std::to_string(static_cast<int>(std::lround(s.cq)))});
    if (s.cqBFactor > 0) a.insert(a.end(), {"-b_qfactor", std::to_string(s.cqBFactor)});
    maxRate = s.cqMaxBitrateKbps;
  } else {
    a.insert(a.end(), {"-b:v", std::to_string(s.bitrateKbps) + "k"});
    maxRate = s.maxBitrateKbps > 0 ? std::max(s.maxBitrateKbps, s.bitrateKbps) : 0;
  }
  // A maximum rate is kept through the VBV buffer: without one it has no meaning.
  if (maxRate > 0 && s.vbv) a.insert(a.end(), {"-maxrate", std::to_string(maxRate) + "k"});
  if (s.vbv) a.insert(a.end(), {"-bufsize", std::to_string(dvdVbvBits), "-rc_init_occupancy", std::to_string(dvdVbvBits * 9 / 10)});
  if (pass > 0) a.insert(a.end(), {"-pass", std::to_string(pass), "-passlogfile", passLog});
  a.insert(a.end(), {"-f", "mpeg2video"});
  return a;
}

}  // namespace tolvana::hcenc
