/*
 * Turns a template of placeholders into the finished wmvprofile.prx of the job. WriteWmvProfile
 * first puts the bitrate and the script's picture size into the job's record, then gathers them
 * with the user's choices in a WmvLineValues. The template is brought to single-byte text, split
 * into lines, passed line by line through WmvProfileLine and written back as UTF-16LE. The audio
 * numbers come from fixed tables chosen by channel mode and by whether the profile is a peak one.
 */
#include "video/wmv_profile.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/size_rounding.h"
#include "job/services/deinterlace_code.h"
#include "job/services/job_record.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Every placeholder `name="old"` of the line gets the new value between its quotes.
void Put(std::string& line, const std::string& name, const std::string& old, const std::string& value) {
  // The quotes belong to the search text, so a placeholder matches only at its full length:
  // vbrquality="00" does not hit vbrquality="000", and bitrate does not hit bitratemax.
  const std::string from = name + "=\"" + old + "\"";
  const std::string to = name + "=\"" + value + "\"";
  // The search goes on behind the inserted text; a value equal to the placeholder would otherwise
  // be found again without end.
  for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
    line.replace(at, from.size(), to);
}

// The audio parameter set: block alignment (and sample size) and bytes per second.
struct AudioSet {
  // Entries without a text are null, and AudioSetOf skips them.
  const char* levels[3];  // the audio values of the row; {nullptr}: the "other" row
  int align;
  long long bytesPerSecond;
};
// The tables are built on the first call and live until the program ends, so references into them
// stay valid. The "other" row has to be the last of its table, because AudioSetOf falls back to
// the last one.
const std::vector<AudioSet>& AudioSets(bool original, bool peak) {
  static const std::vector<AudioSet> stereo = {{{"10"}, 2731, 2147483402},   {{"25"}, 4096, 2147483417},
                                               {{"50"}, 5462, 2147483442},   {{"75"}, 8192, 2147483467},
                                               {{"90"}, 10923, 2147483482},  {{"98"}, 16384, 2147483490},
                                               {{nullptr}, 5462, 2147483442}};
  static const std::vector<AudioSet> six = {{{"10", "25", "50"}, 10923, 2147483442},
                                            {{"75"}, 10923, 2147483467},
                                            {{"90"}, 16384, 2147483482},
                                            {{"98"}, 16384, 2147483490},
                                            {{nullptr}, 10923, 2147483442}};
  static const std::vector<AudioSet> stereoPeak = {{{"10", "25", "50"}, 5462, 16002},
                                                   {{"75"}, 8192, 24000},
                                                   {{"90"}, 10923, 32001},
                                                   {{"98"}, 16384, 48000},
                                                   {{nullptr}, 5462, 16002}};
  static const std::vector<AudioSet> sixPeak = {{{"10", "25", "50"}, 8192, 24000},
                                                {{"75", "90"}, 10923, 32001},
                                                {{"98"}, 16384, 2147483490},
                                                {{nullptr}, 10923, 2147483442}};
  return original ? (peak ? sixPeak : six) : (peak ? stereoPeak : stereo);
}

// Compares the audio value as text, so "75" matches and "075" does not. For example, "90" with
// original channels in a peak profile gives alignment 10923 and 32001 bytes per second; an
// unlisted value gets the last row.
const AudioSet& AudioSetOf(const std::string& audio, bool original, bool peak) {
  const std::vector<AudioSet>& sets = AudioSets(original, peak);
  for (const AudioSet& set : sets)
    for (const char* level : set.levels)
      if (level && audio == level) return set;
  return sets.back();
}

// In bit/s, eight times the byte rate of the stereo peak table: 24000 * 8 = 192000 for "75". A
// value without a line of its own gets the lowest rate, as it does in that table.
std::string PeakAudioBitrate(const std::string& audio) {
  if (audio == "75") return "192000";
  if (audio == "90") return "256008";
  if (audio == "98") return "384000";
  return "128016";
}

// The codecdata text looked for in the template; a line that holds a different one keeps it.
constexpr const char* stereoCodecData = "1800030000000000000000000000E0000000";

