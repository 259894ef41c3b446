#include "job/movie_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/multi_file_audio.h"
#include "avisynth/script_length.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/mux/mux_switches.h"
#include "job/script_length_ahead.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/size_verdict.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/encoding_mode_codes.h"
#include "video/ffmpeg_format_encode.h"
#include "video/hcenc_settings.h"
#include "video/video_globals.h"
#include "video/wmv_profile.h"

namespace tolvana {

namespace {

// A rate within this share of the script's is the script's (timestamps of
// a millisecond over a few seconds); 24.8 for 25 fps is not.
constexpr double RateShare = 0.002;
// Timestamps of a millisecond round each end of a stream.
constexpr double TimestampSlack = 0.002;

// The video codecs each codec of the window writes.
struct CodecStreams {
  const char* codec;  // GadgetEncoder text
  const char* names;  // libavcodec's names, blank-separated
};
constexpr CodecStreams codecStreams[] = {
    {"X264", "h264"},  {"DivXH264", "h264"},    {"XviD", "mpeg4"},
    {"DivX", "mpeg4"}, {"HCenc", "mpeg2video"}, {"WMV", "wmv1 wmv2 wmv3 vc1"},
};

// The audio codecs of the converted tracks, by their files' extensions.
struct AudioFileCodec {
  const char* extension;
  const char* names;
};
constexpr AudioFileCodec audioFileCodecs[] = {
    {"aac", "aac"}, {"m4a", "aac"},    {"mp4", "aac"},   {"mp3", "mp3"}, {"mp2", "mp2 mp3"},
    {"ac3", "ac3"}, {"ogg", "vorbis"}, {"flac", "flac"}, {"dts", "dts"}, {"wma", "wmav2"},
};

bool OneOf(const std::string& name, const std::string& names) {
  std::istringstream words(names);
  std::string word;
  while (words >> word)
    if (word == name) return true;
  return false;
}

std::string AudioCodecsOfFile(const std::string& file) {
  const std::string extension = ExtensionOfPath(file);
  for (const AudioFileCodec& codec : audioFileCodecs)
    if (EqualsIgnoringCase(extension, codec.extension)) return codec.names;
  return "";
}

std::string Seconds(double value) { return DecimalText(value, 3) + " s"; }

const StreamPackets* FirstVideo(const MoviePackets& movie) {
  for (const StreamPackets& stream : movie.streams)
    if (stream.type == "video") return &stream;
  return nullptr;
}

std::vector<const StreamPackets*> AudioStreams(const MoviePackets& movie) {
  std::vector<const StreamPackets*> audio;
  for (const StreamPackets& stream : movie.streams)
    if (stream.type == "audio") audio.push_back(&stream);
  return audio;
}

bool FfmpegFormatChosen() { return JobChoices().ffmpegEncoding != "NONE"; }

// The rate the movie should have and its length: the script's frames at the
// script's rate, or at the rate mkvmerge is told instead ("Change fps"); for
// an ffmpeg format, the source's frames at the rate it was given.
void ExpectTiming(MovieExpectation& expected) {
  if (FfmpegFormatChosen()) {
    const double rate = ReadDecimalNumber(ThisJob().source.fpsText);
    const double frames = ReadDecimalNumber(ThisJob().source.frameCountText);
    if (rate > 0) expected.framesPerSecond = rate;
    if (rate > 0 && frames > 0) expected.seconds = frames / rate;
    return;
  }
  ScriptLength script;
  const std::string scriptPath = ThisJob().workDir + "movie.avs";
  if (!TakeScriptLengthAhead(scriptPath, script) && !ReadScriptLength(scriptPath, script)) return;
  double rate = static_cast<double>(script.rateNumerator) / script.rateDenominator;
  const std::string encoder = JobChoices().encoder;
  const std::string changed = JobChoices().changeFpsValue;
  if (JobChoices().container == "MKV" && (encoder == "X264" || encoder == "DivXH264") && changed != "NONE") {
    const std::size_t comma = changed.find(',');
    const double numerator = ReadDecimalNumber(changed.substr(0, comma));
    const double denominator = comma == std::string::npos ? 0 : ReadDecimalNumber(changed.substr(comma + 1));
    if (numerator > 0 && denominator > 0) rate = numerator / denominator;
  }
  expected.framesPerSecond = rate;
  expected.seconds = script.frames / rate;
}

MovieExpectation ExpectedMovie() {
  MovieExpectation expected;
  if (FfmpegFormatChosen()) {
    std::string audio;
    FfmpegFormatCodecs(JobChoices().ffmpegEncoding, expected.videoCodecs, audio);
    if (JobChoices().audioTracks[0].track != TrackNoneItem) expected.audioCodecs.push_back(audio);
  } else {
    for (const CodecStreams& codec : codecStreams)
      if (JobChoices().encoder == codec.codec) expected.videoCodecs = codec.names;
    const int chosen = ChosenAudioStreams();
    const std::string files[] = {ThisJob().audioOutput1, ThisJob().audioOutput2};
    for (int i = 0; i < chosen; ++i) {
      // "All Audio Tracks" chooses more tracks than the two converted files tell.
      const bool named = i < 2 && JobChoices().audioTracks[0].track != AllAudioTracksItem;
      expected.audioCodecs.push_back(named ? AudioCodecsOfFile(files[i]) : "");
      // A late sound is placed after the picture; of an early one the muxer
      // cuts what lies before it, so it starts with the picture.
      const std::int32_t delay = named ? MuxedAudioDelayMs(JobChoices().container, i) : 0;
      expected.audioDelays.push_back(std::max(delay, 0) / 1000.0);
    }
  }
  ExpectTiming(expected);
  return expected;
}

// Whether the movie was made at the bitrate that fills the target size.
bool MadeToFillTheSize() {
  if (JobChoices().specifyBitrate || JobChoices().specifyQuality) return false;
  if (FfmpegFormatChosen()) return FfmpegFormatFillsTheSize(JobChoices().ffmpegEncoding);
  const std::string codec = JobChoices().encoder;
  ModeCodeBuilder builder;
  if (ModeCodeBuilderOf(codec, builder))
    return RateAimOf(builder, ThisJob().encodingModeCode) == RateAim::TargetBitrate;
  if (codec == "WMV") return !WmvProfileIsConstantQuality(JobChoices().profile);
  if (codec == "HCenc") return HcencEncodesAtTheBitrate();
  return false;
}

void Fail(const std::string& what) {
  LogLine("Movie check: " + what);
  FailRunningJob("movie check: " + what);
}

}  // namespace

std::string MovieProblem(const MoviePackets& movie, const MovieExpectation& expected) {
  const StreamPackets* video = FirstVideo(movie);
  if (!video || video->packets == 0) return "it holds no video stream";
  if (!expected.videoCodecs.empty() && !OneOf(video->codec, expected.videoCodecs))
    return "its video is " + video->codec + ", not the chosen " + expected.videoCodecs;
  const std::vector<const StreamPackets*> audio = AudioStreams(movie);
  if (audio.size() < expected.audioCodecs.size())
    return "it holds " + std::to_string(audio.size()) + " audio streams of the " +
           std::to_string(expected.audioCodecs.size()) + " chosen";
  for (std::size_t i = 0; i < expected.audioCodecs.size(); ++i) {
    if (audio[i]->packets == 0) return "its audio stream " + std::to_string(i + 1) + " holds no sound";
    if (!expected.audioCodecs[i].empty() && !OneOf(audio[i]->codec, expected.audioCodecs[i]))
      return "its audio stream " + std::to_string(i + 1) + " is " + audio[i]->codec + ", not the chosen " +
             expected.audioCodecs[i];
  }
  if (video->dtsStepBack >= 0)
    return "the video's decoding times do not increase at packet " + std::to_string(video->dtsStepBack + 1);
  if (video->reorderDelay > 0 && video->withoutPts == 0 && video->ptsAreDts)
    return "the video's frames are reordered (B-frames) but each packet's presentation time is its decoding time";
  const double rate = expected.framesPerSecond > 0 ? expected.framesPerSecond : video->framesPerSecond;
  const double frame = rate > 0 ? 1 / rate : 0;
  if (frame > 0) {
    for (std::size_t i = 0; i < audio.size(); ++i) {
      if (audio[i]->packets == 0) continue;
      // A sound's start is known to its own frame (WMA's 2048 samples are longer than a picture's frame).
      // A delay fixed in the mux places the sound that much after the picture.
      const double delay = i < expected.audioDelays.size() ? expected.audioDelays[i] : 0;
      const double offset = audio[i]->start - video->start;
      if (std::fabs(offset - delay) > std::max(frame, audio[i]->frameSeconds) + TimestampSlack)
        return "its audio stream " + std::to_string(i + 1) + " starts " + Seconds(std::fabs(offset)) +
               (offset >= 0 ? " after" : " before") + " the video, more than one frame" +
               (delay != 0 ? " from the " + Seconds(delay) + " of its delay" : "");
    }
  }
  if (expected.framesPerSecond > 0 &&
      std::fabs(video->framesPerSecond - expected.framesPerSecond) > expected.framesPerSecond * RateShare)
    return "its video runs at " + DecimalText(video->framesPerSecond, 3) + " frames a second, not the script's " +
           DecimalText(expected.framesPerSecond, 3);
  const double length = video->end - video->start;
  if (expected.seconds > 0 && frame > 0 && std::fabs(length - expected.seconds) > frame + TimestampSlack)
    return "its video plays " + Seconds(length) + ", not the source's " + Seconds(expected.seconds);
  return "";
}

int ChosenAudioStreams() {
  int streams = 0;
  const std::string track1 = JobChoices().audioTracks[0].track;
  if (track1 == AllAudioTracksItem) {
    streams = ListedAudioTrackCount() + ScriptSoundStreams();
  } else if (track1 != TrackNoneItem) {
    ++streams;
  }
  if (track1 != AllAudioTracksItem && IsTrackItem(JobChoices().audioTracks[1].track)) ++streams;
  return streams;
}

void CheckFinalMovie() {
  if (ThisJob().muxedMoviePath.empty()) return;
  const std::string movie = ThisJob().muxedMoviePath;
  gui::SetText(StatusBarMain, "Checking the movie...");
  MoviePackets packets;
  std::string error;
  if (!ReadMoviePackets(movie, packets, error)) {
    Fail("the movie " + movie + " cannot be read: " + error);
    return;
  }
  const MovieExpectation expected = ExpectedMovie();
  const std::string problem = MovieProblem(packets, expected);
  if (!problem.empty()) {
    Fail("the movie " + movie + ": " + problem);
    return;
  }
  const StreamPackets& video = *FirstVideo(packets);
  const double seconds = video.end - video.start;
  LogLine("Movie check:             " + video.codec + " at " + DecimalText(video.framesPerSecond, 3) + " fps and " +
          std::to_string(AudioStreams(packets).size()) + " audio streams, " + DecimalText(seconds, 2) + " s");
  if (!MadeToFillTheSize() || ThisJob().size.sliceCount > 1) return;
  SizeReading size;
  size.movieBytes = static_cast<double>(FileSize(movie));
  size.targetBytes = ThisJob().size.targetSizeBytes;
  size.windowLow = ThisJob().sizeWindowLow;
  size.windowHigh = ThisJob().sizeWindowHigh;
  size.seconds = seconds;
  size.pictureKilobits = static_cast<double>(video.width) * video.height * 12 * video.framesPerSecond / 1000;
  NoteJobSizeVerdict(SizeVerdict(size));
}

}  // namespace tolvana
