// exe/matroska/MP4Box.exe: the MP4 muxer the program drives, on Debian's
// ffmpeg. It takes the command lines the program writes: -add inputs with
// ":par=", ":lang=", ":delay=" and "#N", -chap, -ipod, -psp, -brand,
// -splits, -fps, -new, and -raw N for the extraction of one track.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ffmpeg_mux.h"
#include "mp4box_plan.h"
#include "platform/process/process.h"
#include "video_timing.h"

namespace {

using namespace tolvana;
using namespace tolvana::muxtool;

bool IsTextSubtitle(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  return extension == ".srt" || extension == ".ssa" || extension == ".ass";
}

// Parts of a split output: "<stem>_001.mp4", ...
std::string PartName(const std::string& target, int n) {
  // "out/film.mp4" with n = 1 gives "out/film_001.mp4". The buffer holds the underscore, up to six
  // digits and the closing null.
  const std::filesystem::path path(target);
  char number[8];
  std::snprintf(number, sizeof number, "_%03d", n);
  return (path.parent_path() / (path.stem().string() + number + path.extension().string())).string();
}

// Work files beside the new file, removed however the run ends.
struct WorkFiles {
  // A path may be added before its file exists: removing a missing file merely fails, and the
  // result is ignored.
  std::vector<std::string> paths;
  ~WorkFiles() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
};

// -raw N file: the N-th track as <stem>_trackN.<codec's extension>.
int ExtractRaw(const mp4box::Plan& plan) {
  // Tracks count from 1 on the command line but from 0 in ffmpeg, so -raw 2 reads stream 0:1.
  // ReadArguments has refused 0 and below, which keeps the index from going negative.
  const std::string stream = std::to_string(plan.rawTrack - 1);
  const std::string codec = ProbeValue(plan.rawFile, stream, "stream=codec_name");
  struct Raw {
    const char* codec;
    const char* extension;
    const char* format;
  };
  // The probed codec name, the new file's extension and ffmpeg's name for the output format, which
  // for AAC differs from the codec. A codec not listed here is refused.
  static const Raw raws[] = {{"aac", ".aac", "adts"},   {"ac3", ".ac3", "ac3"}, {"mp3", ".mp3", "mp3"},
                             {"h264", ".h264", "h264"}, {"dts", ".dts", "dts"}, {"eac3", ".eac3", "eac3"}};
  const Raw* raw = nullptr;
  for (const Raw& candidate : raws)
    if (codec == candidate.codec) raw = &candidate;
  if (!raw) {
    std::cerr << "MP4Box: no track " << plan.rawTrack << " of a known type in " << plan.rawFile << "\n";
    return 1;
  }
  // Track 2 of film.mkv, if AC-3, becomes film_track2.ac3 in the same folder.
  const std::filesystem::path source(plan.rawFile);
  const std::string target =
      (source.parent_path() / (source.stem().string() + "_track" + std::to_string(plan.rawTrack) + raw->extension))
          .string();
  // ffmpeg writes under the partial name, and PutInPlace runs only when it has succeeded; a
  // failure of either removes the partial file.
  const std::string partial = PartialName(target);
  std::vector<std::string> argv = FfmpegStart();
  argv.insert(argv.end(), {"-i", FfmpegFile(plan.rawFile), "-map", "0:" + stream, "-c", "copy", "-f", raw->format,
                           FfmpegFile(partial)});
  std::string error;
  if (!RunTool(argv, error) || !PutInPlace(partial, target, error)) {
    std::remove(partial.c_str());
    std::cerr << "MP4Box: " << error << "\n";
    return 1;
  }
  return 0;
}

// Builds one ffmpeg command line in the order ffmpeg needs: the inputs with their own options,
// then maps and output options, then the output file. Maps and stream options are collected apart
// during the loop and appended after the last -i, because ffmpeg applies an option to the next
// file named.
int Mux(const mp4box::Plan& plan) {
  std::vector<std::string> argv = FfmpegStart();
  std::vector<std::string> maps, streamOptions;
  std::string aspect;
  int audioCount = 0, inputCount = 0;
  bool textSubtitles = false, bitmapSubtitles = false;
  WorkFiles work;
  std::string error;
  for (const mp4box::Input& input : plan.inputs) {
    if (!std::filesystem::is_regular_file(input.path)) {
      std::cerr << "MP4Box: cannot open " << input.path << "\n";
      return 1;
    }
    // This is the number ffmpeg gives the -i added below, so each input must add exactly one -i
    // for the maps to point at the right file.
    const std::string number = std::to_string(inputCount++);
    std::string track = input.track > 0 ? ":" + std::to_string(input.track - 1) : "";
    // Without a track number the file's first stream decides how it is added.
    const std::string kind =
        ProbeValue(input.path, input.track > 0 ? std::to_string(input.track - 1) : "0", "stream=codec_type");
    std::string file = input.path;
    if (kind == "video" && NeedsTiming(input.path)) {
      // Raw streams and AVI are imported at -fps with the times their frame order gives.
      FrameRate rate;
      // -fps is parsed only here, so a job without such video may leave it out.
      if (!ReadFrameRate(plan.fps, rate)) {
        std::cerr << "MP4Box: -fps needs a frame rate, not \"" << plan.fps << "\"\n";
        return 1;
      }
      file = PartialName(plan.newFile) + ".video" + number + ".mp4";
      // Registered before TimeVideo runs, so a half-written file is removed too.
      work.paths.push_back(file);
      if (!TimeVideo(input.path, rate, file, error)) {
        std::cerr << "MP4Box: " << input.path << ": " << error << "\n";
        return 1;
      }
      // The work file takes the input's place, and the source's track number no longer applies to
      // it.
      track = "";
    }
    // -itsoffset acts on the next -i and so has to stand before it. A delay of "-250" becomes
    // -0.250000 seconds.
    if (!input.delayMs.empty())
      argv.insert(argv.end(), {"-itsoffset", std::to_string(std::atof(input.delayMs.c_str()) / 1000.0)});
    argv.insert(argv.end(), {"-i", FfmpegFile(file)});
    if (kind == "video") {
      maps.insert(maps.end(), {"-map", number + ":v" + (track.empty() ? ":0" : track)});
      if (!input.aspect.empty()) aspect = input.aspect;
    } else if (kind == "audio") {
      maps.insert(maps.end(), {"-map", number + (track.empty() ? ":a:0" : track)});
      // audioCount is the index among the output's audio streams, not the input number: the second
      // audio input is s:a:1 even when a video precedes both.
      if (!input.language.empty())
        streamOptions.insert(streamOptions.end(),
                             {"-metadata:s:a:" + std::to_string(audioCount), "language=" + input.language});
      ++audioCount;
    } else if (kind == "subtitle") {
      // Without a track number ":s" maps all subtitle streams of the file, whereas audio takes
      // just the first.
      maps.insert(maps.end(), {"-map", number + (track.empty() ? ":s" : track)});
      (IsTextSubtitle(input.path) ? textSubtitles : bitmapSubtitles) = true;
    } else {
      std::cerr << "MP4Box: no track to add in " << input.path << "\n";
      return 1;
    }
  }
  const std::string metadata = PartialName(plan.newFile) + ".chapters";
  // -1 makes ffmpeg take chapters from no input. Otherwise this is the metadata file's index,
  // which follows the media inputs: after two of them it is 2.
  int chapterInput = -1;
  if (!plan.chapters.empty()) {
    if (!WriteChapterMetadata(plan.chapters, metadata, error)) {
      std::cerr << "MP4Box: " << error << "\n";
      std::remove(metadata.c_str());
      return 1;
    }
    argv.insert(argv.end(), {"-f", "ffmetadata", "-i", FfmpegFile(metadata)});
    chapterInput = inputCount++;
  }
  argv.insert(argv.end(), maps.begin(), maps.end());
  // Streams are copied by default; the -c:s added below for text subtitles overrides this because
  // it comes later.
  argv.insert(argv.end(), {"-map_chapters", std::to_string(chapterInput), "-c", "copy"});
  if (textSubtitles && bitmapSubtitles)
    std::cerr << "MP4Box: text subtitles beside VobSub tracks are kept as the VobSub tracks are (copied)\n";
  else if (textSubtitles)
    argv.insert(argv.end(), {"-c:s", "mov_text"});
  if (!aspect.empty()) argv.insert(argv.end(), {"-aspect", aspect});
  argv.insert(argv.end(), streamOptions.begin(), streamOptions.end());
  if (!plan.brand.empty()) argv.insert(argv.end(), {"-brand", plan.brand});
  const std::string partial = PartialName(plan.newFile);
  argv.insert(argv.end(), {"-f", plan.format, FfmpegFile(partial)});
  bool done = RunTool(argv, error);
  // ffmpeg has ended and no longer reads the chapters, so the file goes whatever the outcome.
  std::remove(metadata.c_str());
  if (done) {
    if (plan.splitKb > 0) {
      std::vector<std::string> muxer;
      if (!plan.brand.empty()) muxer = {"-brand", plan.brand};
      // The size is passed in bytes: -splits 100 becomes 102400.
      done = SplitIntoParts(partial, plan.splitKb * 1024, plan.format, muxer, PartName, plan.newFile, error);
      std::remove(partial.c_str());
    } else {
      done = PutInPlace(partial, plan.newFile, error);
    }
  }
  // Clears up after a failed run or a failed PutInPlace; if nothing is left under that name, the
  // call has no effect.
  std::remove(partial.c_str());
  if (!done) std::cerr << "MP4Box: " << error << "\n";
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tolvana::mp4box::Plan plan;
  std::string error;
  if (!tolvana::mp4box::ReadArguments(arguments, plan, error)) {
    std::cerr << "MP4Box: " << error << "\n";
    return 1;
  }
  for (const std::string& note : plan.notes) std::cerr << "MP4Box: " << note << "\n";
  // A raw track number takes precedence: -add and -new are then not acted on.
  return plan.rawTrack > 0 ? ExtractRaw(plan) : Mux(plan);
}
