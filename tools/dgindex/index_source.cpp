/*
 * Reads an MPEG input once and writes either an index project with its demuxed audio or a short
 * log of its streams. Both ways run ReadInput, which sends the video packets to a VideoIndex and
 * the audio packets to one AudioTrack per stream. IndexSource reads to the end, finishes the
 * tracks and then writes the project, while PreviewSource stops early and demuxes nothing. Errors
 * that rule out a result are thrown; an audio track that cannot be delivered only turns the return
 * code into 1.
 */
#include "tools/dgindex/index_source.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

#include "frameserver/mpeg/file_sequence.h"
#include "frameserver/mpeg/index_project.h"
#include "frameserver/mpeg/mpeg_demux.h"
#include "frameserver/mpeg/numbered_files.h"
#include "platform/files/files.h"
#include "tools/dgindex/audio_track.h"
#include "tools/dgindex/video_index.h"

namespace tolvana::dgindex {

namespace {

// The preview looks at the input's start only: enough for every stream to
// have shown itself.
constexpr int kPreviewFrames = 300;
// 64 MiB, which ends the preview when the input yields fewer than kPreviewFrames pictures by then.
constexpr std::int64_t kPreviewBytes = std::int64_t(64) << 20;

// Lets a unique_ptr own a packet, which has to be released by libavcodec and not by delete.
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Hex without a prefix, the form in which the switches take ids, so messages show them as typed.
std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", unsigned(value));
  return text;
}

// The existence test comes first so that the error names the input as the user gave it, not the
// resolved path.
std::vector<std::string> InputFiles(const Options& o) {
  const std::string input = ResolvePath(o.input);
  if (FileSize(input) == -1) throw std::runtime_error("cannot find the input \"" + o.input + "\"");
  return mpeg::NumberedFileSequence(input);
}

// Reads the input's packets: the video (the stream of -VP in a transport
// stream, else the first MPEG-1/2 video) into the index, the audio into the
// tracks `wanted` chooses, until `enough` says so or the input ends.
template <typename Wanted, typename Enough>
int ReadInput(mpeg::MpegDemux& demux, const Options& o, VideoIndex& video,
              std::map<int, std::unique_ptr<AudioTrack>>& tracks, std::vector<int>& trackOrder, bool demuxAudio,
              Wanted wanted, Enough enough) {
  // -1 asks for no particular PID; a -VP given for another kind of stream has no effect.
  const int pid = demux.kind() == mpeg::StreamKind::Transport && o.videoPid ? *o.videoPid : -1;
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  int videoStream = -1;
  bool startTold = false;
  // The test comes before the read, so no packet is taken and then lost once enough has been seen.
  while (!enough() && demux.Read(packet.get())) {
    const int index = packet->stream_index;
    const AVStream* st = demux.stream(index);
    // The first match is kept for the whole run; later video streams are neither indexed nor taken
    // for audio.
    if (videoStream < 0 && demux.IsMpegVideo(index, pid)) videoStream = index;
    if (index == videoStream) {
      video.Packet(packet->data, std::size_t(packet->size), packet->pos, mpeg::PacketPts90k(demux, packet.get()));
      // Tracks met before the video's first frame have been holding their bytes; this lets them
      // name their files. It is done once, and tracks created later are told on creation.
      if (!startTold && video.StartKnown()) {
        startTold = true;
        for (auto& [i, track] : tracks) track->VideoStart(video.StartPts());
      }
    } else if (st && IsIndexedAudio(st) && wanted(st)) {
      // The map creates an empty entry at the first packet of a stream, which is then filled. The
      // map sorts by stream index, while trackOrder keeps the order of appearance.
      auto& track = tracks[index];
      if (!track) {
        track = std::make_unique<AudioTrack>(st, demux.kind(), o.outputBase, demuxAudio);
        if (startTold) track->VideoStart(video.StartPts());
        trackOrder.push_back(index);
      }
      track->Packet(packet->data, std::size_t(packet->size), mpeg::PacketPts90k(demux, packet.get()));
    }
    // The same packet is used for each read, so its data has to be released first.
    av_packet_unref(packet.get());
  }
  return videoStream;
}

std::string NoVideoReason(const mpeg::MpegDemux& demux, const Options& o) {
  if (demux.kind() == mpeg::StreamKind::Transport && o.videoPid)
    return "the transport stream holds no MPEG-1/2 video with PID " + Hex(*o.videoPid);
  return "the input holds no MPEG-1/2 video";
}

}  // namespace

