// ProjectX stand-in, run as the program the tools tree names ProjectX.jar:
//   ProjectX.jar [-log] [-id <pids>] [-ini <file>] -out <folder> <stream>
// Demuxes a transport stream into <folder>: the MPEG video as the
// elementary stream <stream name>.m2v from its first key frame, and each
// audio stream as "<stream name> PID <pid> <codec> <facts>.<ext>" (ac3, mpa,
// dts, aac), in step with the picture: the frames before the first picture
// are dropped, and a track that starts later gets silent frames in front
// (AC-3 and MPEG audio layer 2). A track that cannot be put in step keeps
// " DELAY <ms>ms" before its extension. -id names the video PID and the
// audio PIDs to demux (all audio streams without it); -log writes
// "<stream name>_log.txt" with what was demuxed. The settings file of -ini
// is not read (noted on standard error). Errors go to standard error with a
// non-zero exit, and then none of the files is left.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "mpeg_input.h"
#include "projectx_options.h"
#include "stream_demux.h"
#include "stream_texts.h"

namespace {

namespace stdfs = std::filesystem;
using namespace tolvana;

int Fail(const std::string& message) {
  std::fprintf(stderr, "ProjectX: %s\n", message.c_str());
  return 1;
}

std::string Hex(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(pid));
  return text;
}

bool IsMpegVideo(AVCodecID codec) { return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG1VIDEO; }

void RemoveAll(const std::vector<std::string>& paths) {
  std::error_code ignored;
  for (const std::string& path : paths) stdfs::remove(path, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  projectx::Options options;
  std::string error;
  if (!projectx::ReadOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return Fail(error + "\nusage: ProjectX.jar [-log] [-id <pids>] [-ini <file>] -out <folder> <stream>");
  std::error_code failure;
  if (!stdfs::is_directory(options.out, failure)) return Fail("no folder " + options.out + " to write to");
  if (!options.ini.empty()) std::fprintf(stderr, "ProjectX: the settings of %s are not read\n", options.ini.c_str());
  mpeg::MpegInput input;
  if (!input.Open(options.source, 0, error)) return Fail(error);
  const std::vector<mpeg::StreamFacts>& streams = input.Streams();

  // The streams asked for: every PID named must be there.
  std::vector<int> chosen;
  if (options.pids.empty()) {
    for (const mpeg::StreamFacts& stream : streams)
      if (stream.type == AVMEDIA_TYPE_AUDIO || stream.index == mpeg::FirstVideoStream(streams))
        chosen.push_back(stream.index);
  }
  for (const int pid : options.pids) {
    const int stream = mpeg::StreamOfPid(streams, pid);
    if (stream < 0) return Fail("PID " + Hex(pid) + " is not in " + options.source);
    chosen.push_back(stream);
  }
  int video = -1;
  for (const int stream : chosen)
    if (streams[stream].type == AVMEDIA_TYPE_VIDEO && video < 0) video = stream;
  if (video < 0) return Fail("no video stream of " + options.source + " is to be demuxed");
  if (!IsMpegVideo(streams[video].codec))
    return Fail("the video of PID " + Hex(streams[video].pid) + " is " + mpeg::CodecText(streams[video].codec) +
                ", not MPEG video");

  const std::string folder = stdfs::path(options.out).string() + "/";
  const std::string base = stdfs::path(options.source).stem().string();
  mpeg::DemuxRequest request;
  request.videoStream = video;
  request.videoPath = folder + "." + base + ".m2v.partial";
  request.start = mpeg::AudioStart::WithThePicture;
  std::vector<int> audio;
  for (const int stream : chosen) {
    if (streams[stream].type != AVMEDIA_TYPE_AUDIO) continue;
    if (mpeg::AudioFileExtension(streams[stream].codec).empty()) {
      std::fprintf(stderr, "ProjectX: the %s stream of PID %s is not demuxed\n",
                   mpeg::CodecText(streams[stream].codec).c_str(), Hex(streams[stream].pid).c_str());
      continue;
    }
    request.audio.push_back({stream, folder + "." + base + " " + std::to_string(stream) + ".partial"});
    audio.push_back(stream);
  }
  std::vector<std::string> partials = {request.videoPath};
  for (const mpeg::AudioTarget& target : request.audio) partials.push_back(target.path);

  const mpeg::DemuxReport report = mpeg::Demux(input, request);
  if (!report.error.empty() || report.videoFrames == 0) {
    RemoveAll(partials);
    return Fail(report.error.empty() ? "no picture of " + options.source + " could be read" : report.error);
  }
  std::vector<std::string> written = {folder + base + ".m2v"};
  std::vector<std::string> log = {"video PID " + Hex(streams[video].pid) + ": " + std::to_string(report.videoFrames) +
                                  " pictures, " + written[0]};
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const mpeg::AudioResult& result = report.audio[i];
    written.push_back(folder +
                      mpeg::TransportAudioFileName(base, streams[audio[i]], !result.withThePicture, result.delayMs));
    log.push_back("audio PID " + Hex(streams[audio[i]].pid) + ": " + std::to_string(result.frames) + " frames, " +
                  (result.withThePicture ? "in step with the picture, " : "not in step, ") + written.back());
  }
  for (std::size_t i = 0; i < partials.size(); ++i) {
    if (std::rename(partials[i].c_str(), written[i].c_str()) != 0) {
      RemoveAll(partials);
      RemoveAll(written);
      return Fail("cannot write " + written[i]);
    }
  }
  if (options.log) {
    const std::string logPath = folder + base + "_log.txt";
    if (std::FILE* file = std::fopen(logPath.c_str(), "wb")) {
      for (const std::string& line : log) std::fprintf(file, "%s\r\n", line.c_str());
      std::fclose(file);
    }
  }
  for (const std::string& line : log) std::printf("%s\n", line.c_str());
  return 0;
}
