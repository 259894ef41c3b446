#include "audio/track_source_selection.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_script_lines.h"
#include "audio/track_stage_calls.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/source_type.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"

namespace tolvana {

namespace {

struct ExtensionSource {
  const char* extension;
  const char* function;
};
const ExtensionSource extensionSources[] = {
    {"ac3", "NicAC3Source"},    {"dts", "NicDTSSource"},     {"mpa", "NicMPG123Source"}, {"mp2", "NicMPG123Source"},
    {"m2a", "NicMPG123Source"}, {"mp3", "NicMPG123Source"},  {"lpcm", "NicLPCMSource"},  {"pcm", "NicLPCMSource"},
    {"wav", "WavSource"},       {"flac", "bassAudioSource"},
};

std::string SourceCall(const char* function, const std::string& path) {
  return std::string(function) + "(\"" + path + "\")";
}

void WriteIfAny(const std::string& line) {
  if (!line.empty()) WriteScriptLine(line);
}

// Reads the delay of `file` into the track's delay and, with "DelayAudio in
// SoundOut", compensates it in the script. The FLAC that eac3to decoded has
// the delay of the file it was decoded from.
void DelayStep(const AudioTrackNames& names, const std::string& file, bool logIt) {
  const bool decoded = file == names.decodedFlac && !(ThisJob().*names.decodedFrom).empty();
  const std::string& name = decoded ? ThisJob().*names.decodedFrom : file;
  ThisJob().*names.delayMs = DelayFromFileName(name);
  if (name.find("ms.") == std::string::npos || JobChoices().delayHandling != 1) return;
  if (logIt) LogLine("Applying DelayAudio of " + std::to_string(ThisJob().*names.delayMs) + " to audio file: " + name);
  WriteScriptLine("DelayAudio(" + DecimalText(ThisJob().*names.delayMs / 1000.0, 4) + ")");
}

}  // namespace

std::int32_t DelayFromFileName(const std::string& name) {
  const std::size_t at = LowerCaseText(name).find("delay");
  if (at == std::string::npos || name.find("ms.") == std::string::npos) return 0;
  // From "delay " on, up to "ms." and the extension.
  const std::size_t from = at + 6;
  const long long length = static_cast<long long>(name.size()) - static_cast<long long>(at + 1) -
                           static_cast<long long>(ExtensionOfPath(name).size()) - 8;
  if (from >= name.size() || length <= 0) return 0;
  return ReadWholeNumber(name.substr(from, static_cast<std::size_t>(length)));
}

std::string SourceLineForExtension(const std::string& extension, const std::string& path,
                                   const std::string& otherLine) {
  const std::string lower = LowerCaseText(extension);
  for (const ExtensionSource& source : extensionSources)
    if (lower == source.extension) return SourceCall(source.function, path);
  return otherLine;
}

std::string TimedDirectShowLine(const std::string& path) {
  return "DirectShowSource(\"" + path + "\",fps=" + ThisJob().source.fpsText + ",convertfps=true,video=false)";
}

void WriteAudioSourceSection(const AudioTrackNames& names, std::string& inputPath) {
  const bool track1 = names.track == 1;
  const bool dssAudio = JobChoices().directShowAudioOnly;
  const bool ffmpegSource = JobChoices().useFfmpegSource;
  const bool lossless = JobChoices().preProcessLossless;
  const int type = ThisJob().source.sourceType;
  const std::string& W = ThisJob().workDir;
  const std::string& S = ThisJob().source.sourcePath;
  const std::string C = JobChoices().audioTracks[names.track - 1].track;
  std::string& I = ThisJob().*names.input;

  // A: demuxed MPEG and index sources, by the demuxed file's extension.
  if ((HasMpeg2Project(type) || IsSourceTypeOneOf(type, {SourceAvcM2ts, SourceDgaProject})) && !dssAudio &&
      !ffmpegSource) {
    // Of the other extensions only Ogg is read, through DirectShow.
    const bool ogg = LowerCaseText(ExtensionOfPath(I)) == "ogg";
    WriteIfAny(SourceLineForExtension(ExtensionOfPath(I), W + I, ogg ? SourceCall("DirectShowSource", W + I) : ""));
    if (ExtensionOfPath(C) == "avs") {
      WriteScriptLine("Import(\"" + C + "\")");
      I = FileOfPath(C);
    }
    DelayStep(names, I, track1);
    inputPath = W + I;
  }
  // B: containers, read whole.
  if (type == SourceContainer && !lossless && !ffmpegSource && !dssAudio) {
    WriteScriptLine(TimedDirectShowLine(S));
    DelayStep(names, S, true);
    I = FileOfPath(S);
  }
  // C and D: the pre-rendered lossless file, with or without FFmpegSource.
  if (lossless) {
    WriteScriptLine(TimedDirectShowLine(W + "lossless.avi"));
    I = "lossless.avi";
  }
  // E: FFmpegSource; a container's track is stream-copied first.
  if (!lossless && ffmpegSource && !dssAudio) {
    if (type == SourceContainer) {
      const std::string copied = CopyTrackForEncoding(names);
      if (!copied.empty()) I = copied;
      ThisJob().*names.output = copied.empty() ? S : W + copied;
      WriteScriptLine(TimedDirectShowLine(ThisJob().*names.output));
      if (track1) I = FileOfPath(S);
    } else {
      WriteScriptLine(TimedDirectShowLine(S));
    }
  }
  // G: DVR-MS.
  if (type == SourceDvrMs) {
    WriteScriptLine(TimedDirectShowLine(S));
    I = FileOfPath(S);
  }
  // H: audio-only sources.
  if (type == SourceAudioOnly && !dssAudio) {
    I = FileOfPath(S);
    WriteScriptLine(SourceLineForExtension(ExtensionOfPath(S), S, SourceCall("DirectShowSource", S)));
    DelayStep(names, S, track1);
  }
  // I and J: script sources, with a script or an audio file as the track.
  if (type == SourceAviSynthScript && ExtensionOfPath(C) == "avs") WriteScriptLine("Import(\"" + C + "\")");
  if (type == SourceAviSynthScript && ExtensionOfPath(C) != "avs") {
    // The chosen file's kind, unless eac3to decoded it into the track's FLAC.
    const bool decoded = I == names.decodedFlac && !(ThisJob().*names.decodedFrom).empty();
    const std::string extension = LowerCaseText(ExtensionOfPath(decoded ? I : C));
    if (track1 && extension == "flac")
      WriteScriptLine(SourceCall("bassAudioSource", I));  // found through the folder the script is played in
    else
      WriteScriptLine(SourceLineForExtension(
          extension, W + I, track1 ? SourceCall("DirectShowSource", C) : SourceCall("DirectShowSource", W + I)));
    DelayStep(names, I, track1);
    if (track1) I = FileOfPath(I);
    inputPath = W + I;
  }
  // K: DirectShow for the audio.
  if (dssAudio && (!track1 || !lossless)) {
    if (HasMpeg2Project(type)) {
      WriteScriptLine(SourceCall("DirectShowSource", W + I));
      if (track1) DelayStep(names, I, true);
      I = FileOfPath(I);
      if (!track1) inputPath = W + I;
    } else if (IsSourceTypeOneOf(type, {SourceContainer, SourceAudioOnly})) {
      WriteScriptLine(SourceCall("DirectShowSource", S));
      if (track1) DelayStep(names, S, true);
      I = FileOfPath(S);
    }
  }
}

}  // namespace tolvana