// The folder comes from the output and the name from the input: base "/out/x" and input
// "/in/movie.vob" give "/out/movie.log". Without a dot in the input's name one is added.
std::string PreviewLogPath(const Options& o) {
  const size_t slash = o.outputBase.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : o.outputBase.substr(0, slash + 1);
  std::string name = o.input.substr(o.input.rfind('/') == std::string::npos ? 0 : o.input.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  name = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
  return folder + name + "log";
}

int IndexSource(const Options& o) {
  const mpeg::FileSequence sequence(InputFiles(o));
  mpeg::MpegDemux demux(sequence);
  const bool transport = demux.kind() == mpeg::StreamKind::Transport;
  // An absent PID is refused here, before the whole input is read for nothing.
  if (transport && o.videoPid && !demux.HasPid(*o.videoPid)) throw std::runtime_error(NoVideoReason(demux, o));
  // Method 2 takes every track and 0 none; method 1 compares the track's id with -AP in a
  // transport stream and with -TN otherwise.
  auto wanted = [&](const AVStream* st) {
    if (o.outputMethod == 2) return true;
    if (o.outputMethod != 1) return false;
    const std::vector<int>& ids = transport ? o.audioPids : o.tracks;
    return std::find(ids.begin(), ids.end(), TrackIdOf(st, demux.kind())) != ids.end();
  };
  VideoIndex video;
  std::map<int, std::unique_ptr<AudioTrack>> tracks;
  std::vector<int> order;
  // Enough is never reported, so the input is read to its end.
  const int videoStream = ReadInput(demux, o, video, tracks, order, true, wanted, [] { return false; });
  // Ends the index before its groups are counted and listed below.
  video.Finish();
  if (videoStream < 0 || video.groupCount() == 0) throw std::runtime_error(NoVideoReason(demux, o));

  mpeg::IndexProject project;
  project.files = sequence.files();
  project.kind = demux.kind();
  if (transport) project.videoPid = demux.stream(videoStream)->id;
  const mpeg::SequenceInfo& info = video.sequence();
  project.mpegType = info.mpeg2 ? 2 : 1;
  // The switch's 2 is stored as 0 and its 1 as 1.
  project.yuvRgbScale = o.yuvRgbScale == 2 ? 0 : 1;
  project.aspect = mpeg::AspectTextOf(info);
  project.width = info.width;
  project.height = info.height;
  const mpeg::Rate rate = mpeg::FrameRateOf(info);
  project.rateNum = rate.num;
  project.rateDen = rate.den;
  project.chromaFormat = info.chromaFormat;
  project.groups = video.GroupLines(sequence);
  // Works on the group lines, so it has to follow their assignment.
  project.filmPercent = mpeg::FilmPercentOf(project.groups);
  if (rate.num == 0) throw std::runtime_error("the video gives no frame rate");
  if (info.chromaFormat != 1 && info.chromaFormat != 2)
    throw std::runtime_error("only 4:2:0 and 4:2:2 video can be indexed");

  // Becomes 1 when audio is missing or failed; the project is still written, and the caller learns
  // of the trouble from the return value.
  int code = 0;
  for (auto& [index, track] : tracks) {
    // Reaches tracks that were not told during reading, as when the video's start never became
    // known; the others ignore the second call.
    track->VideoStart(video.StartPts());
    std::string error;
    if (!track->Finish(error)) {
      std::cerr << "dgindex: " << error << "\n";
      code = 1;
    } else if (!track->path().empty()) {
      std::cout << "Demuxed " << track->path() << "\n";
    }
  }
  // Each id asked for must have led to a file. One that matched no stream, or whose track held no
  // whole frame, is reported here.
  if (o.outputMethod == 1) {
    const std::vector<int>& ids = transport ? o.audioPids : o.tracks;
    for (int id : ids) {
      bool found = false;
      // Finish clears the path of a track that failed, so such a track does not count as found.
      for (auto& [index, track] : tracks) found = found || (track->id() == id && !track->path().empty());
      if (!found) {
        std::cerr << "dgindex: no audio track " << (transport ? "with PID " : "") << Hex(id) << " was demuxed\n";
        code = 1;
      }
    }
  }

  const std::string path = o.outputBase + ".d2v";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    mpeg::WriteIndexProject(out, project);
    // Closing first flushes the buffer, so that the test below also sees errors from the last
    // bytes.
    out.close();
    if (!out) throw std::runtime_error("cannot write \"" + path + "\"");
  }
  std::printf("%s: %d coded frames in %d groups, %.2f%% film\n", path.c_str(), video.frameCount(),
              int(project.groups.size()), project.filmPercent);
  return code;
}

