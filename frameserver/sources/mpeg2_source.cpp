/*
 * Plays an MPEG index project as a clip. OpenMpeg2Project reads the project and finds its files,
 * and Mpeg2Source decodes them. MakeFrame asks Picture for the coded frames that give the two
 * fields; Picture answers from the kept pictures or drives Step, after Restart when the current
 * run cannot reach the frame. Step feeds demuxed packets to the scanner, whose OnFrameStart calls
 * cut the stream into one unit per coded frame; Send and Receive pass these through the decoder
 * into Keep. Decode indexes, carried as timestamps, tie each decoded picture to its place in the
 * project.
 */
#include "frameserver/sources/mpeg2_source.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "frameserver/core/frame.h"
#include "frameserver/core/function_registry.h"
#include "frameserver/core/script_error.h"
#include "frameserver/mpeg/file_sequence.h"
#include "frameserver/mpeg/frame_order.h"
#include "frameserver/mpeg/index_project.h"
#include "frameserver/mpeg/mpeg_demux.h"
#include "frameserver/mpeg/picture_scanner.h"
#include "platform/files/files.h"

namespace tolvana::fs {

namespace {

// Decoded coded frames kept, by their memory; at least a group's reach.
constexpr std::size_t kPictureBytes = std::size_t(96) << 20;
// The lower bound wins over the memory budget, so very large pictures may take more than
// kPictureBytes.
constexpr std::size_t kMinPictures = 8;
constexpr std::size_t kMaxPictures = 64;
constexpr int kMaxDecoderThreads = 4;

[[noreturn]] void Fail(const std::string& message) { throw ScriptError("mpeg2source: " + message); }

// A file the project lists: as written, else by its name beside the
// project; found without regard to case.
std::string ListedFile(const std::string& listed, const std::string& projectFolder) {
  std::string name = listed;
  for (char& c : name)
    if (c == '\\') c = '/';
  // Projects may hold Windows paths: "D:\cap\a.m2v" becomes "D:/cap/a.m2v" above, and its base is
  // "a.m2v".
  const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  for (const std::string& candidate : {name, projectFolder + name, projectFolder + base}) {
    const std::string found = ResolvePath(candidate);
    if (FileSize(found) >= 0) return found;
  }
  return "";
}

// The frames of a decoding run that are one coded frame each, in decode
// order; the leading B frames of an open group are not trusted when the
// run starts at that group, since the frame they refer to was not decoded.
std::vector<bool> LeadingBFrames(const mpeg::GroupLine& group) {
  // Indexed by place in decode order, not display order. Decoding I B B P gives false, true, true,
  // false: the walk skips the first frame and stops at the first one that is not a B frame.
  std::vector<bool> leading(group.flags.size(), false);
  const std::vector<int> order = mpeg::DecodeOrderOfGroup(group.flags);
  for (std::size_t i = 1; i < order.size(); ++i) {
    if ((group.flags[std::size_t(order[i])] & mpeg::kFlagTypeMask) != mpeg::kFlagTypeB) break;
    leading[i] = true;
  }
  return leading;
}

class Mpeg2Source final : public Clip, private mpeg::PictureScanner::Listener {
 public:
  Mpeg2Source(mpeg::IndexProject project, const std::vector<std::string>& files);
  ~Mpeg2Source() override;
  // Decoding keeps state (the decoder, the stream's position): one frame at
  // a time, cheapest in frame order, as for any decoder.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::Sequential; }

 protected:
  FramePtr MakeFrame(int n) override;
  // Clamped because a script may ask for the parity of a frame outside the clip, which would index
  // past shown_.
  bool Parity(int n) override { return shown_[std::size_t(std::clamp(n, 0, vi_.num_frames - 1))].topFirst; }

 private:
  FramePtr Picture(int display);
  void Restart(int group);
  bool Step();
  void SendUnit(std::int64_t end);
  void Send(AVPacket* packet);
  void Receive();
  void Keep(int display, FramePtr frame);
  FramePtr CopyPicture(const AVFrame& frame) const;
  void OnFrameStart(std::int64_t offset) override;

