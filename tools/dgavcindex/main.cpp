// DGAVCIndex stand-in: DGAVCIndex -i <stream> -o <project.dga> [-a] [-f <0|1|2>] [-e]
// Indexes the AVC video of a transport stream (.m2ts, .ts, ...): reads it
// whole, counts its pictures from the first key frame, and writes the index
// project our frameserver's AVCSource opens:
//   DGAVCIndexFile
//   <the stream's full path>
//   (a blank line)
//   Frames=<pictures>
// With -a every audio stream that a copy can demux is written beside the
// project as "<project name> PID <pid> <codec> <facts> DELAY <ms>ms.<ext>",
// the delay being the time of its first frame less that of the first picture.
// -f (the field operation) and -e (end when done) are accepted; the stand-in
// always ends when done. Errors go to standard error with a non-zero exit,
// and then no project is written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "mpeg_input.h"
#include "stream_demux.h"
#include "stream_texts.h"

namespace {

namespace stdfs = std::filesystem;
using namespace tolvana;

int Fail(const std::string& message) {
  std::fprintf(stderr, "DGAVCIndex: %s\n", message.c_str());
  return 1;
}

struct Options {
  std::vector<std::string> inputs;
  std::string project;
  bool audio = false;
};

bool ReadOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-i") {
      while (i + 1 < argc && argv[i + 1][0] != '-') options.inputs.push_back(argv[++i]);
    } else if (a == "-o") {
      if (i + 1 >= argc) return error = "-o needs the project file", false;
      options.project = argv[++i];
    } else if (a == "-a") {
      options.audio = true;
    } else if (a == "-f") {
      const std::string mode = i + 1 < argc ? argv[++i] : "";
      if (mode != "0" && mode != "1" && mode != "2") return error = "-f takes 0, 1 or 2, not \"" + mode + "\"", false;
    } else if (a == "-e") {
    } else {
      return error = "unknown switch \"" + a + "\"", false;
    }
  }
  if (options.inputs.empty()) return error = "-i needs the stream to index", false;
  if (options.inputs.size() > 1)
    return error = "one stream is indexed at a time, not " + std::to_string(options.inputs.size()), false;
  if (options.project.empty()) return error = "-o needs the project file", false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ReadOptions(argc, argv, options, error))
    return Fail(error + "\nusage: DGAVCIndex -i <stream> -o <project.dga> [-a] [-f <0|1|2>] [-e]");
  const std::string& source = options.inputs[0];
  mpeg::MpegInput input;
  if (!input.Open(source, 0, error)) return Fail(error);
  int video = -1;
  for (const mpeg::StreamFacts& stream : input.Streams())
    if (stream.type == AVMEDIA_TYPE_VIDEO && stream.codec == AV_CODEC_ID_H264 && video < 0) video = stream.index;
  if (video < 0) return Fail("no AVC video stream in " + source);

  const stdfs::path project = stdfs::absolute(options.project);
  const std::string folder = project.parent_path().string() + "/";
  const std::string base = project.stem().string();
  mpeg::DemuxRequest request;
  request.videoStream = video;
  std::vector<const mpeg::StreamFacts*> demuxed;
  if (options.audio) {
    for (const mpeg::StreamFacts& stream : input.Streams()) {
      if (stream.type != AVMEDIA_TYPE_AUDIO) continue;
      if (mpeg::AudioFileExtension(stream.codec).empty()) {
        std::fprintf(stderr, "DGAVCIndex: the %s stream of PID %x is not demuxed\n",
                     mpeg::CodecText(stream.codec).empty() ? "audio" : mpeg::CodecText(stream.codec).c_str(),
                     static_cast<unsigned>(stream.pid));
        continue;
      }
      request.audio.push_back({stream.index, folder + "." + base + " " + std::to_string(stream.index) + ".partial"});
      demuxed.push_back(&stream);
    }
  }
  const mpeg::DemuxReport report = mpeg::Demux(input, request);
  std::error_code ignored;
  if (!report.error.empty() || report.videoFrames == 0) {
    for (const mpeg::AudioTarget& target : request.audio) stdfs::remove(target.path, ignored);
    return Fail(report.error.empty() ? "no picture of " + source + " could be read" : report.error);
  }
  for (std::size_t i = 0; i < demuxed.size(); ++i) {
    const std::string name = folder + mpeg::TransportAudioFileName(base, *demuxed[i], true, report.audio[i].delayMs);
    if (report.audio[i].frames == 0) {
      stdfs::remove(request.audio[i].path, ignored);
    } else if (std::rename(request.audio[i].path.c_str(), name.c_str()) != 0) {
      return Fail("cannot write " + name);
    }
  }

  const std::string partial = folder + "." + base + ".dga.partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return Fail("cannot write " + project.string());
  const std::string full = stdfs::absolute(source).lexically_normal().string();
  const bool written = std::fprintf(file, "DGAVCIndexFile\r\n%s\r\n\r\nFrames=%lld\r\n", full.c_str(),
                                    static_cast<long long>(report.videoFrames)) > 0;
  if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), project.c_str()) != 0) {
    stdfs::remove(partial, ignored);
    return Fail("cannot write " + project.string());
  }
  return 0;
}
