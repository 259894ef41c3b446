/*
 * Rewrites mediainfo's JSON as a text report in an older layout. FormatReport parses the text,
 * finds the track array and walks it once; a track of a known type gets a heading and goes to the
 * item function for that type. These functions fetch values with Field or Readable and append them
 * through a Section, which writes straight into the report string. A missing value comes back as
 * an empty string, which LineIfAny turns into no line at all.
 */
#include "report_layout.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

namespace tolvana::mediainfo {

namespace {

using nlohmann::json;

// Appends to a string it only refers to, so that string must outlive the Section.
class Section {
 public:
  explicit Section(std::string& out) : out_(out) {}

  void Line(std::string_view name, std::string_view value) {
    // Names are padded to 33 columns so the colons line up. The length is passed as a precision
    // because a string_view need not end in a null; the buffer would cut a name after 39
    // characters.
    char padded[40];
    std::snprintf(padded, sizeof padded, "%-33.*s", int(name.size()), name.data());
    out_ += padded;
    out_ += ": ";
    out_ += value;
    out_ += '\n';
  }

 private:
  std::string& out_;
};

// Only JSON strings are taken: a number, an object or a missing key gives "" alike.
std::string Field(const json& track, const char* key) {
  auto it = track.find(key);
  return it != track.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The readable form of a field (its "_String" variant), else its raw value.
std::string Readable(const json& track, const std::string& key) {
  std::string text = Field(track, (key + "_String").c_str());
  return text.empty() ? Field(track, key.c_str()) : text;
}

void LineIfAny(Section& section, std::string_view name, const std::string& value) {
  if (!value.empty()) section.Line(name, value);
}

bool IsWholeNumber(std::string_view text) {
  // The search alone would accept empty text, hence the first test. "16" passes, "2.35" does not.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsMpegVideo(const json& track) { return Field(track, "Format") == "MPEG Video"; }

// The codec name of the old reports: MPEG video by its version.
std::string OldCodecName(const json& track) {
  // Version "2" gives "MPEG-2 Video"; another or a missing version falls through to the plain
  // format name.
  if (IsMpegVideo(track)) {
    std::string version = Field(track, "Format_Version");
    if (version == "1" || version == "2") return "MPEG-" + version + " Video";
  }
  return Field(track, "Format");
}

std::string VideoCodecList(const json& tracks) {
  std::string list;
  for (const json& track : tracks) {
    if (Field(track, "@type") != "Video") continue;
    if (!list.empty()) list += " / ";
    list += OldCodecName(track);
  }
  return list;
}

// Needs the whole track array besides its own track, because the codec list is gathered from the
// video tracks.
void GeneralItems(Section& section, const json& track, const json& tracks) {
  std::string format = Field(track, "Format");
  LineIfAny(section, "Format", format);
  if (format == "MPEG-TS" || format == "BDAV")
    section.Line("Format/Info", "MPEG-2 Transport Stream");
  else
    LineIfAny(section, "Format/Info", Field(track, "Format_Info"));
  LineIfAny(section, "File size", Readable(track, "FileSize"));
  LineIfAny(section, "Duration", Readable(track, "Duration"));
  // A file shorter than its header says ("Yes"); mediainfo keeps it among its extra items.
  if (auto extra = track.find("extra"); extra != track.end() && extra->is_object())
    LineIfAny(section, "IsTruncated", Field(*extra, "IsTruncated"));
  LineIfAny(section, "Overall bit rate", Readable(track, "OverallBitRate"));
  LineIfAny(section, "Codecs Video", VideoCodecList(tracks));
}

void VideoItems(Section& section, const json& track, ReportKind kind) {
  const bool full = kind == ReportKind::Full;
  LineIfAny(section, "Format", Field(track, "Format"));
  LineIfAny(section, "Codec", OldCodecName(track));
  if (IsMpegVideo(track)) section.Line("Codec/Family", "MPEG-V");
  LineIfAny(section, "Duration", Readable(track, "Duration"));
  LineIfAny(section, "Bit rate", Readable(track, "BitRate"));

  for (const char* key : {"Width", "Height"}) {
    std::string pixels = Field(track, key);
    if (pixels.empty()) continue;
    // The bare number goes first, so a reader that keeps the last match gets "720 pixels" from
    // both kinds of report.
    if (full) section.Line(key, pixels);
    section.Line(key, pixels + " pixels");
  }
  std::string aspect = Readable(track, "DisplayAspectRatio");
  if (!aspect.empty()) section.Line(full ? "Display Aspect ratio" : "Display aspect ratio", OldAspectText(aspect));
  // The raw value is read, not its "_String" variant, because the unit is added here.
  std::string rate = Field(track, "FrameRate");
  if (!rate.empty()) {
    if (full) section.Line("Frame rate", rate);
    section.Line("Frame rate", rate + " fps");
  }
  LineIfAny(section, "FrameCount", Field(track, "FrameCount"));
  LineIfAny(section, "Scan type", Readable(track, "ScanType"));
}

void AudioItems(Section& section, const json& track) {
  LineIfAny(section, "Format", Field(track, "Format"));
  LineIfAny(section, "Duration", Readable(track, "Duration"));
  LineIfAny(section, "Bit rate", Readable(track, "BitRate"));
  LineIfAny(section, "Channel(s)", Readable(track, "Channels"));
  LineIfAny(section, "Sampling rate", Readable(track, "SamplingRate"));
  LineIfAny(section, "Language", Readable(track, "Language"));
}

void TextItems(Section& section, const json& track) {
  LineIfAny(section, "Format", Field(track, "Format"));
  LineIfAny(section, "Language", Readable(track, "Language"));
}

}  // namespace

std::string OldAspectText(std::string_view modern) {
  size_t colon = modern.find(':');
  // Without a colon, or with a second one, the text is no plain ratio and goes back unchanged.
  if (colon == std::string_view::npos || modern.find(':', colon + 1) != std::string_view::npos)
    return std::string(modern);
  std::string_view left = modern.substr(0, colon);
  std::string_view right = modern.substr(colon + 1);
  // Tested before the N:1 case, so "1:1" becomes "1/1" and not "1". "2.35:1" fails here because of
  // its point and gives "2.35" below.
  if (IsWholeNumber(left) && IsWholeNumber(right)) return std::string(left) + "/" + std::string(right);
  if (right == "1" && !left.empty()) return std::string(left);
  return std::string(modern);
}

bool FormatReport(std::string_view json_text, ReportKind kind, std::string& report, std::string& error) {
  // The last argument turns parse exceptions off; broken text comes back as a discarded value,
  // which the next test catches.
  json document = json::parse(json_text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    error = "mediainfo gave no readable report";
    return false;
  }
  // Points into document, which has to stay alive and unchanged while the tracks are read.
  const json* tracks = nullptr;
  auto media = document.find("media");
  if (media != document.end() && media->is_object()) {
    auto found = media->find("track");
    if (found != media->end() && found->is_array()) tracks = &*found;
  }
  if (tracks == nullptr) {
    error = "mediainfo found nothing to report";
    return false;
  }

  // Cleared only once the track array is found, so a failure leaves the caller's report as it was.
  report.clear();
  for (const json& track : *tracks) {
    std::string type = Field(track, "@type");
    // Other track types are skipped before the separator is written, so they leave no stray blank
    // lines.
    if (type != "General" && type != "Video" && type != "Audio" && type != "Text") continue;
    if (!report.empty()) report += '\n';
    // An audio track with "@typeorder" 2 is headed "Audio #2"; without that field the bare type is
    // the heading.
    std::string order = Field(track, "@typeorder");
    report += order.empty() ? type : type + " #" + order;
    report += '\n';
    Section section(report);
    if (type == "General")
      GeneralItems(section, track, *tracks);
    else if (type == "Video")
      VideoItems(section, track, kind);
    else if (type == "Audio")
      AudioItems(section, track);
    else
      TextItems(section, track);
  }
  return true;
}

}  // namespace tolvana::mediainfo
