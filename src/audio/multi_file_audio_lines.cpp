#include "audio/multi_file_audio_lines.h"

#include <algorithm>
#include <optional>

#include "app/state/path_text.h"
#include "audio/encoder_section.h"
#include "audio/track_source_selection.h"
#include "job/intake/intake_track_items.h"
#include "platform/files/ascii_case.h"

namespace tolvana {

namespace {

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

struct NumberedCodec {
  const char* codec;
  const char* extension;  // of the result
  bool dropsFormat;       // the line carries no format=3
  const char* logTail;    // after "Encoding {work}{F}"; the value follows, then logEnd
  const char* logEnd;
};

const NumberedCodec numberedCodecs[] = {
    {"Lame", "mp3", false, " To Mp3 with ", " Bitrate"},
    {"Ogg Vorbis", "ogg", true, " to Ogg with ", " quality"},
    {"Nero AAC", "mp4", true, " to NeroAAC with ", " quality"},
    {"AC3", "ac3", false, " to AC3 with ", " bitrate"},
};

const NumberedCodec* FindNumberedCodec(const std::string& codec) {
  for (const NumberedCodec& row : numberedCodecs)
    if (codec == row.codec) return &row;
  return nullptr;
}

}  // namespace

bool IsLooseAudioExtension(const std::string& extension) {
  for (const char* e : {"ac3", "mpa", "mp2", "dts", "wav", "lpcm", "pcm", "flac", "mp3", "ogg", "aac", "wma"})
    if (extension == e) return true;
  return false;
}

std::vector<std::string> LooseFilesInChosenOrder(const std::vector<std::string>& names, const std::string& choice1,
                                                 const std::string& choice2) {
  const auto isFileOf = [](const std::string& name, const std::string& choice) {
    if (!IsTrackItem(choice)) return false;
    if (EqualsIgnoringCase(name, FileItem(choice))) return true;
    const std::optional<int> pid = TransportStreamPid(choice);
    return pid && IsDemuxedFileOfPid(name, *pid);
  };
  std::vector<std::string> ordered;
  for (const std::string& choice : {choice1, choice2})
    for (const std::string& name : names)
      if (isFileOf(name, choice) && std::find(ordered.begin(), ordered.end(), name) == ordered.end()) {
        ordered.push_back(name);
        break;
      }
  for (const std::string& name : names)
    if (std::find(ordered.begin(), ordered.end(), name) == ordered.end()) ordered.push_back(name);
  return ordered;
}

std::string LooseFileSourceLine(const std::string& extension, const std::string& path) {
  const std::string other =
      extension == "ogg" ? "DirectShowSource(\"" + path + "\")" : "bassAudioSource(\"" + path + "\")";
  return SourceLineForExtension(extension, path, other);
}

std::string NumberedEncoderLine(const std::string& codec, const std::string& value, const std::string& mp3Mode,
                                int number, const std::string& toolsDir) {
  const NumberedCodec* row = FindNumberedCodec(codec);
  if (!row) return "";
  // The line of a track's own encode, with the numbered output name.
  EncoderInputs in;
  in.codec = codec;
  in.value = value;
  in.toolsDir = toolsDir;
  in.neroProfile = "AUTO";
  in.neroMode = "Quality";
  in.mp3Mode = mp3Mode;
  const EncoderSection section = PlanEncoderSection(in);
  if (section.lines.empty()) return "";
  std::string line = section.lines.front();
  const std::string extension = row->extension;
  ReplaceFirst(line, " audio." + extension + "\"", " audio" + std::to_string(number) + "." + extension + "\"");
  if (row->dropsFormat) ReplaceFirst(line, ",format=3,", ",");
  return line;
}

std::string NumberedEncoderLogLine(const std::string& codec, const std::string& workDir, const std::string& fileName,
                                   const std::string& value) {
  const NumberedCodec* row = FindNumberedCodec(codec);
  if (!row) return "";
  return "Encoding " + workDir + fileName + row->logTail + value + row->logEnd;
}

std::string ScriptPlayerBatchLine(const std::string& matroskaDir, const std::string& workDir,
                                  const std::string& scriptName) {
  return "\"" + matroskaDir + "VirtualDubMod/VirtualDubMod.exe\" \"" + workDir + scriptName + "\" /x";
}

std::string NumberedCctEncodeLine(const std::string& beSweetDir, const std::string& toolsDir,
                                  const std::string& workDir, const std::string& fileName, int number,
                                  const std::string& value, const std::string& channelMode) {
  std::string channels;
  if (channelMode == "Original")
    channels = "";
  else if (channelMode == "Stereo" || channelMode == "DPL" || channelMode == "DPL II")
    channels = " -ac 2";
  else if (channelMode == "Mono")
    channels = " -ac 1";
  else
    return "";
  const std::string profile = LeadingWholeNumber(value) < 128 ? "" : "--lc ";
  return "\"" + beSweetDir + "ffmpeg.exe\" -i \"" + workDir + fileName + "\"" + channels + " -vol 256 -f wav - | \"" +
         toolsDir + "besweet/enc_aacPlus.exe\" - \"" + workDir + "audio" + std::to_string(number) + ".aac\" " +
         profile + "--cbr " + Kbps1024Text(value);
}

std::string NumberedResultName(const std::string& codec, const std::string& fileName, int number) {
  const std::string base = "audio" + std::to_string(number) + ".";
  if (const NumberedCodec* row = FindNumberedCodec(codec)) return base + row->extension;
  if (codec == "Coding Tech. AAC") return base + "mp4";
  if (codec == "Copy Original" || codec == "WMV") return base + ExtensionOfPath(fileName);
  return "";
}

}  // namespace tolvana
