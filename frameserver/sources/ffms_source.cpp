#include "frameserver/sources/ffms_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>

#include "frameserver/core/ahead_ticket.h"
#include "frameserver/core/frame.h"
#include "frameserver/core/frame_cache.h"
#include "frameserver/core/frame_pool.h"
#include "frameserver/core/frame_threads.h"
#include "frameserver/core/limits.h"
#include "frameserver/core/sampled_reads.h"
#include "frameserver/core/script_error.h"
#include "frameserver/sources/decoder_choice.h"
#include "frameserver/sources/ffms_error.h"
#include "frameserver/sources/frame_rate_choice.h"
#include "frameserver/sources/frames_kept_behind.h"
#include "frameserver/sources/index_cache.h"
#include "frameserver/sources/pixel_formats.h"
#include "frameserver/sources/shared_source_frames.h"
#include "frameserver/sources/stated_frame_rate.h"

namespace tolvana::fs {

namespace {

// At most this many decoders of the video: two for a script that reads the
// source at two places at once, one more for a request beside both runs.
constexpr std::size_t kMaxDecoders = 3;
// At most this many decoders for samples read by several threads at once.
constexpr std::size_t kMaxDecodersBeside = 16;

// Decoders keep their place in the stream, so a source makes one frame at a
// time.
class FfmsSource : public Clip {
 public:
  explicit FfmsSource(const SourceSettings& settings) : function_(settings.function) {}
  ~FfmsSource() override {
    for (Decoder& d : decoders_) FFMS_DestroyVideoSource(d.source);
    if (sampler_) FFMS_DestroyVideoSource(sampler_->source);
    for (Decoder& d : beside_) FFMS_DestroyVideoSource(d.source);
    if (audio_) FFMS_DestroyAudioSource(audio_);
  }

  void Open(const SourceSettings& s);
  bool variable_rate() const { return variable_rate_; }
  std::uint64_t decoded() const { return decoded_; }
  // Each decoder seeks back to a key frame for a frame behind its last.
  // Samples read by several threads at once are made at once, each on a
  // decoder of its own.
  FrameConcurrency Concurrency() const override {
    return SampledReads::BesideOthers() ? FrameConcurrency::Parallel : FrameConcurrency::Sequential;
  }

 protected:
  FramePtr MakeFrame(int n) override;
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override;

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(function_ + ": " + message); }
  void OpenVideo(const SourceSettings& s, int track);
  void OpenAudio(const SourceSettings& s, FFMS_Index* index, int track, bool has_video);
  FFMS_VideoSource* NewDecoder(FfmsError& error, int seek_mode, int threads) const;
  void ReadFrameTimes();
  void SetSourceRate(const FFMS_VideoProperties* props);
  int FrameAtTime(double seconds) const;
  struct Decoder {
    FFMS_VideoSource* source;
    DecoderState state;   // by the source's frames
    int clip_frame = -1;  // the clip frame it gave last
    // The clip frame the run of requests it serves read last, decoded here
    // or kept for it by a run ahead; -1 none yet.
    int reads_at = -1;
  };
  double TimeOf(int n) const;
  int SourceFrameOf(int n) const;
  int KeyframeAtOrBefore(int frame) const;
  Decoder& DecoderFor(int frame);
  Decoder* Sampler(int n);
  FramePtr MakeInTurn(int n);
  bool ReadsOn(const Decoder& d) const;
  void KeepForRunsBehind(const Decoder& d, int n, const FramePtr& frame);
  FramePtr KeptFrame(int n);
  void DropKeptBehindEveryRun();
  FramePtr MakeBesideOthers(int n);
  std::optional<Decoder> TakeDecoderBeside(int frame);
  const FFMS_Frame* Decode(Decoder& d, int n, FfmsError& error);
  void MovesTo(Decoder& d, int n);
  FramePtr Make(Decoder& d, int n, FfmsError& error, SharedSourceFrames::Reading reading);
  void KeepFramesOnTheWay(Decoder& d, int n);
  FramePtr CopyFrame(const FFMS_Frame& frame) const;