  mpeg::IndexProject project_;
  mpeg::CodedOrder order_;
  std::vector<mpeg::ShownFrame> shown_;
  int groupReach_ = 1;  // the most coded frames of a group
  std::unique_ptr<mpeg::FileSequence> files_;
  std::unique_ptr<mpeg::MpegDemux> demux_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVPacket* unit_ = nullptr;
  AVFrame* frame_ = nullptr;
  int videoStream_ = -1;

  // The decoding run: from a group's first packet on.
  bool running_ = false;
  bool ended_ = false;
  // Where the run's first group lies: the position of its packet in the joined files, and the
  // bytes of that packet that come before the group.
  std::int64_t groupPosition_ = 0;
  std::int64_t groupSkip_ = 0;
  bool groupFound_ = false;
  std::unique_ptr<mpeg::PictureScanner> scanner_;
  std::vector<std::uint8_t> pending_;  // bytes of the stream from pendingStart_ on
  std::int64_t pendingStart_ = 0;
  // Stream offset at which the unit being gathered starts; -1 until the scanner reports the first
  // frame of the run.
  std::int64_t unitStart_ = -1;
  // The decode index the next unit gets. It must advance once per coded frame, or later pictures
  // land under the wrong display number.
  int nextDecode_ = 0;
  int runFirst_ = 0;
  // Reset by Restart, while pictures_ lives on across runs. A frame marked here may have been
  // dropped from pictures_ since, and then needs a new run.
  std::vector<char> produced_;   // by decode index: came out of this run
  std::vector<char> untrusted_;  // by decode index: in this run it refers to a frame not decoded

