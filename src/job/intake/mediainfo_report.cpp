#include "job/intake/mediainfo_report.h"

#include <array>
#include <utility>
#include <vector>

namespace tolvana {

namespace {

bool Has(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// Calls `visit` with each line of `report`, without its CR LF or LF.
template <typename Visit>
void ForEachLine(std::string_view report, Visit visit) {
  while (!report.empty()) {
    size_t end = report.find('\n');
    std::string_view line = report.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (end == std::string_view::npos) break;
    report.remove_prefix(end + 1);
  }
}

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The text after the first colon (the whole line when it has none).
std::string_view AfterFirstColon(std::string_view line) {
  size_t colon = line.find(':');
  return colon == std::string_view::npos ? line : line.substr(colon + 1);
}

// The text after the first colon up to the next colon or the end.
std::string_view BetweenFirstColons(std::string_view line) {
  std::string_view rest = AfterFirstColon(line);
  return rest.substr(0, rest.find(':'));
}

// Field `n` (from 1) of `text` split at every single blank; "" when absent.
std::string_view BlankField(std::string_view text, int n) {
  for (int i = 1; i < n; ++i) {
    size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {};
    text.remove_prefix(blank + 1);
  }
  return text.substr(0, text.find(' '));
}

std::string SecondField(std::string_view text) { return std::string(TrimBlanks(BlankField(text, 2))); }

template <size_t N>
using TextMap = std::array<std::pair<std::string_view, std::string_view>, N>;

constexpr TextMap<5> kSourceAspectNormalisation = {
    {{"4/3", "4:3"}, {"16/9", "16:9"}, {"1/1", "1:1"}, {"2.35", "16:9"}, {"5/4", "1:1"}}};

constexpr TextMap<5> kProbedAspectMapping = {
    {{"16/9", "16:9"}, {"4/3", "4:3"}, {"1/1", "1:1"}, {"2.35", "2.35"}, {"5/4", "1.25"}}};

constexpr TextMap<3> kFfmpegAspectConversion = {{{"4:3", "1.3333"}, {"16:9", "1.7777"}, {"1:1", "1"}}};

// The text that `map` gives for `key`; nullptr when it holds no such key.
template <size_t N>
const std::string_view* Lookup(const TextMap<N>& map, std::string_view key) {
  for (const auto& [from, to] : map)
    if (from == key) return &to;
  return nullptr;
}

// The format rules of the MPEG probe, tested in this order on every line.
struct FormatRule {
  std::string_view key;
  std::string_view value;
  std::string_view videoFormat;  // "" for the container rule
};
constexpr std::array<FormatRule, 8> kFormatRules = {{
    {"Codecs Video", "MPEG-2 Video", "mpeg2"},
    {"Format", "MPEG-2 Transport", ""},
    {"Codec", "MPEG-2 Video", "mpeg2"},
    {"Codec/Family", "MPEG-V", "mpeg2"},
    {"Codec/Family", "MPEG-1", "mpeg2"},
    {"Codecs Video", "AVC", "avc"},
    {"Codec/Info", "MPEG-4 AVC", "avc"},
    {"Codecs Video", "VC-1", "vc1"},
}};

}  // namespace

ContainerProbeValues ReadContainerProbeReport(std::string_view report) {
  ContainerProbeValues values;
  ForEachLine(report, [&](std::string_view line) {
    if (Has(line, "FrameCount")) values.frameCount = SecondField(AfterFirstColon(line));
    if (Has(line, "Frame rate")) values.fps = SecondField(AfterFirstColon(line));
  });
  return values;
}

MpegProbeValues ReadMpegProbeReport(std::string_view report) {
  MpegProbeValues values;
  ForEachLine(report, [&](std::string_view line) {
    for (const FormatRule& rule : kFormatRules) {
      if (!Has(line, rule.key) || !Has(line, rule.value)) continue;
      if (rule.videoFormat.empty())
        values.container = "transportstream";
      else
        values.videoFormat = rule.videoFormat;
    }
  });
  return values;
}

std::optional<std::string> ReadProbedDisplayAspect(std::string_view report) {
  std::optional<std::string> aspect;
  ForEachLine(report, [&](std::string_view line) {
    if (Has(line, "Display Aspect ratio") && Has(line, "/")) aspect = SecondField(BetweenFirstColons(line));
  });
  return aspect;
}

std::optional<std::string> MapProbedDisplayAspect(std::string_view aspect) {
  if (const std::string_view* to = Lookup(kProbedAspectMapping, aspect)) return std::string(*to);
  return std::nullopt;
}

PictureValues ReadSourcePropertiesReport(std::string_view report) {
  PictureValues values;
  ForEachLine(report, [&](std::string_view line) {
    std::string_view value = BetweenFirstColons(line);
    if (Has(line, "aspect")) values.aspect = std::string(TrimBlanks(value));
    if (Has(line, "Width")) values.width = SecondField(value);
    if (Has(line, "Height")) values.height = SecondField(value);
    if (Has(line, "FrameCount")) values.frameCount = SecondField(value);
    if (Has(line, "fps")) values.fps = SecondField(value);
  });
  return values;
}

std::string NormaliseSourceAspect(std::string_view aspect) {
  const std::string_view* to = Lookup(kSourceAspectNormalisation, aspect);
  return std::string(to ? *to : aspect);
}

PictureValues ReadFullReport(std::string_view report) {
  PictureValues values;
  ForEachLine(report, [&](std::string_view line) {
    std::string value(TrimBlanks(BetweenFirstColons(line)));
    if (Has(line, "Aspect ratio") && !Has(line, "/")) values.aspect = value;
    if (Has(line, "FrameCount")) values.frameCount = value;
    if (Has(line, "Frame rate") && !Has(line, "fps")) values.fps = value;
    if (Has(line, "Height") && !Has(line, "pixels")) values.height = value;
    if (Has(line, "Width") && !Has(line, "pixels")) values.width = value;
  });
  return values;
}

std::string ConvertAspectForFfmpeg(std::string_view aspect) {
  const std::string_view* to = Lookup(kFfmpegAspectConversion, aspect);
  return std::string(to ? *to : aspect);
}

std::vector<std::string> ReadFfmpegAudioItems(std::string_view report) {
  std::vector<std::string> items;
  ForEachLine(report, [&](std::string_view line) {
    if (Has(line, "Audio: ")) items.emplace_back(TrimBlanks(line.substr(0, line.find(','))));
  });
  return items;
}

bool ReadTruncationMark(std::string_view report) {
  bool truncated = false;
  ForEachLine(report, [&](std::string_view line) {
    if (Has(line, "IsTruncated")) truncated = TrimBlanks(AfterFirstColon(line)) == "Yes";
  });
  return truncated;
}

StreamCopyDurations ReadStreamCopyReport(std::string_view report) {
  StreamCopyDurations durations;
  // The text after `mark` up to the first of `ends`.
  const auto valueAt = [&](std::size_t at, std::string_view mark, std::string_view ends) {
    const std::string_view rest = report.substr(at + mark.size());
    return std::string(TrimBlanks(rest.substr(0, rest.find_first_of(ends))));
  };
  if (const std::size_t at = report.find("Duration: "); at != std::string_view::npos)
    durations.container = valueAt(at, "Duration: ", ",\r\n");
  if (const std::size_t at = report.rfind("time="); at != std::string_view::npos)
    durations.read = valueAt(at, "time=", " \r\n");
  return durations;
}

}  // namespace tolvana
