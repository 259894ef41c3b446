// eac3to stand-in, in three forms:
//   eac3to <input>                      the survey: one line a track ("E-AC3,
//                                       5.1 channels, 48kHz"; numbered "2: ..."
//                                       when the file holds more than one)
//   eac3to <input> <output.flac> [-down6]
//                                       the first audio track decoded to FLAC,
//                                       more than six channels mixed down to
//                                       six with -down6
//   eac3to <input> -demux               every audio track written into the
//                                       current folder as "<input's name> - <n> -
//                                       <description>[ DELAY <d>ms].<ext>" (the
//                                       delay: its start after the video's);
//                                       the video is not written
// Headerless PCM (.pcm, .lpcm) has its sample layout guessed from the
// samples; when none stands out, the survey asks for the parameters, as
// eac3to does, and nothing is decoded.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "raw_pcm.h"
#include "run_ffmpeg.h"
#include "track_survey.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using namespace tolvana::eac3to;
using tolvana::standin::Fail;
using tolvana::standin::FfmpegAddress;
using tolvana::standin::RunFfmpeg;

constexpr const char* kProgram = "eac3to";
constexpr const char* kAskForLayout = "Please specify channel, bitdepth and endian parameters via command line";

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// A .pcm or .lpcm file without a wave header.
bool IsHeaderlessPcm(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension != "pcm" && extension != "lpcm") return false;
  char magic[4] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool riff = std::fread(magic, 1, 4, file) == 4 && std::string(magic, 4) == "RIFF";
  std::fclose(file);
  return !riff;
}

std::string FileNameWithoutExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int Survey(const std::string& input) {
  if (IsHeaderlessPcm(input)) {
    const std::optional<RawPcmLayout> layout = GuessRawPcmLayout(input);
    if (!layout) {
      std::printf("%s\n", kAskForLayout);
      return 1;
    }
    const std::string bits = std::to_string(layout->bits);
    std::printf("RAW/PCM, 2.0 channels, %s bits, 48kHz\n", bits.c_str());
    std::printf("The RAW/PCM file seems to have a bitdepth of %s bits, %s endian.\n", bits.c_str(),
                layout->bigEndian ? "big" : "little");
    return 0;
  }
  std::vector<Track> tracks;
  std::string error;
  if (!SurveyTracks(input, tracks, error)) return Fail(kProgram, error);
  for (const Track& track : tracks) {
    const std::string number = tracks.size() > 1 ? std::to_string(track.number) + ": " : "";
    std::printf("%s%s\n", number.c_str(), track.description.c_str());
  }
  return 0;
}

int Decode(const std::string& input, const std::string& output, bool down6) {
  if (LowerExtension(output) != "flac") return Fail(kProgram, "only FLAC is written, not " + output);
  std::vector<std::string> args;
  int channels = 2;
  if (IsHeaderlessPcm(input)) {
    const std::optional<RawPcmLayout> layout = GuessRawPcmLayout(input);
    if (!layout) return Fail(kProgram, std::string(kAskForLayout) + ": " + input);
    args = {"-f",  RawPcmFormatName(*layout),       "-ar", std::to_string(layout->rate),
            "-ac", std::to_string(layout->channels)};
  } else {
    std::vector<Track> tracks;
    std::string error;
    if (!SurveyTracks(input, tracks, error)) return Fail(kProgram, error);
    channels = 0;
    for (const Track& track : tracks)
      if (track.audio && channels == 0) channels = track.channels;
    if (channels == 0) return Fail(kProgram, "no audio track in " + input);
  }
  args.insert(args.end(), {"-i", FfmpegAddress(input, false), "-map", "0:a:0", "-vn", "-sn"});
  if (down6 && channels > 6) args.insert(args.end(), {"-ac", "6"});
  args.insert(args.end(), {"-c:a", "flac", "-f", "flac", FfmpegAddress(output, true)});
  std::string error;
  const int code = RunFfmpeg(args, error);
  if (code < 0) return Fail(kProgram, error);
  if (code != 0) {
    std::remove(output.c_str());
    return Fail(kProgram, "the decode of " + input + " failed");
  }
  std::printf("Decoded %s to %s\n", input.c_str(), output.c_str());
  return 0;
}

int Demux(const std::string& input) {
  std::vector<Track> tracks;
  std::string error;
  if (!SurveyTracks(input, tracks, error)) return Fail(kProgram, error);
  std::vector<std::string> args = {"-i", FfmpegAddress(input, false)};
  std::vector<std::string> written;
  for (const Track& track : tracks) {
    if (!track.audio || track.writeOptions.empty()) continue;
    std::string name =
        FileNameWithoutExtension(input) + " - " + std::to_string(track.number) + " - " + track.description;
    if (track.delayMs != 0) name += " DELAY " + std::to_string(track.delayMs) + "ms";
    name += "." + track.extension;
    args.insert(args.end(), {"-map", "0:" + std::to_string(track.stream)});
    args.insert(args.end(), track.writeOptions.begin(), track.writeOptions.end());
    args.push_back(FfmpegAddress(name, true));
    written.push_back(name);
  }
  if (written.empty()) return Fail(kProgram, "no audio track to demux in " + input);
  const int code = RunFfmpeg(args, error);
  if (code < 0) return Fail(kProgram, error);
  if (code != 0) {
    for (const std::string& name : written) std::remove(name.c_str());
    return Fail(kProgram, "the demux of " + input + " failed");
  }
  for (const std::string& name : written) std::printf("Demuxed %s\n", name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  const std::string usage = "\nusage: eac3to <input> | eac3to <input> <output.flac> [-down6] | eac3to <input> -demux";
  std::vector<std::string> files;
  bool demux = false, down6 = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-demux") {
      demux = true;
    } else if (a == "-down6") {
      down6 = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Fail(kProgram, "unknown switch \"" + a + "\"" + usage);
    } else {
      files.push_back(a);
    }
  }
  if (files.empty() || files.size() > 2 || (demux && files.size() != 1)) return Fail(kProgram, "wrong files" + usage);
  if (demux) return Demux(files[0]);
  if (files.size() == 2) return Decode(files[0], files[1], down6);
  return Survey(files[0]);
}