// The video bitrate in bit/s of the size and the first track's sound.
std::string WmvVideoBitrate() {
  // A typed bitrate is in units of 1024 bit/s, so 1500 gives 1536000. It is widened before the
  // multiplication, which could overflow an int.
  if (JobChoices().specifyBitrate)
    return std::to_string(static_cast<long long>(ReadWholeNumber(JobChoices().bitrate)) * 1024);
  const float t = ThisJob().size.targetSizeBytes;
  const float d = static_cast<float>(ThisJob().source.durationSeconds);
  const float q = ReadDecimalNumber(JobChoices().audioTracks[0].bitrate);
  const bool audio = JobChoices().audioTracks[0].track != "NONE";
  double bitrate = 0;
  // Without a trim the whole duration counts; with one, the end frame divided by the frame rate
  // does, so frame 15000 at 25 frames per second is 600 seconds.
  if (JobChoices().trimEndFrame.empty()) {
    // Without audio, 734003200 bytes over 5400 seconds give 734003200 / 0.6804 / 1024, about
    // 1053500 bit/s. With audio, the first track's share is taken off the size before the
    // division.
    bitrate = audio ? (t - q * 3250 * d * 0.126f) / (d * 0.126f / 1000) / 1024 : t / (d * 0.126f / 1000) / 1024;
  } else {
    // The trimmed length in seconds.
    const float l =
        static_cast<float>(ReadWholeNumber(JobChoices().trimEndFrame)) / ReadDecimalNumber(ThisJob().source.fpsText);
    bitrate =
        audio ? (t - q * 995 * l * 0.126f) / (l * 0.126f / 1000) / 1024 : (t - l * 0.126f) / (l * 0.126f / 1000) / 1024;
  }
  return WholeNumberText(bitrate);
}

// The value of a script line "out_width = 640": the text after its first "=" (up to a second one), trimmed.
void ReadOutputSize(const std::string& script) {
  // The targets point into the job's record: a later matching line replaces an earlier one, and a
  // script without such a line leaves the record as it was.
  JobRecord& job = ThisJob();
  for (const std::string& line : ReadTextLines(script)) {
    for (const auto& [mark, target] : {std::pair<const char*, std::string*>{"out_width = ", &job.avsOutputWidth},
                                       std::pair<const char*, std::string*>{"out_height = ", &job.avsOutputHeight}}) {
      // The mark includes one blank on either side of the equals sign, so "out_width=640" is
      // passed over.
      if (!Contains(line, mark)) continue;
      const std::size_t equals = line.find('=');
      // Without a second "=" the search yields npos, and the length is then so large that substr
      // takes the rest of the line: "out_width = 640" gives " 640", trimmed below to "640".
      std::string value = line.substr(equals + 1, line.find('=', equals + 1) - equals - 1);
      const std::size_t first = value.find_first_not_of(' ');
      // A value of blanks alone becomes empty; substr would throw if it were given npos as its
      // start.
      value = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
      *target = value;
    }
  }
}