int PreviewSource(const Options& o) {
  const mpeg::FileSequence sequence(InputFiles(o));
  mpeg::MpegDemux demux(sequence);
  VideoIndex video;
  std::map<int, std::unique_ptr<AudioTrack>> tracks;
  std::vector<int> order;
  // Whichever limit comes first ends the preview; the byte limit also stops it when no video turns
  // up at all.
  auto enough = [&] { return video.frameCount() >= kPreviewFrames || avio_tell(demux.context()->pb) > kPreviewBytes; };
  const int videoStream =
      ReadInput(demux, o, video, tracks, order, false, [](const AVStream*) { return true; }, enough);
  video.Finish();
  // Unlike IndexSource, this asks only for a video stream and not for a finished group.
  if (videoStream < 0) throw std::runtime_error(NoVideoReason(demux, o));

  const mpeg::SequenceInfo& info = video.sequence();
  // Indexed by the value of StreamKind, so the texts must stay in the order of that enum.
  const char* kinds[] = {"Elementary", "Program", "Transport"};
  const mpeg::Rate rate = mpeg::FrameRateOf(info);
  char line[128];
  std::vector<std::string> lines;
  lines.push_back(std::string("Stream Type: MPEG") + (info.mpeg2 ? "2 " : "1 ") + kinds[int(demux.kind())]);
  lines.push_back("Frame Size: " + std::to_string(info.width) + "x" + std::to_string(info.height));
  lines.push_back(std::string("Aspect Ratio: ") + mpeg::AspectTextOf(info));
  // A rate of 30000/1001 prints as 29.970030; a zero denominator prints as 0 and avoids the
  // division.
  std::snprintf(line, sizeof line, "Frame Rate: %.6f fps", rate.den ? double(rate.num) / rate.den : 0.0);
  lines.push_back(line);
  // MPEG-1 has no interlaced coding, so only MPEG-2 without the progressive flag counts as
  // interlaced.
  lines.push_back(std::string("Frame Type: ") +
                  (!info.mpeg2 || info.progressiveSequence ? "Progressive" : "Interlaced"));
  // A transport stream's tracks are listed by the stream survey, by PID.
  if (demux.kind() != mpeg::StreamKind::Transport)
    for (int index : order)
      if (const auto& facts = tracks[index]->facts())
        lines.push_back("Audio Stream: " + TrackIdText(tracks[index]->id()) + ": " + facts->LogText());

  const std::string path = PreviewLogPath(o);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
  // As with the project, the close comes before the test so that a failed flush is noticed.
  out.close();
  if (!out) throw std::runtime_error("cannot write \"" + path + "\"");
  return 0;
}

}  // namespace tolvana::dgindex