  struct Kept {
    FramePtr frame;
    std::uint64_t used;
  };
  std::map<int, Kept> pictures_;
  std::uint64_t clock_ = 0;
  std::size_t keep_ = kMinPictures;
};

Mpeg2Source::Mpeg2Source(mpeg::IndexProject project, const std::vector<std::string>& files)
    : project_(std::move(project)) {
  order_ = mpeg::OrderCodedFrames(project_.groups);
  shown_ = mpeg::HonourPulldown(order_.display);
  if (shown_.empty()) Fail("the project holds no frame that can be decoded");
  for (const mpeg::GroupLine& g : project_.groups) groupReach_ = std::max(groupReach_, int(g.flags.size()));
  if (project_.chromaFormat != 1 && project_.chromaFormat != 2) Fail("only 4:2:0 and 4:2:2 video can be played");

  vi_.width = project_.width;
  vi_.height = project_.height;
  vi_.pixel_type = project_.chromaFormat == 2 ? PixelType::YV16 : PixelType::YV12;
  vi_.set_fps(project_.rateNum, project_.rateDen);
  vi_.num_frames = int(shown_.size());
  vi_.field_order = shown_.front().topFirst ? FieldOrder::TopFirst : FieldOrder::BottomFirst;
  // Two bytes a pixel is exact for 4:2:2 and generous for 4:2:0. At 1920x1080 that is 4147200
  // bytes, so 96 MiB holds 24 pictures; at 720x576 it would hold 121, cut to 64.
  const std::size_t pictureBytes = std::size_t(vi_.width) * std::size_t(vi_.height) * 2;
  keep_ = std::clamp(kPictureBytes / std::max<std::size_t>(pictureBytes, 1), kMinPictures, kMaxPictures);

  try {
    files_ = std::make_unique<mpeg::FileSequence>(files);
    demux_ = std::make_unique<mpeg::MpegDemux>(*files_, project_.kind);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  packet_ = av_packet_alloc();
  unit_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  const AVCodec* decoder =
      avcodec_find_decoder(project_.mpegType == 1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
  codec_ = decoder ? avcodec_alloc_context3(decoder) : nullptr;
  if (!packet_ || !unit_ || !frame_ || !codec_) Fail("cannot set up the MPEG-2 decoder");
  // Slice threads split the work within one picture, so they do not add the frames of delay that
  // frame threads would.
  codec_->thread_type = FF_THREAD_SLICE;
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
  // thread.
  codec_->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxDecoderThreads)));
  if (avcodec_open2(codec_, decoder, nullptr) < 0) Fail("cannot open the MPEG-2 decoder");
  produced_.assign(order_.displayOfDecode.size(), 0);
  untrusted_.assign(order_.displayOfDecode.size(), 0);
}

Mpeg2Source::~Mpeg2Source() {
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  av_packet_free(&unit_);
  av_packet_free(&packet_);
}

FramePtr Mpeg2Source::MakeFrame(int n) {
  const mpeg::ShownFrame& shown = shown_[std::size_t(n)];
  const FramePtr top = Picture(shown.top);
  // Both fields come from one coded frame, so the kept picture is handed out as it is, without a
  // copy.
  if (shown.bottom == shown.top) return top;
  // Decoding this one may push the top field's picture out of pictures_; the local pointer above
  // keeps it alive for the weave.
  const FramePtr bottom = Picture(shown.bottom);
  // The even lines of every plane from the top field's frame, the odd ones
  // from the bottom field's.
  FramePtr woven = Frame::Create(vi_);
  for (int p = 0; p < woven->plane_count(); ++p) {
    // With an odd number of rows the top field has the extra one: 5 rows are 3 from the top field
    // and 2 from the bottom.
    const int rows = woven->plane_height(p);
    const int pitch = woven->pitch(p);
    CopyPlane(woven->write_ptr(p), 2 * pitch, top->read_ptr(p), 2 * top->pitch(p), woven->row_size(p),
              (rows + 1) / 2);
    CopyPlane(woven->write_ptr(p) + pitch, 2 * pitch, bottom->read_ptr(p) + bottom->pitch(p), 2 * bottom->pitch(p),
              woven->row_size(p), rows / 2);
  }
  return woven;
}

FramePtr Mpeg2Source::Picture(int display) {
  if (auto kept = pictures_.find(display); kept != pictures_.end()) {
    kept->second.used = ++clock_;
    return kept->second.frame;
  }
  const mpeg::CodedFrame& coded = order_.display[std::size_t(display)];
  const int want = coded.decodeIndex;
  // The current run is read on only if the frame can still come out of it: not before its start,
  // not already produced and dropped, not untrusted, and less than two of the longest groups
  // ahead. With groupReach_ 15 and nextDecode_ 100, frame 129 is read on to, while 130 restarts at
  // its own group. A frame below nextDecode_ may still be waiting inside the decoder.
  const bool onTheWay = running_ && !ended_ && want >= runFirst_ && !produced_[std::size_t(want)] &&
                        !untrusted_[std::size_t(want)] && want < nextDecode_ + 2 * groupReach_;
  if (!onTheWay) Restart(coded.group);
  // One step may yield no picture or several, so the loop watches the wanted one. Step returns
  // false once the stream has ended and the decoder has been drained.
  while (!produced_[std::size_t(want)] && Step()) {
  }
  if (auto kept = pictures_.find(display); kept != pictures_.end()) {
    kept->second.used = ++clock_;
    return kept->second.frame;
  }
  // The decoder gave nothing for this frame (a damaged stream): the nearest
  // frame decoded stands in for it.
  if (!pictures_.empty()) {
    // An earlier picture is preferred, and a later one is taken only when there is none: with 10
    // and 14 kept, 12 gives 10 and so does 5.
    auto nearest = pictures_.lower_bound(display);
    if (nearest == pictures_.end() || (nearest != pictures_.begin() && nearest->first != display)) --nearest;
    return nearest->second.frame;
  }
  Fail("frame " + std::to_string(display) + " of the stream cannot be decoded");
}

void Mpeg2Source::Restart(int group) {
  int start = group;
  // The first B frames of an open group also refer to the last reference frame of the group
  // before, so decoding has to start there. One group back is enough, as only that group's own
  // leading B frames then lack a reference.
  if (start > 0 && (project_.groups[std::size_t(start)].info & mpeg::kInfoClosedGroup) == 0) --start;
  const mpeg::GroupLine& line = project_.groups[std::size_t(start)];
  groupPosition_ = files_->PositionOf(line.file, line.position);
  groupSkip_ = line.skip;
  groupFound_ = false;
  try {
    demux_->Seek(groupPosition_);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  // Drops the reference pictures and delayed output of the old run. It also takes the decoder out
  // of draining, without which it would accept no packets after an end of stream.
  avcodec_flush_buffers(codec_);
  // The cast is made here because Listener is a private base, which make_unique could not convert
  // to itself.
  scanner_ = std::make_unique<mpeg::PictureScanner>(static_cast<mpeg::PictureScanner::Listener&>(*this));
  pending_.clear();
  pendingStart_ = 0;
  unitStart_ = -1;
  // Both start at the group's first decode index, so the first unit cut from the stream is
  // numbered as the project counts it.
  runFirst_ = nextDecode_ = order_.groupFirstDecode[std::size_t(start)];
  std::fill(produced_.begin(), produced_.end(), 0);
  std::fill(untrusted_.begin(), untrusted_.end(), 0);
  // Checked on the group the run starts at, which may be the one before the group asked for. Its
  // leading B frames would decode against a missing reference, so Receive discards them.
  if ((line.info & mpeg::kInfoClosedGroup) == 0) {
    const std::vector<bool> leading = LeadingBFrames(line);
    for (std::size_t i = 0; i < leading.size(); ++i)
      if (leading[i]) untrusted_[std::size_t(runFirst_) + i] = 1;
  }
  running_ = true;
  ended_ = false;
}

// Handles one packet. True means only that the run moved on, not that a picture came out; false
// means it had already ended.
bool Mpeg2Source::Step() {
  if (ended_) return false;
  bool more = false;
  try {
    more = demux_->Read(packet_);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  if (!more) {
    scanner_->Finish();
    // No further frame start closes the last unit, so it runs to the end of the gathered bytes.
    // The null packet after it makes the decoder release the pictures it still holds.
    if (unitStart_ >= 0) SendUnit(pendingStart_ + std::int64_t(pending_.size()));
    unitStart_ = -1;
    Send(nullptr);
    ended_ = true;
    return true;
  }
  AVStream* st = demux_->stream(packet_->stream_index);
  if (videoStream_ < 0 && demux_->IsMpegVideo(packet_->stream_index, project_.videoPid.value_or(-1)))
    videoStream_ = packet_->stream_index;
  if (packet_->stream_index != videoStream_) {
    if (st) st->discard = AVDISCARD_ALL;  // read no further
    av_packet_unref(packet_);
    return true;
  }
  const std::uint8_t* data = packet_->data;
  std::size_t size = std::size_t(packet_->size);
  if (!groupFound_) {
    // A seek may land early, so packets before the group are skipped. The first one not before it
    // must begin exactly at the recorded position, or the project's numbering would not fit the
    // stream.
    if (packet_->pos < groupPosition_) {
      av_packet_unref(packet_);
      return true;
    }
    if (packet_->pos != groupPosition_ || groupSkip_ > std::int64_t(size))
      Fail("the stream does not match its index project at byte " + std::to_string(groupPosition_) +
           " (the source changed since it was indexed?)");
    groupFound_ = true;
    // Bytes of the packet before the group belong to the previous one. With a skip of 100, a
    // packet of 2000 bytes gives its last 1900.
    data += groupSkip_;
    size -= std::size_t(groupSkip_);
  }
  // Must come before Feed: the scanner calls OnFrameStart from within it, and SendUnit then takes
  // bytes out of pending_ that may have arrived with this very packet.
  pending_.insert(pending_.end(), data, data + size);
  scanner_->Feed(data, size, packet_->pos);
  av_packet_unref(packet_);
  return true;
}

void Mpeg2Source::OnFrameStart(std::int64_t offset) {
  // A new frame's start is the end of the one before, so SendUnit has to run while unitStart_
  // still marks the old frame.
  if (unitStart_ >= 0) SendUnit(offset);
  unitStart_ = offset;
}

void Mpeg2Source::SendUnit(std::int64_t end) {
  // Stream offsets become places in pending_. With pendingStart_ 0, unitStart_ 20 and end 5020,
  // bytes 20 to 5019 are sent, all 5020 are erased, and pendingStart_ becomes 5020.
  const std::size_t from = std::size_t(unitStart_ - pendingStart_);
  const std::size_t to = std::size_t(end - pendingStart_);
  if (to > from && std::size_t(nextDecode_) < produced_.size()) {
    if (av_new_packet(unit_, int(to - from)) < 0) Fail("out of memory");
    std::memcpy(unit_->data, pending_.data() + from, to - from);
    // The decoder hands this timestamp back with the picture, even when pictures come out in
    // display order, so Receive can tell which coded frame it is.
    unit_->pts = unit_->dts = nextDecode_;
    Send(unit_);
    av_packet_unref(unit_);
  }
  // Counts units that were not sent as well, to stay in step with the project's frames.
  ++nextDecode_;
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(to));
  pendingStart_ = end;
}

void Mpeg2Source::Send(AVPacket* packet) {
  for (;;) {
    const int sent = avcodec_send_packet(codec_, packet);
    Receive();
    // EAGAIN means the decoder took nothing until its output was read, which Receive has just
    // done, so the same packet is offered again. Any other error ends the loop too: a damaged unit
    // just yields no picture.
    if (sent != AVERROR(EAGAIN)) return;
  }
}

void Mpeg2Source::Receive() {
  while (avcodec_receive_frame(codec_, frame_) == 0) {
    const std::int64_t decode = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : frame_->best_effort_timestamp;
    // A picture without any timestamp has a large negative value here and is dropped by the first
    // test.
    if (decode >= runFirst_ && decode < std::int64_t(produced_.size()) && !untrusted_[std::size_t(decode)]) {
      produced_[std::size_t(decode)] = 1;
      Keep(order_.displayOfDecode[std::size_t(decode)], CopyPicture(*frame_));
    }
    av_frame_unref(frame_);
  }
}

FramePtr Mpeg2Source::CopyPicture(const AVFrame& frame) const {
  if (frame.width != vi_.width || frame.height != vi_.height)
    Fail("the picture size changes to " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
         " within the stream");
  // The full-range 4:2:0 format is accepted as well, since its planes are laid out the same; the
  // samples are copied unchanged.
  const AVPixelFormat want = vi_.pixel_type == PixelType::YV16 ? AV_PIX_FMT_YUV422P : AV_PIX_FMT_YUV420P;
  if (frame.format != want && !(want == AV_PIX_FMT_YUV420P && frame.format == AV_PIX_FMT_YUVJ420P))
    Fail("the decoder gives an unexpected picture format");
  FramePtr copy = Frame::Create(vi_);
  // Our planes are Y, U, V as FFmpeg's are.
  for (int p = 0; p < copy->plane_count(); ++p)
    CopyPlane(copy->write_ptr(p), copy->pitch(p), frame.data[p], frame.linesize[p], copy->row_size(p),
              copy->plane_height(p));
  return copy;
}

void Mpeg2Source::Keep(int display, FramePtr frame) {
  // The new picture gets the highest stamp, so the loop below drops the one unused for longest and
  // not the one just decoded.
  pictures_[display] = {std::move(frame), ++clock_};
  while (pictures_.size() > keep_) {
    auto oldest = pictures_.begin();
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    pictures_.erase(oldest);
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash is kept so that a name can be appended directly: "/a/b.d2v" gives "/a/". Without a
  // slash the result is empty and names stay relative to the working directory.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ClipPtr OpenMpeg2Project(const std::string& path, const CallArgs&) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  mpeg::IndexProject project;
  std::string error;
  if (!in || !mpeg::ReadIndexProject(text.str(), project, error)) Fail("\"" + path + "\": " + error);
  if (project.groups.empty()) return nullptr;
  if (project.fieldOperation != 0)
    Fail("only projects that honour the pulldown flags (Field_Operation=0) can be played");
  // Kept in the project's order, because group lines refer to the files by number.
  std::vector<std::string> files;
  for (const std::string& listed : project.files) {
    const std::string found = ListedFile(listed, FolderOf(path));
    if (found.empty()) Fail("the project's file \"" + listed + "\" is missing");
    files.push_back(found);
  }
  return std::make_shared<Mpeg2Source>(std::move(project), files);
}

}  // namespace tolvana::fs
