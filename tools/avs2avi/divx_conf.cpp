#include "divx_conf.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace tolvana::divx {

namespace {

constexpr std::size_t headerBytes = 28;

// The words of the option string: blanks separate them, double quotes group.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

bool Whole(const std::string& text, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && !*end;
}

}  // namespace

bool ReadConf(const std::string& bytes, xvid::Settings& s, std::string& error) {
  if (bytes.size() < headerBytes || bytes.compare(8, 4, "divx") != 0) {
    error = "no DivX codec state (its header names no \"divx\")";
    return false;
  }
  const std::vector<std::string> words = Words(bytes.substr(headerBytes));
  bool rate = false;
  auto bad = [&](const std::string& word) {
    error = "the DivX option " + word + " has no valid value";
    return false;
  };
  // The codec's own defaults: one B-frame, no rate-distortion mode decision
  // and no trellis unless the preset or the texture switch asks for them.
  s.maxBframes = 1;
  s.vhqMode = 0;
  s.trellis = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool hasValue = i + 1 < words.size();
    const std::string value = hasValue ? words[i + 1] : "";
    long number = 0;
    if (w == "-bv1" || w == "-bvn1" || w == "-bvn1f" || w == "-bvnn") {
      if (!Whole(value, number) || number < 1000) return bad(w);
      s.bitrateKbps = static_cast<int>(number / 1000);
      s.rate = w == "-bv1" ? xvid::RateControl::SinglePass
               : w == "-bvnn" ? xvid::RateControl::SecondPass
                              : xvid::RateControl::FirstPass;
      s.turbo = w == "-bvn1f";
      rate = true;
      ++i;
    } else if (w == "-bv1q") {
      char* end = nullptr;
      s.quantizer = std::strtod(value.c_str(), &end);
      if (value.empty() || *end || !std::isfinite(s.quantizer) || s.quantizer < 1 || s.quantizer > 31) return bad(w);
      s.rate = xvid::RateControl::ConstantQuantizer;
      rate = true;
      ++i;
    } else if (w == "-vbv") {
      // peak rate, maximum rate (bit/s) and buffer (bits): the 2-pass VBV of the profile.
      long peak = 0, max = 0, buffer = 0;
      const std::size_t a = value.find(','), b = a == std::string::npos ? a : value.find(',', a + 1);
      if (b == std::string::npos || !Whole(value.substr(0, a), peak) || !Whole(value.substr(a + 1, b - a - 1), max) ||
          !Whole(value.substr(b + 1), buffer))
        return bad(w);
      s.vbvPeak = static_cast<int>(peak);
      s.vbvMax = static_cast<int>(max);
      s.vbvSize = static_cast<int>(buffer);
      ++i;
    } else if (w == "-dir") {
      std::string folder = value;
      if (!folder.empty() && folder.back() != '/') folder += '/';
      s.passFile = folder + "divx2pass.stats";
      ++i;
    } else if (w == "-pq") {
      // The encoding preset: the motion search and mode decision of its speed.
      if (!Whole(value, number)) return bad(w);
      s.quality = number <= 6950 ? 2 : number <= 7110 ? 3 : number <= 7670 ? 5 : 6;
      s.vhqMode = number >= 8610 ? 2 : number >= 7670 ? 1 : 0;
      ++i;
    } else if (w == "-parout") {
      if (!xvid::ParsePixelAspect(value, s.parWidth, s.parHeight)) return bad(w);
      ++i;
    } else if (w == "-b") {
      if (!Whole(value, number) || number < 0 || number > 4) return bad(w);
      s.maxBframes = static_cast<int>(number);
      ++i;
    } else if (w == "-key") {
      if (!Whole(value, number) || number < 1) return bad(w);
      s.maxKeyInterval = static_cast<int>(number);
      ++i;
    } else if (w == "-pre") {
      s.ignored.push_back(w + " " + value);
      ++i;
    } else if (w == "-q") {
      s.quarterPel = true;
    } else if (w == "-g") {
      s.gmc = true;
    } else if (w == "-w") {
      // Multipass statistics are written (and read) in the -dir folder anyway.
    } else if (w.rfind("-quantization=", 0) == 0) {
      // 0 the H.263 quantiser, 1 and 2 MPEG's, 3 MPEG's with the matrix file below.
      s.quantType = w != "-quantization=0" ? 1 : 0;
    } else if (w.rfind("-quant_matrices_file=", 0) == 0) {
      s.matrixFile = w.substr(21);
    } else if (w == "-interlace=1") {
      s.interlaced = 2;
    } else if (w == "-windowed_fullsearch=2") {
      s.quality = 6;
    } else if (w == "-enhance_texture=1") {
      s.trellis = true;
    } else if (w.rfind("-profile=", 0) == 0 || w == "-load_quant_matrices=1" || w == "-deinterlace=1" ||
               w == "-thread_delay=1") {
      s.ignored.push_back(w);
    } else {
      error = "unknown DivX option " + w;
      return false;
    }
  }
  if (!rate) {
    error = "the DivX options hold no rate control (-bv1, -bvn1, -bvn1f, -bvnn or -bv1q)";
    return false;
  }
  return true;
}

}  // namespace tolvana::divx