// A template's text: UTF-16LE (with or without its FF FE prefix) as
// single-byte text, characters beyond it as '?'; a single-byte template as it is.
std::string TemplateText(const std::string& bytes) {
  // A plain char may be signed, and 0xFF would then compare as -1; hence the casts.
  const bool bom =
      bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
  // Without the prefix, a first character followed by a zero byte marks the text as wide. A file
  // of fewer than two bytes counts as single-byte.
  const bool wide = bom || (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0');
  if (!wide) return bytes;
  std::string text;
  // Steps by pairs, so an odd byte at the end is dropped.
  for (std::size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: E4 00 becomes the one byte E4, while AC 20 is code 0x20AC and
    // becomes '?'.
    const unsigned code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    text.push_back(code < 0x100 ? static_cast<char>(code) : '?');
  }
  return text;
}

// A file that is missing or cannot be opened gives the same empty text as an empty file.
std::string ReadBytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = FileSize(path) >= 0 ? OpenFileRead(path) : nullptr;
  if (!file) return bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// Adds a zero high byte to each character, the reverse of what TemplateText does to codes below
// 0x100, so those survive the way through the profile unchanged.
std::string Utf16(const std::string& text) {
  std::string bytes;
  for (const char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

bool WriteUtf16Lines(const std::string& path, const std::vector<std::string>& lines) {
  std::FILE* file = CreateFileAnew(path);
  if (!file) return false;
  std::string bytes = "\xFF\xFE";
  for (const std::string& line : lines) bytes += Utf16(line + "\r\n");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed after a short write too, and so that a failure
  // while flushing counts as one.
  return std::fclose(file) == 0 && written;
}

// Empty lines within the text are kept, but a line break at the very end adds none: "a", an empty
// line and "b" give three entries whether or not "b" ends in a break.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // WriteUtf16Lines adds its own CR LF, so a CR left here would be doubled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool WmvProfileIsConstantQuality(const std::string& profile) { return Contains(profile, "_CQ_"); }

// Each line is treated on its own, so a placeholder must stand on one line together with its name
// and quotes. A line without placeholders comes back unchanged.
std::string WmvProfileLine(std::string line, const WmvLineValues& v) {
  const bool cq = WmvProfileIsConstantQuality(v.profile);
  const bool peak = Contains(v.profile, "_Peak");
  const bool original = v.channels == "Original";
  Put(line, "vbrquality", "00", v.audio);
  if (cq) {
    // The three-digit placeholder takes the picture quality, the two-digit one above the audio
    // value.
    Put(line, "vbrquality", "000", v.quality);
    const std::string from = "quality=\"60\"/>";
    const std::string to =
        "quality=\"" + std::to_string(RoundUpOrDownToMultiple(static_cast<float>(ReadWholeNumber(v.quality)), 20, 0)) +
        "\"/>";
    // The new text can equal the old one, so the search must continue behind it.
    for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
      line.replace(at, from.size(), to);
  }
  if (peak) {
    const std::string audioPeak = PeakAudioBitrate(v.audio);
    // In a peak profile 000001 marks the audio rates and 000000 the video rates. The audio maximum
    // is twice its average, 192000 to 384000; the video maximum is one and a half times, 1000000
    // to 1500000.
    Put(line, "bitrate", "000001", audioPeak);
    Put(line, "bitratemax", "000001", std::to_string(std::stoll(audioPeak) * 2));
    Put(line, "bitrate", "000000", v.videoBitrate);
    Put(line, "bitratemax", "000000", WholeNumberText(ReadWholeNumber(v.videoBitrate) * 1.5));
  }
  // The time of a picture is counted in 100 ns: 400000 is 25 pictures per second, 417083 about
  // 23.976.
  if (v.film) {
    const std::string from = "avgtimeperframe=\"400000\">";
    for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + 1))
      line.replace(at, from.size(), "avgtimeperframe=\"417083\">");
  }
  if (original) {
    Put(line, "nChannels", "2", "6");
    Put(line, "codecdata", stereoCodecData, "18003F0000000000000000000000E0000000");
  }
  const AudioSet& set = AudioSetOf(v.audio, original, peak);
  // The two lowest stereo levels need codec data of their own; peak profiles and original channels
  // are excluded.
  if (!original && !peak && (v.audio == "10" || v.audio == "25"))
    Put(line, "codecdata", stereoCodecData, "1800030000000000000000000000E00042C0");
  Put(line, "nBlockAlign", "000000", std::to_string(set.align));
  Put(line, "lsamplesize", "000000", std::to_string(set.align));
  Put(line, "nAvgBytesPerSec", "000000", std::to_string(set.bytesPerSecond));
  // In a peak profile this placeholder has been filled above and nothing is found; in the others
  // the rate goes in here.
  Put(line, "bitrate", "000000", v.videoBitrate);
  Put(line, "right", "000", v.width);
  Put(line, "bottom", "000", v.height);
  Put(line, "right", "001", v.width);
  Put(line, "bottom", "001", v.height);
  Put(line, "biwidth", "000", v.width);
  Put(line, "biheight", "000", v.height);
  return line;
}

void WriteWmvProfile() {
  // From here on the record's videoBitrate is in bit/s, replacing what an earlier step stored
  // there.
  ThisJob().videoBitrate = WmvVideoBitrate();
  // movie.avs is read last, so its size wins when both scripts exist.
  for (const char* script : {"resmovie.avs", "movie.avs"})
    if (FileExists(ThisJob().workDir + script)) ReadOutputSize(ThisJob().workDir + script);

  std::string templatePath = appDir + "profiles/WMV-profiles/" + JobChoices().profile;
  // The edited text is saved as a file of its own and read back like a library template, so both
  // take the same path and the library stays untouched.
  if (JobChoices().useEditedProfile) {
    templatePath = ThisJob().workDir + "personalized.prx";
    WriteUtf16Lines(templatePath, {JobChoices().profileText});
  }
  WmvLineValues values;
  // The name of the chosen profile decides about "_CQ_" and "_Peak" even when the edited text is
  // the template.
  values.profile = JobChoices().profile;
  values.audio = JobChoices().audioTracks[0].bitrate;
  values.quality = JobChoices().quality;
  values.channels = JobChoices().audioTracks[0].channelMode;
  values.videoBitrate = ThisJob().videoBitrate;
  values.width = ThisJob().avsOutputWidth;
  values.height = ThisJob().avsOutputHeight;
  const std::string deinterlacer = JobChoices().deinterlacer;
  // One sign of film is enough; the frame rate is compared by its first five characters, so
  // "23.976" counts.
  values.film = ThisJob().deinterlaceCode == DeinterlaceTelecined || ThisJob().deinterlaceCode == DeinterlaceFilm ||
                deinterlacer == "Film" || deinterlacer == "Decimating" || deinterlacer == "Decimating Anime" ||
                ThisJob().source.fpsText.substr(0, 5) == "23.97";
  // A missing template gives an empty profile; nothing is created in the profile library.
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(TemplateText(ReadBytes(templatePath))))
    lines.push_back(WmvProfileLine(line, values));
  WriteUtf16Lines(ThisJob().workDir + "wmvprofile.prx", lines);
}

}  // namespace tolvana
