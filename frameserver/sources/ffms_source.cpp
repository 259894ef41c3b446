#include "frameserver/sources/ffms_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "frameserver/core/frame.h"
#include "frameserver/core/limits.h"
#include "frameserver/core/script_error.h"
#include "frameserver/sources/ffms_error.h"
#include "frameserver/sources/index_cache.h"
#include "frameserver/sources/pixel_formats.h"

namespace tolvana::fs {

namespace {

class FfmsSource : public Clip {
 public:
  explicit FfmsSource(const SourceSettings& settings) : function_(settings.function) {}
  ~FfmsSource() override {
    if (video_) FFMS_DestroyVideoSource(video_);
    if (audio_) FFMS_DestroyAudioSource(audio_);
  }

  void Open(const SourceSettings& s);
  // One decoder, which seeks back to a key frame for a frame behind its last.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::Sequential; }

 protected:
  FramePtr MakeFrame(int n) override;
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override;

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(function_ + ": " + message); }
  void OpenVideo(const SourceSettings& s, FFMS_Index* index, int track);
  void OpenAudio(const SourceSettings& s, FFMS_Index* index, int track, bool has_video);
  FramePtr CopyFrame(const FFMS_Frame& frame) const;

  std::string function_;
  FFMS_VideoSource* video_ = nullptr;
  FFMS_AudioSource* audio_ = nullptr;
  int source_frames_ = 0;
  bool by_time_ = false;  // frames picked by time at the output rate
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

  if (video_track >= 0) OpenVideo(s, index.get(), video_track);
  // The audio keeps its place against the file's video, whether that is opened or not.
  bool file_has_video = FindTrack(index.get(), -1, FFMS_TYPE_VIDEO, false) >= 0;
  if (audio_track >= 0) OpenAudio(s, index.get(), audio_track, file_has_video);
}

void FfmsSource::OpenVideo(const SourceSettings& s, FFMS_Index* index, int track) {
  FfmsError error;
  video_ = FFMS_CreateVideoSource(s.path.c_str(), track, index, s.threads, s.seek_mode, error.get());
  if (!video_) Fail("cannot decode the video of \"" + s.path + "\": " + error.text());
  const FFMS_VideoProperties* props = FFMS_GetVideoProperties(video_);

  const FFMS_Frame* first = FFMS_GetFrame(video_, 0, error.get());
  if (!first) Fail("cannot decode the first frame of \"" + s.path + "\": " + error.text());
  std::vector<int> targets;
  std::vector<PixelType> allowed = s.formats;
  if (allowed.empty()) OutputFormatsFor("", allowed);
  for (PixelType t : allowed) targets.push_back(FfmpegPixelFormat(t));
  targets.push_back(-1);
  int width = s.width > 0 ? s.width : first->EncodedWidth;
  int height = s.height > 0 ? s.height : first->EncodedHeight;
  if (FFMS_SetOutputFormatV2(video_, targets.data(), width, height, s.resizer, error.get()) != 0)
    Fail("cannot convert the video of \"" + s.path + "\": " + error.text());
  const FFMS_Frame* converted = FFMS_GetFrame(video_, 0, error.get());
  if (!converted) Fail("cannot decode the first frame of \"" + s.path + "\": " + error.text());

  vi_.width = converted->ScaledWidth > 0 ? converted->ScaledWidth : converted->EncodedWidth;
  vi_.height = converted->ScaledHeight > 0 ? converted->ScaledHeight : converted->EncodedHeight;
  vi_.pixel_type = FromFfmpegPixelFormat(converted->ConvertedPixelFormat);
  if (vi_.pixel_type == PixelType::None) Fail("\"" + s.path + "\" has a picture format that cannot be converted");
  vi_.field_order = props->TopFieldFirst ? FieldOrder::TopFirst : FieldOrder::BottomFirst;
  source_frames_ = props->NumFrames;
  first_time_ = props->FirstTime;

  if (s.fps_num > 0 && s.fps_den > 0) {
    vi_.set_fps(s.fps_num, s.fps_den);
    by_time_ = s.convert_fps;
  } else {
    vi_.set_fps(unsigned(props->FPSNumerator), unsigned(props->FPSDenominator));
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

  if (!s.timecodes.empty() &&
      FFMS_WriteTimecodes(FFMS_GetTrackFromVideo(video_), s.timecodes.c_str(), error.get()) != 0)
    Fail("cannot write the timecodes to \"" + s.timecodes + "\": " + error.text());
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
  if (!video_) throw ScriptError(function_ + ": the clip has no video");
  FfmsError error;
  const FFMS_Frame* frame = nullptr;
  if (by_time_) {
    double t = first_time_ + double(n) * vi_.fps_denominator / vi_.fps_numerator;
    frame = FFMS_GetFrameByTime(video_, t, error.get());
  } else {
    frame = FFMS_GetFrame(video_, std::min(n, source_frames_ - 1), error.get());
  }
  if (!frame) Fail("cannot decode frame " + std::to_string(n) + ": " + error.text());
  return CopyFrame(*frame);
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
