/*
 * Writes an index project as text, reads such text back and measures the share of film frames. The
 * layout is positional: header line, file count, file names, key lines, group lines, closing line.
 * Blank lines part the sections, and the reader relies on the one after the groups.
 * WriteIndexProject prints the stored film share, so FilmPercentOf has to be called and its result
 * stored before writing.
 */
#include "frameserver/mpeg/index_project.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace tolvana::mpeg {

namespace {

constexpr const char* kFirstLine = "DGIndexProjectFile16";

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

// Keeps blank lines, since ReadIndexProject uses them to find the end of the groups. Text after
// the last line feed still counts as a line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool ReadGroupLine(const std::string& line, GroupLine& group) {
  std::istringstream in(line);
  std::string info;
  long long position = 0, skip = 0;
  int vob = 0, cell = 0;
  // The first column is read as a word because it is hexadecimal, which the stream would not parse
  // by default. The vob and cell columns must be there, but their values are dropped.
  if (!(in >> info >> group.matrix >> group.file >> position >> skip >> vob >> cell)) return false;
  char* end = nullptr;
  group.info = unsigned(std::strtoul(info.c_str(), &end, 16));
  // `end` must stand at the end of the word, so a value with trailing characters, such as 80g, is
  // refused.
  if (end == info.c_str() || *end != '\0' || group.file < 0 || position < 0 || skip < 0) return false;
  group.position = position;
  group.skip = skip;
  for (std::string flag; in >> flag;) {
    const unsigned long value = std::strtoul(flag.c_str(), &end, 16);
    if (end == flag.c_str() || *end != '\0' || value > 0xff) return false;
    group.flags.push_back(std::uint8_t(value));
  }
  // A group without a single frame is refused.
  return !group.flags.empty();
}

}  // namespace

// Puts the frames of all groups in one row first, so that a neighbour across a group border counts
// too. Four progressive frames with the repeat flag on the first and third give 100: the other two
// each stand next to a flagged one.
double FilmPercentOf(const std::vector<GroupLine>& groups) {
  struct Coded {
    std::uint8_t flags;
    bool progressiveSequence;
  };
  std::vector<Coded> frames;
  for (const GroupLine& g : groups)
    for (std::uint8_t f : g.flags) frames.push_back({f, (g.info & kInfoProgressiveSequence) != 0});
  if (frames.empty()) return 0;
  auto repeats = [&](std::size_t i) { return (frames[i].flags & kFlagRepeatFirstField) != 0; };
  std::size_t film = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Frames skipped here still count in the total that the share is divided by.
    if (frames[i].progressiveSequence || (frames[i].flags & kFlagProgressive) == 0) continue;
    if (repeats(i) || (i > 0 && repeats(i - 1)) || (i + 1 < frames.size() && repeats(i + 1))) ++film;
  }
  return 100.0 * double(film) / double(frames.size());
}

void WriteIndexProject(std::ostream& out, const IndexProject& p) {
  const char* eol = "\r\n";
  out << kFirstLine << eol << p.files.size() << eol;
  for (const std::string& file : p.files) out << file << eol;
  out << eol;
  out << "Stream_Type=" << int(p.kind) << eol;
  if (p.videoPid) out << "MPEG2_Transport_PID=" << Hex(unsigned(*p.videoPid)) << eol;
  out << "MPEG_Type=" << p.mpegType << eol;
  out << "iDCT_Algorithm=" << p.idct << eol;
  out << "YUVRGB_Scale=" << p.yuvRgbScale << eol;
  out << "Aspect_Ratio=" << p.aspect << eol;
  out << "Picture_Size=" << p.width << "x" << p.height << eol;
  out << "Field_Operation=" << p.fieldOperation << eol;
  // 30000/1001 is written as 29970, and a denominator of 0 gives 0 instead of a division by zero.
  const long rate = p.rateDen ? std::lround(1000.0 * p.rateNum / p.rateDen) : 0;
  out << "Frame_Rate=" << rate << " (" << p.rateNum << "/" << p.rateDen << ")" << eol;
  out << "Chroma_Format=" << p.chromaFormat << eol;
  out << eol;
  for (const GroupLine& g : p.groups) {
    // The two fixed zeros fill the vob and cell columns that ReadGroupLine requires before the
    // flags.
    out << Hex(g.info) << " " << g.matrix << " " << g.file << " " << g.position << " " << g.skip << " 0 0";
    for (std::uint8_t f : g.flags) {
      char flag[4];
      std::snprintf(flag, sizeof flag, "%02x", f);
      out << " " << flag;
    }
    out << eol;
  }
  out << eol;
  char finished[64];
  std::snprintf(finished, sizeof finished, "FINISHED  %.2f%% %s", p.filmPercent,
                p.filmPercent >= 50 ? "FILM" : "VIDEO");
  out << finished << eol;
}

