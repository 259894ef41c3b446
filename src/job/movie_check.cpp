#include "job/movie_check.h"

#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/multi_file_audio.h"
#include "job/intake/intake_globals.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/mediainfo_report.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_analysis_tools.h"
#include "job/intake/truncated_source.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/encoding_mode_codes.h"
#include "video/number_texts.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// A movie shorter than this share of its source has lost its end.
constexpr double ShortestShareOfSource = 0.9;

// The whole seconds of the source as the analysis measured them
// (durationSeconds is their number plus one); 0 when unknown. Not the frame
// count over fpsText: after an inverse telecine the mux has rewritten
// fpsText to 23.976 while the count is still that of the 29.97 frames.
double SourceSeconds() { return durationSeconds > 1 ? durationSeconds - 1 : 0; }

// A movie made by the passes at the target bitrate was made to fill the size.
bool MadeToFillTheSize() {
  if (gui::GetState(GadgetSpecifyBitrate) == 1 || gui::GetState(GadgetSpecifyQuality) == 1) return false;
  const EncodingModeCode* code = FindEncodingModeCode(encodingModeCode);
  return code && code->x264Value == X264RateValue::Bitrate;
}

void Fail(const std::string& what) {
  LogLine("Movie check: " + what);
  FailRunningJob(what);
}

}  // namespace

MovieReading ReadMovieLines(const std::string& printed) {
  MovieReading reading;
  bool output = false;  // the stream lines after "Output #0" repeat what is copied
  std::size_t start = 0;
  while (start < printed.size()) {
    std::size_t end = printed.find_first_of("\r\n", start);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(start, end - start);
    start = end + 1;
    if (line.rfind("Output #", 0) == 0) output = true;
    if (!output && line.find("Stream #0:") != std::string::npos) {
      if (line.find(": Video: ") != std::string::npos) ++reading.videoStreams;
      if (line.find(": Audio: ") != std::string::npos) ++reading.audioStreams;
    }
  }
  // The progress lines: the last "time=" tells how far the copy got.
  reading.seconds = ClockTextSeconds(ReadStreamCopyReport(printed).read.value_or("")).value_or(0);
  return reading;
}

int ChosenAudioStreams() {
  int streams = 0;
  const std::string track1 = gui::GetText(GadgetAudioTrack1);
  if (track1 == AllAudioTracksItem) {
    streams = ListedAudioTrackCount() + ScriptSoundStreams();
  } else if (track1 != TrackNoneItem) {
    ++streams;
  }
  if (track1 != AllAudioTracksItem && IsTrackItem(gui::GetText(GadgetAudioTrack2))) ++streams;
  return streams;
}

void CheckFinalMovie() {
  if (muxedMoviePath.empty()) return;
  const std::string movie = muxedMoviePath;
  gui::SetText(StatusBarMain, "Checking the movie...");
  const MovieReading reading = ReadMovieLines(
      RunToolForOutput(beSweetDir + "ffmpeg.exe", " -i " + QuotedText(movie) + " -map 0 -c copy -f null -", workDir));
  if (RunningJobFailed()) return;  // ffmpeg could not be started

  if (reading.videoStreams < 1) {
    Fail("the movie " + movie + " holds no video stream");
    return;
  }
  const int chosen = ChosenAudioStreams();
  if (reading.audioStreams < chosen) {
    Fail("the movie " + movie + " holds " + std::to_string(reading.audioStreams) + " audio streams of the " +
         std::to_string(chosen) + " chosen");
    return;
  }
  const double source = SourceSeconds();
  if (source > 0 && reading.seconds < source * ShortestShareOfSource) {
    Fail("the movie " + movie + " ends after " + DecimalText(reading.seconds, 2) + " s of the source's " +
         DecimalText(source, 2) + " s");
    return;
  }
  if (MadeToFillTheSize() && sizeWindowHigh > 0) {
    const double size = static_cast<double>(FileSize(movie));
    if (size < sizeWindowLow || size > sizeWindowHigh) {
      Fail("the movie " + movie + " has " + WholeNumberText(static_cast<float>(size)) +
           " bytes, outside the size window of " + WholeNumberText(sizeWindowLow) + " to " +
           WholeNumberText(sizeWindowHigh) + " bytes");
      return;
    }
  }
  LogLine("Movie check:             " + std::to_string(reading.videoStreams) + " video and " +
          std::to_string(reading.audioStreams) + " audio streams, " + DecimalText(reading.seconds, 2) + " s");
}

}  // namespace tolvana
