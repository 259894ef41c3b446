// exe/matroska/tsMuxeR.exe: the M2TS muxer the program drives, on Debian's
// ffmpeg: tsMuxeR.exe <job file> <output.m2ts>. The job file's video (H.264
// or MPEG-2) and audio tracks go into BDAV M2TS packets (192 bytes) with
// their languages and time shifts; --split-size splits the output into parts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ffmpeg_mux.h"
#include "meta_file.h"
#include "video_timing.h"

namespace {

using namespace tolvana;
using namespace tolvana::muxtool;

// Parts of a split output: "<stem>.split.1.m2ts", ...
std::string PartName(const std::string& target, int n) {
  const std::filesystem::path path(target);
  return (path.parent_path() / (path.stem().string() + ".split." + std::to_string(n) + path.extension().string()))
      .string();
}

std::vector<std::string> ReadLines(const std::string& path, bool& read) {
  std::ifstream in(path);
  read = bool(in);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "tsMuxeR: usage: tsMuxeR <job file> <output file>\n";
    return 1;
  }
  const std::string metaPath = argv[1], output = argv[2];
  bool read = false;
  const std::vector<std::string> lines = ReadLines(metaPath, read);
  tsmuxer::Meta meta;
  std::string error;
  if (!read) error = "cannot read the job file " + metaPath;
  if (!read || !tsmuxer::ReadMeta(lines, meta, error)) {
    std::cerr << "tsMuxeR: " << error << "\n";
    return 1;
  }
  for (const std::string& note : meta.notes) std::cerr << "tsMuxeR: " << note << "\n";
  std::vector<std::string> command = FfmpegStart(), maps, languages;
  int audioCount = 0, input = 0;
  const std::string videoTimed = PartialName(output) + ".video.mp4";
  for (const tsmuxer::Track& track : meta.tracks) {
    if (!std::filesystem::is_regular_file(track.file)) {
      std::cerr << "tsMuxeR: cannot open " << track.file << "\n";
      return 1;
    }
  }
  for (const tsmuxer::Track& track : meta.tracks) {
    const bool video = track.codec.rfind("V_", 0) == 0;
    std::string file = track.file;
    if (video) {
      // A raw stream has no time stamps: its frames get theirs from their order at the rate.
      FrameRate rate;
      if (!ReadFrameRate(track.fps, rate)) {
        std::cerr << "tsMuxeR: fps=" << track.fps << " of " << track.file << " is no frame rate\n";
        return 1;
      }
      file = videoTimed;
      if (!TimeVideo(track.file, rate, file, error)) {
        std::cerr << "tsMuxeR: " << track.file << ": " << error << "\n";
        return 1;
      }
    }
    const double shift = std::atof(track.timeshiftMs.c_str());
    if (shift != 0) command.insert(command.end(), {"-itsoffset", std::to_string(shift / 1000.0)});
    command.insert(command.end(), {"-i", FfmpegFile(file)});
    maps.insert(maps.end(), {"-map", std::to_string(input++) + (video ? ":v:0" : ":a:0")});
    if (!video) {
      if (!track.language.empty())
        languages.insert(languages.end(),
                         {"-metadata:s:a:" + std::to_string(audioCount), "language=" + track.language});
      ++audioCount;
    }
  }
  command.insert(command.end(), maps.begin(), maps.end());
  command.insert(command.end(), {"-c", "copy"});
  command.insert(command.end(), languages.begin(), languages.end());
  const std::vector<std::string> m2ts = {"-mpegts_m2ts_mode", "1"};
  command.insert(command.end(), m2ts.begin(), m2ts.end());
  const std::string partial = PartialName(output);
  command.insert(command.end(), {"-f", "mpegts", FfmpegFile(partial)});
  bool done = RunTool(command, error);
  std::remove(videoTimed.c_str());
  if (done && meta.splitBytes > 0)
    done = SplitIntoParts(partial, meta.splitBytes, "mpegts", m2ts, PartName, output, error);
  else if (done)
    done = PutInPlace(partial, output, error);
  std::remove(partial.c_str());
  if (!done) {
    std::cerr << "tsMuxeR: " << error << "\n";
    return 1;
  }
  return 0;
}