  std::string function_;
  // What another decoder of the video is opened from.
  IndexPtr index_;
  std::string path_;
  int track_ = -1, threads_ = -1, seek_mode_ = FFMS_SEEK_NORMAL;
  std::vector<int> targets_;
  int width_ = 0, height_ = 0, resizer_ = FFMS_RESIZER_BICUBIC;

  std::vector<Decoder> decoders_;  // the first made at opening
  FramesKeptBehind kept_;          // for the runs behind others
  // The frames other programs reading the source at the same time make.
  std::unique_ptr<SharedSourceFrames> shared_;
  // For sampled reads of a linear source: a decoder that seeks.
  std::optional<Decoder> sampler_;
  bool sampler_failed_ = false;
  // For samples read by several threads at once: the decoders no thread
  // reads on now. Each thread takes one for a frame and gives it back.
  std::vector<Decoder> beside_;
  std::size_t beside_open_ = 0;
  bool beside_failed_ = false;
  // Held while a frame is made on the decoders above, and while a decoder
  // for samples beside others is taken or given back.
  std::mutex lock_;
  std::atomic<std::uint64_t> uses_ = 0;
  std::atomic<std::uint64_t> decoded_ = 0;  // frames asked of the decoders
  std::vector<int> keyframes_;              // frame numbers, ascending
  std::vector<std::int64_t> times_;         // each frame's time in the track's time base
  double time_base_ = 0.001;                // seconds per unit of times_
  FFMS_AudioSource* audio_ = nullptr;
  int source_frames_ = 0;
  bool by_time_ = false;        // frames picked by time at the output rate
  bool variable_rate_ = false;  // the frames' times keep to no one rate
  double first_time_ = 0.0;
};

int FindTrack(FFMS_Index* index, int wanted, int type, bool by_type) {
  if (wanted >= 0 && by_type) {
    for (int t = 0, seen = 0; t < FFMS_GetNumTracks(index); ++t)
      if (FFMS_GetTrackType(FFMS_GetTrackFromIndex(index, t)) == type && seen++ == wanted) return t;
    return -1;
  }
  if (wanted >= 0) {
    if (wanted >= FFMS_GetNumTracks(index)) return -1;
    return FFMS_GetTrackType(FFMS_GetTrackFromIndex(index, wanted)) == type ? wanted : -1;
  }
  FfmsError error;
  return FFMS_GetFirstTrackOfType(index, type, error.get());
}

void FfmsSource::Open(const SourceSettings& s) {
  struct stat st {};
  if (stat(s.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) Fail("cannot open \"" + s.path + "\": no such file");

  IndexRequest request{s.path, s.want_audio, s.cache, s.cache_file};
  IndexPtr index;
  try {
    index = OpenIndex(request);
  } catch (const ScriptError& e) {
    Fail(e.message());
  }
  int video_track = s.want_video ? FindTrack(index.get(), s.video_track, FFMS_TYPE_VIDEO, s.tracks_by_type) : -1;
  int audio_track = s.want_audio ? FindTrack(index.get(), s.audio_track, FFMS_TYPE_AUDIO, s.tracks_by_type) : -1;
  if (video_track < 0 && s.want_video && (s.require_video || s.video_track >= 0))
    Fail(s.video_track >= 0 ? "track " + std::to_string(s.video_track) + " of \"" + s.path + "\" is no video track"
                            : "\"" + s.path + "\" has no video");
  if (audio_track < 0 && s.audio_track >= 0)
    Fail("track " + std::to_string(s.audio_track) + " of \"" + s.path + "\" is no audio track");
  if (video_track < 0 && audio_track < 0) Fail("\"" + s.path + "\" has neither video nor audio to open");

  // Kept for the decoders opened later.
  index_ = std::move(index);
  if (video_track >= 0) OpenVideo(s, video_track);
  // The audio keeps its place against the file's video, whether that is opened or not.
  bool file_has_video = FindTrack(index_.get(), -1, FFMS_TYPE_VIDEO, false) >= 0;
  if (audio_track >= 0) OpenAudio(s, index_.get(), audio_track, file_has_video);
}

FFMS_VideoSource* FfmsSource::NewDecoder(FfmsError& error, int seek_mode, int threads) const {
  FFMS_VideoSource* video =
      FFMS_CreateVideoSource(path_.c_str(), track_, index_.get(), threads, seek_mode, error.get());
  if (video && !targets_.empty() &&
      FFMS_SetOutputFormatV2(video, targets_.data(), width_, height_, resizer_, error.get()) != 0) {
    FFMS_DestroyVideoSource(video);
    return nullptr;
  }
  return video;
}

void FfmsSource::OpenVideo(const SourceSettings& s, int track) {
  path_ = s.path;
  track_ = track;
  threads_ = s.threads;
  seek_mode_ = s.seek_mode;
  FfmsError error;
  FFMS_VideoSource* video = NewDecoder(error, seek_mode_, threads_);
  if (!video) Fail("cannot decode the video of \"" + s.path + "\": " + error.text());
  decoders_.push_back({video, DecoderState{}, -1});
  const FFMS_VideoProperties* props = FFMS_GetVideoProperties(video);

  const FFMS_Frame* first = FFMS_GetFrame(video, 0, error.get());
  if (!first) Fail("cannot decode the first frame of \"" + s.path + "\": " + error.text());
  std::vector<PixelType> allowed = s.formats;
  if (allowed.empty()) OutputFormatsFor("", allowed);
  for (PixelType t : allowed) targets_.push_back(FfmpegPixelFormat(t));
  targets_.push_back(-1);
  width_ = s.width > 0 ? s.width : first->EncodedWidth;
  height_ = s.height > 0 ? s.height : first->EncodedHeight;
  resizer_ = s.resizer;
  if (FFMS_SetOutputFormatV2(video, targets_.data(), width_, height_, resizer_, error.get()) != 0)
    Fail("cannot convert the video of \"" + s.path + "\": " + error.text());
  const FFMS_Frame* converted = FFMS_GetFrame(video, 0, error.get());
  if (!converted) Fail("cannot decode the first frame of \"" + s.path + "\": " + error.text());
  decoders_.front().state.position = 0;
  decoders_.front().clip_frame = 0;

  vi_.width = converted->ScaledWidth > 0 ? converted->ScaledWidth : converted->EncodedWidth;
  vi_.height = converted->ScaledHeight > 0 ? converted->ScaledHeight : converted->EncodedHeight;
  vi_.pixel_type = FromFfmpegPixelFormat(converted->ConvertedPixelFormat);
  if (vi_.pixel_type == PixelType::None) Fail("\"" + s.path + "\" has a picture format that cannot be converted");
  vi_.field_order = props->TopFieldFirst ? FieldOrder::TopFirst : FieldOrder::BottomFirst;
  source_frames_ = props->NumFrames;
  first_time_ = props->FirstTime;

  ReadFrameTimes();
  if (s.fps_num > 0 && s.fps_den > 0) {
    vi_.set_fps(s.fps_num, s.fps_den);
    by_time_ = s.convert_fps;
  } else {
    SetSourceRate(props);
  }
  vi_.num_frames = source_frames_;
  if (by_time_) {
    // The span the frames cover, the last one included.
    double span = props->LastEndTime > props->LastTime ? props->LastEndTime - props->FirstTime
                  : source_frames_ > 1 ? (props->LastTime - props->FirstTime) * source_frames_ / (source_frames_ - 1)
                                       : 0.0;
    const double frames = span * vi_.fps_numerator / vi_.fps_denominator;
    if (!(frames <= kMaxFrameCount))
      Fail("at " + std::to_string(vi_.fps()) + " frames a second the clip would be too long");
    vi_.num_frames = std::max(1, int(std::lround(frames)));
  }
  if (s.frame_count >= 1) vi_.num_frames = s.frame_count;

  // Frames by number are the same in every program that opens the file so.
  if (!by_time_)
    shared_ =
        SharedSourceFrames::Attach(SharedFramesKey(path_, track_, vi_, width_, height_, resizer_), vi_, source_frames_);

  if (!s.timecodes.empty() && FFMS_WriteTimecodes(FFMS_GetTrackFromVideo(video), s.timecodes.c_str(), error.get()) != 0)
    Fail("cannot write the timecodes to \"" + s.timecodes + "\": " + error.text());
}

// The rate the container states while the frames keep to it, else the one
// most of them keep; FFMS2's own rate (their mean) only when neither gives one.
void FfmsSource::SetSourceRate(const FFMS_VideoProperties* props) {
  const FFMS_TrackTimeBase* base = FFMS_GetTimeBase(FFMS_GetTrackFromVideo(decoders_.front().source));
  const TimeUnit unit{base->Num, base->Den * 1000};
  const RateChoice choice = ChooseFrameRate(StatedFrameRate(path_, track_), times_, unit);
  if (choice.rate.num > 0)
    vi_.set_fps(choice.rate.num, choice.rate.den);
  else
    vi_.set_fps(unsigned(props->FPSNumerator), unsigned(props->FPSDenominator));
  variable_rate_ = choice.variable;
}

// The keyframes and frame times of the track, for choosing a decoder.
void FfmsSource::ReadFrameTimes() {
  FFMS_Track* track = FFMS_GetTrackFromVideo(decoders_.front().source);
  const int frames = FFMS_GetNumFrames(track);
  times_.reserve(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const FFMS_FrameInfo* info = FFMS_GetFrameInfo(track, i);
    if (info->KeyFrame) keyframes_.push_back(i);
    times_.push_back(info->PTS);
  }
  const FFMS_TrackTimeBase* base = FFMS_GetTimeBase(track);
  if (base->Den > 0) time_base_ = double(base->Num) / double(base->Den) / 1000.0;
}

// The frame FFMS2 shows at a time: the one whose time is nearest (the later
// one of two as near).
int FfmsSource::FrameAtTime(double seconds) const {
  if (times_.empty()) return 0;
  const auto target = static_cast<std::int64_t>(seconds / time_base_);
  const auto it = std::lower_bound(times_.begin(), times_.end(), target);
  if (it == times_.end()) return int(times_.size()) - 1;
  if (it == times_.begin() || *it - target <= target - *std::prev(it)) return int(it - times_.begin());
  return int(it - times_.begin()) - 1;
}

int FfmsSource::KeyframeAtOrBefore(int frame) const {
  const auto after = std::upper_bound(keyframes_.begin(), keyframes_.end(), frame);
  return after == keyframes_.begin() ? 0 : *std::prev(after);
}

FfmsSource::Decoder& FfmsSource::DecoderFor(int frame) {
  std::vector<DecoderState> states;
  for (const Decoder& d : decoders_) states.push_back(d.state);
  const int keyframe = KeyframeAtOrBefore(frame);
  const bool linear = seek_mode_ <= FFMS_SEEK_LINEAR;
  std::size_t chosen = ChooseDecoder(states, frame, keyframe, linear, kMaxDecoders);
  if (chosen == decoders_.size()) {
    FfmsError error;
    FFMS_VideoSource* video = NewDecoder(error, seek_mode_, threads_);
    // Without another decoder the nearest one seeks.
    if (video)
      decoders_.push_back({video, DecoderState{}, -1});
    else
      chosen = ChooseDecoder(states, frame, keyframe, linear, decoders_.size());
  }
  return decoders_[chosen];
}

// Sample frame n of a source that the script decodes linearly: a decoder
// in FFMS2's normal mode, which seeks to the key frame before a frame far
// ahead, when that reaches it with fewer frames decoded than the linear
// decoders would decode on (samples nearer to each other than a few key
// frames are decoded on). Only for a track with key frames after its
// first, through which FFMS2 seeks by its index; nullptr when the linear
// decoders serve it.
FfmsSource::Decoder* FfmsSource::Sampler(int n) {
  if (seek_mode_ > FFMS_SEEK_LINEAR || keyframes_.size() <= 1) return nullptr;
  const int keyframe = KeyframeAtOrBefore(n);
  int on = FramesToReach(-1, n, keyframe, true);
  for (const Decoder& d : decoders_) on = std::min(on, FramesToReach(d.state.position, n, keyframe, true));
  const int seeking = FramesToReach(sampler_ ? sampler_->state.position : -1, n, keyframe, false);
  if (seeking >= on) return nullptr;
  if (!sampler_ && !sampler_failed_) {
    FfmsError error;
    if (FFMS_VideoSource* video = NewDecoder(error, FFMS_SEEK_NORMAL, threads_))
      sampler_ = Decoder{video, DecoderState{}, -1};
    else
      sampler_failed_ = true;
  }
  return sampler_ ? &*sampler_ : nullptr;
}

// While frames are read ahead, the requests of a run of frames reach the
// source a little out of order. A frame a few past where its decoder stands
// makes the frames in between first, into the cache, so that their own
// requests find them there and no decoder has to go back for them.
void FfmsSource::KeepFramesOnTheWay(Decoder& d, int n) {
  const int from = d.clip_frame;
  if (from < 0 || n - from < 2 || n - from > ahead::FramesAhead() + 1) return;
  FrameCache& cache = FrameCache::Instance();
  for (int m = from + 1; m < n; ++m) {
    FfmsError error;
    const FramePtr copy = Make(d, m, error, SharedSourceFrames::Reading::Run);
    if (!copy) return;  // the frame's own request meets the error
    d.reads_at = m;
    if (!cache.Holds(id(), m)) cache.Insert(id(), m, copy, CacheUse::Ahead);
    KeepForRunsBehind(d, m, copy);
  }
}

// A run of requests goes on while its decoder has served it within this
// many frames made on the source.
constexpr std::uint64_t kRunReadsOnUses = 64;

bool FfmsSource::ReadsOn(const Decoder& d) const {
  return d.reads_at >= 0 && uses_ - d.state.last_use <= kRunReadsOnUses;
}

// How many buffers are made ready ahead of the frames a run keeps.
constexpr int kFreshBuffersAhead = 6;

// Frame n, just decoded on d, is kept when another run that goes on stands
// before it: that run comes to it. What a run that stopped was kept is let go.
void FfmsSource::KeepForRunsBehind(const Decoder& d, int n, const FramePtr& frame) {
  for (const Decoder& other : decoders_)
    if (&other != &d && ReadsOn(other) && other.reads_at < n) {
      // The frames made next need fresh memory: it is made ready beside.
      if (kept_.Keep(n, frame)) PrepareFrameBuffers(frame->memory_size(), kFreshBuffersAhead);
      break;
    }
  DropKeptBehindEveryRun();
}

// The frames no run that goes on can come back to are let go. A run's
// requests come a little out of order while frames are read ahead, and a
// filter asks again for the frame before, so a few frames behind the last
// run are held.
void FfmsSource::DropKeptBehindEveryRun() {
  if (kept_.empty()) return;
  int last = -1;
  for (const Decoder& d : decoders_)
    if (ReadsOn(d) && (last < 0 || d.reads_at < last)) last = d.reads_at;
  if (last >= 0) kept_.DropBefore(last - ahead::FramesOutOfOrder());
}

// Frame n when a run ahead kept it: handed to the run behind that comes to
// it, the nearest one a few frames before n, which moves on to n without
// decoding (a frame asked again far behind every run moves none).
FramePtr FfmsSource::KeptFrame(int n) {
  if (kept_.empty()) return nullptr;
  FramePtr frame = kept_.Find(n);
  if (!frame) return nullptr;
  const int near = ahead::FramesOutOfOrder() + kForwardDecodeMargin;
  Decoder* run = nullptr;
  for (Decoder& d : decoders_)
    if (d.reads_at >= 0 && d.reads_at <= n && (!run || d.reads_at > run->reads_at)) run = &d;
  if (run && n - run->reads_at <= near) {
    run->reads_at = n;
    run->state.last_use = ++uses_;
  }
  DropKeptBehindEveryRun();
  return frame;
}

// The time of clip frame n for a clip by time.
double FfmsSource::TimeOf(int n) const { return first_time_ + double(n) * vi_.fps_denominator / vi_.fps_numerator; }

// The source frame that clip frame n shows; clip frames past the source's
// repeat its last one.
int FfmsSource::SourceFrameOf(int n) const {
  return by_time_ ? FrameAtTime(TimeOf(n)) : std::min(n, source_frames_ - 1);
}

const FFMS_Frame* FfmsSource::Decode(Decoder& d, int n, FfmsError& error) {
  const FFMS_Frame* frame = by_time_ ? FFMS_GetFrameByTime(d.source, TimeOf(n), error.get())
                                     : FFMS_GetFrame(d.source, SourceFrameOf(n), error.get());
  MovesTo(d, n);
  ++decoded_;
  return frame;
}

// d stands at clip frame n, the last one it gave.
void FfmsSource::MovesTo(Decoder& d, int n) {
  d.state = {SourceFrameOf(n), ++uses_};
  d.clip_frame = n;
}

// Clip frame n on d: taken from another program that reads the source when
// it made the frame or is about to, else decoded here, and handed on to the
// others when a run of frames made it. A frame taken moves d on as if it had
// decoded it, so that the run keeps its decoder; when d decodes again, FFMS2
// seeks or decodes on from where it stands.
FramePtr FfmsSource::Make(Decoder& d, int n, FfmsError& error, SharedSourceFrames::Reading reading) {
  const int s = SourceFrameOf(n);
  if (shared_) {
    if (FramePtr taken = shared_->Take(s, reading)) {
      MovesTo(d, n);
      return taken;
    }
  }
  const FFMS_Frame* frame = Decode(d, n, error);
  if (!frame) return nullptr;
  FramePtr copy = CopyFrame(*frame);
  if (shared_ && reading == SharedSourceFrames::Reading::Run) shared_->Publish(s, *copy);
  return copy;
}

void FfmsSource::OpenAudio(const SourceSettings& s, FFMS_Index* index, int track, bool has_video) {
  FfmsError error;
  audio_ = FFMS_CreateAudioSource(s.path.c_str(), track, index,
                                  has_video ? FFMS_DELAY_FIRST_VIDEO_TRACK : FFMS_DELAY_NO_SHIFT, error.get());
  if (!audio_) Fail("cannot decode the audio of \"" + s.path + "\": " + error.text());
  const FFMS_AudioProperties* props = FFMS_GetAudioProperties(audio_);
  SampleType type = SampleType::None;
  switch (props->SampleFormat) {
    case FFMS_FMT_U8:
      type = SampleType::Int8;
      break;
    case FFMS_FMT_S16:
      type = SampleType::Int16;
      break;
    case FFMS_FMT_S32:
      type = SampleType::Int32;
      break;
    case FFMS_FMT_FLT:
      type = SampleType::Float;
      break;
    default: {
      // Double precision is handed out as float.
      FFMS_ResampleOptions* options = FFMS_CreateResampleOptions(audio_);
      options->SampleFormat = FFMS_FMT_FLT;
      int failed = FFMS_SetOutputFormatA(audio_, options, error.get());
      FFMS_DestroyResampleOptions(options);
      if (failed) Fail("cannot convert the audio of \"" + s.path + "\": " + error.text());
      type = SampleType::Float;
    }
  }
  vi_.audio_rate = props->SampleRate;
  vi_.audio_channels = props->Channels;
  vi_.sample_type = type;
  vi_.num_audio_samples = props->NumSamples;
}

FramePtr FfmsSource::MakeFrame(int n) {
  if (decoders_.empty()) throw ScriptError(function_ + ": the clip has no video");
  if (SampledReads::BesideOthers()) return MakeBesideOthers(n);
  const std::lock_guard lock(lock_);
  return MakeInTurn(n);
}

FramePtr FfmsSource::MakeInTurn(int n) {
  const bool sampled = SampledReads::Active();
  if (!sampled) {
    if (FramePtr kept = KeptFrame(n)) return kept;
  }
  Decoder* sampler = sampled ? Sampler(SourceFrameOf(n)) : nullptr;
  Decoder& d = sampler ? *sampler : DecoderFor(SourceFrameOf(n));
  if (!sampler) KeepFramesOnTheWay(d, n);
  FfmsError error;
  FramePtr copy = Make(d, n, error, sampled ? SharedSourceFrames::Reading::Sample : SharedSourceFrames::Reading::Run);
  if (!copy) Fail("cannot decode frame " + std::to_string(n) + ": " + error.text());
  if (!sampled) {
    d.reads_at = n;
    KeepForRunsBehind(d, n, copy);
  }
  return copy;
}

// A decoder for samples read beside other threads, for the source frame
// `frame`: of those no thread reads on now, the one that reaches it with
// the fewest frames decoded; a new one when every one is in use. Each
// decodes on its share of the processors, so that a few threads reading
// long runs keep them all busy. Only for a track that can be sought through
// its key frames: in the script's seek mode, or FFMS2's normal mode for a
// linear one, as sampled reads in turn (Sampler). None when it cannot be
// sought or opened.
std::optional<FfmsSource::Decoder> FfmsSource::TakeDecoderBeside(int frame) {
  const std::lock_guard lock(lock_);
  if (beside_failed_ || (seek_mode_ <= FFMS_SEEK_LINEAR && keyframes_.size() <= 1)) return std::nullopt;
  if (!beside_.empty()) {
    const int keyframe = KeyframeAtOrBefore(frame);
    const auto best = std::min_element(beside_.begin(), beside_.end(), [&](const Decoder& a, const Decoder& b) {
      return FramesToReach(a.state.position, frame, keyframe, false) <
             FramesToReach(b.state.position, frame, keyframe, false);
    });
    Decoder d = *best;
    beside_.erase(best);
    return d;
  }
  if (beside_open_ >= kMaxDecodersBeside) return std::nullopt;
  FfmsError error;
  // The processors shared out between the threads reading at once.
  const int processors = threads_ >= 1 ? threads_ : Processors();
  const int threads = std::max(1, processors / SampledReads::ReadersAtOnce());
  FFMS_VideoSource* video = NewDecoder(error, std::max(seek_mode_, int{FFMS_SEEK_NORMAL}), threads);
  if (!video) {
    beside_failed_ = true;
    return std::nullopt;
  }
  ++beside_open_;
  return Decoder{video, DecoderState{}, -1};
}

// A sample read while other threads read theirs: made on a decoder this
// thread alone uses meanwhile, or in turn with every other frame when the
// track has none.
FramePtr FfmsSource::MakeBesideOthers(int n) {
  std::optional<Decoder> d = TakeDecoderBeside(SourceFrameOf(n));
  if (!d) {
    const std::lock_guard lock(lock_);
    return MakeInTurn(n);
  }
  FfmsError error;
  FramePtr copy = Make(*d, n, error, SharedSourceFrames::Reading::Sample);
  {
    const std::lock_guard lock(lock_);
    beside_.push_back(*d);
  }
  if (!copy) Fail("cannot decode frame " + std::to_string(n) + ": " + error.text());
  return copy;
}

FramePtr FfmsSource::CopyFrame(const FFMS_Frame& source) const {
  FramePtr frame = Frame::Create(vi_);
  if (vi_.is_rgb()) {
    // FFmpeg's rows run top down, ours bottom up.
    int rows = frame->plane_height(0);
    const std::uint8_t* last = source.Data[0] + std::ptrdiff_t(rows - 1) * source.Linesize[0];
    CopyPlane(frame->write_ptr(0), frame->pitch(0), last, -source.Linesize[0], frame->row_size(0), rows);
    return frame;
  }
  for (int p = 0; p < frame->plane_count(); ++p)
    CopyPlane(frame->write_ptr(p), frame->pitch(p), source.Data[p], source.Linesize[p], frame->row_size(p),
              frame->plane_height(p));
  return frame;
}

void FfmsSource::FillAudio(void* buffer, std::int64_t start, std::int64_t count) {
  FfmsError error;
  if (FFMS_GetAudio(audio_, buffer, start, count, error.get()) != 0)
    Fail("cannot decode the audio from sample " + std::to_string(start) + ": " + error.text());
}

}  // namespace

bool IsVariableRateSource(const Clip& clip) {
  const auto* source = dynamic_cast<const FfmsSource*>(&clip);
  return source && source->variable_rate();
}

std::uint64_t FramesAskedOfDecoders(const Clip& clip) {
  const auto* source = dynamic_cast<const FfmsSource*>(&clip);
  return source ? source->decoded() : 0;
}

ClipPtr OpenFfmsSource(const SourceSettings& settings) {
  InitFfms();
  // A full path: libavformat never reads a relative name with a colon as a protocol.
  SourceSettings s = settings;
  if (!s.path.empty()) s.path = std::filesystem::absolute(s.path).string();
  auto clip = std::make_shared<FfmsSource>(s);
  clip->Open(s);
  return clip;
}

}  // namespace tolvana::fs