bool ReadIndexProject(const std::string& text, IndexProject& p, std::string& error) {
  const std::vector<std::string> lines = SplitLines(text);
  // Only the beginning of the name is compared, so projects with another number after it are read
  // as well.
  if (lines.size() < 2 || lines[0].rfind("DGIndexProjectFile", 0) != 0) {
    error = "not an MPEG-2 index project";
    return false;
  }
  const long count = std::strtol(lines[1].c_str(), nullptr, 10);
  // The count has to fit the lines that follow: 3 files need at least 5 lines. This bounds the
  // loop that takes the names.
  if (count < 1 || std::size_t(count) + 2 > lines.size()) {
    error = "the project lists no files";
    return false;
  }
  // Clears whatever the caller's object held, so keys absent from the text keep their defaults. A
  // failure after this point leaves `p` partly filled.
  p = IndexProject{};
  std::size_t at = 2;
  for (long i = 0; i < count; ++i) p.files.push_back(lines[at++]);
  bool inGroups = false;
  for (; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    // Blank lines before the first group only separate sections; the first one after a group ends
    // this loop.
    if (line.empty()) {
      if (!p.groups.empty()) break;  // the blank line before FINISHED
      continue;
    }
    const std::size_t equals = line.find('=');
    // Keys are looked for only until the first group line; after that a line with '=' is parsed as
    // a group and fails. Unknown keys are skipped.
    if (!inGroups && equals != std::string::npos) {
      const std::string key = line.substr(0, equals);
      const std::string value = line.substr(equals + 1);
      const long number = std::strtol(value.c_str(), nullptr, 10);
      // Any number other than 0 and 2 is taken as a program stream.
      if (key == "Stream_Type") p.kind = StreamKind(number == 2 ? 2 : number == 0 ? 0 : 1);
      if (key == "MPEG2_Transport_PID") p.videoPid = int(std::strtol(value.c_str(), nullptr, 16));
      if (key == "MPEG_Type") p.mpegType = int(number);
      if (key == "iDCT_Algorithm") p.idct = int(number);
      if (key == "YUVRGB_Scale") p.yuvRgbScale = int(number);
      if (key == "Aspect_Ratio") p.aspect = value;
      if (key == "Picture_Size") {
        const std::size_t x = value.find('x');
        // strtol stopped at the 'x', so for 720x576 `number` is 720, and the height is parsed from
        // behind the 'x'.
        p.width = int(number);
        p.height = x == std::string::npos ? 0 : int(std::strtol(value.c_str() + x + 1, nullptr, 10));
      }
      if (key == "Field_Operation") p.fieldOperation = int(number);
      if (key == "Frame_Rate") {
        // The exact fraction is read, not the rounded number before it: 29970 (30000/1001) gives
        // 30000 and 1001. Without a bracket and a slash the default of 25/1 stays.
        const std::size_t open = value.find('('), slash = value.find('/');
        if (open != std::string::npos && slash != std::string::npos) {
          p.rateNum = unsigned(std::strtoul(value.c_str() + open + 1, nullptr, 10));
          p.rateDen = unsigned(std::strtoul(value.c_str() + slash + 1, nullptr, 10));
        }
      }
      if (key == "Chroma_Format") p.chromaFormat = int(number);
      continue;
    }
    if (line.rfind("FINISHED", 0) == 0) break;
    GroupLine group;
    // The file index is checked against the list, so a group that was read can be used to look up
    // its file.
    if (!ReadGroupLine(line, group) || std::size_t(group.file) >= p.files.size()) {
      error = "a group line cannot be read: \"" + line + "\"";
      return false;
    }
    inGroups = true;
    p.groups.push_back(std::move(group));
  }
  // Goes on from the line that ended the loop above, which is either the blank one or FINISHED
  // itself. The number starts behind the 8 letters of that word, and strtod skips the spaces.
  for (; at < lines.size(); ++at) {
    const std::size_t percent = lines[at].find('%');
    if (lines[at].rfind("FINISHED", 0) == 0 && percent != std::string::npos)
      p.filmPercent = std::strtod(lines[at].c_str() + 8, nullptr);
  }
  // A project without groups passes even when it has no picture size.
  if (!p.groups.empty() && (p.width <= 0 || p.height <= 0 || p.rateNum == 0 || p.rateDen == 0)) {
    error = "the project gives no picture size or frame rate";
    return false;
  }
  return true;
}

}  // namespace tolvana::mpeg
