#include "job/movie_check.h"

#include <cstdio>
#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/intake_globals.h"
#include "job/intake/intake_track_items.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/encoding_mode_codes.h"
#include "video/number_texts.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// A movie shorter than this share of its source has lost its end.
constexpr double ShortestShareOfSource = 0.9;

// "hh:mm:ss.xx" as seconds; -1 when the text is not one.
double ClockSeconds(const std::string& text) {
  int hours = 0, minutes = 0;
  double seconds = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3) return -1;
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

bool IsItemOfATrack(const std::string& item) { return item != TrackNoneItem && item != AllAudioTracksItem; }

// The length of the source in seconds as the analysis measured it; 0 when unknown.
double SourceSeconds() {
  const double frames = std::atof(frameCountText.c_str());
  const double rate = std::atof(fpsText.c_str());
  return frames > 0 && rate > 0 ? frames / rate : 0;
}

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
    // The progress lines: the last "time=" tells how far the copy got.
    for (std::size_t at = line.find("time="); at != std::string::npos; at = line.find("time=", at + 5)) {
      const double seconds = ClockSeconds(line.substr(at + 5, line.find(' ', at + 5) - (at + 5)));
      if (seconds >= 0) reading.seconds = seconds;
    }
  }
  return reading;
}

int ChosenAudioStreams() {
  int streams = 0;
  const std::string track1 = gui::GetText(GadgetAudioTrack1);
  if (track1 == AllAudioTracksItem) {
    for (int i = 0; i < gui::CountItems(GadgetAudioTrack1); ++i)
      if (IsItemOfATrack(gui::GetItemText(GadgetAudioTrack1, i))) ++streams;
  } else if (track1 != TrackNoneItem) {
    ++streams;
  }
  if (track1 != AllAudioTracksItem && IsItemOfATrack(gui::GetText(GadgetAudioTrack2))) ++streams;
  return streams;
}

void CheckFinalMovie() {
  if (muxedMoviePath.empty()) return;
  const std::string movie = muxedMoviePath;
  gui::SetText(StatusBarMain, "Checking the movie...");
  const int copy = StartProgram(beSweetDir + "ffmpeg.exe", " -nostdin -i \"" + movie + "\" -map 0 -c copy -f null -",
                                workDir, programHide | programReadOutput);
  if (copy == 0) return;  // the job fails with the start failure
  std::string printed;
  for (std::string line; ReadProgramLine(copy, line);) printed += line + "\n";
  WaitProgram(copy);
  CloseProgram(copy);
  const MovieReading reading = ReadMovieLines(printed);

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
