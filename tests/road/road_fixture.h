#pragma once
// What the whole-job tests share: a program folder of the test's own, tiny
// sources with black bars and tones made by Debian's ffmpeg, a job file
// written by road_job_file with the choices made at the window's controls,
// the program run on it headless with "start kill", and the readings of the
// job log and of the movie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {

// The accepted window of a target size in MB (the default tolerance fields:
// 5 % under, 1 % over unless said otherwise).
struct SizeWindow {
  double low;
  double high;
};
SizeWindow SizeWindowOf(double megabytes, double overPercent = 1);

std::vector<std::string> Lines(const std::string& text);
// The value of a key of a settings file ("" when it is missing).
std::string SettingsValue(const std::string& text, const std::string& key);
// The job file with `value` for `key` ("<key> = <value>" lines); a key the
// file lacks fails the test.
void SetJobValue(const std::string& jobFile, const std::string& key, const std::string& value);
// The stage a job log names as not available ("" when none).
std::string UnavailableStage(const std::string& log);
// The types of every stream of a file, in order, separated by blanks.
std::string StreamTypes(const std::string& path);
// The codec names of every audio stream of a file, in order, separated by blanks.
std::string AudioCodecs(const std::string& path);
// The codec names of every stream of a file, in order, separated by blanks.
std::string StreamCodecs(const std::string& path);
// One entry of the video (or audio) streams of a file ("width",
// "codec_name", ...), separated by blanks.
std::string VideoEntry(const std::string& path, const std::string& entry);
std::string AudioEntry(const std::string& path, const std::string& entry);
// The bars of MakeSource's picture are cropped away and the 16:9 picture is
// resized to a width of the resize rules: a multiple of 16, no wider than
// the source, its shape kept.
void ExpectCroppedAndResized(const std::string& movie);
// The length of a file's container in seconds (0 when unknown).
double DurationSeconds(const std::string& path);

// A source: a soft 640x360 moving picture padded with black bars to 640x480,
// 249 frames at 25 fps (9.96 s), with `tracks` stereo tones (the first at
// 48000 Hz, the second at 44100 Hz, FLV's at 44100 Hz). The container
// follows the file's extension; the codecs suit it (avi: MPEG-4 and PCM, mkv:
// H.264 and AC3, mp4 and mov: H.264 and AAC, flv: FLV1 and MP3, mpg: an
// MPEG-2 program stream with MPEG audio; avs: a script that opens such an
// AVI, movie.script.avi beside it). 249 frames:
// the program takes a movie's length as its whole seconds plus one, so a
// length just under whole seconds is measured as 10 and the bitrate fills
// the size; shorter movies leave x264's passes too few frames to meet their
// bitrate within the window.
void MakeSource(const std::string& path, int tracks);
// A source of `seconds`: a moving 640x360 picture with grain (H.264) and a
// 440 Hz stereo tone at 48000 Hz (AC3), or only one of the two, in the
// container or audio format of the file's extension.
void MakeGrainySource(const std::string& path, double seconds, bool picture, bool tone);

// The span of the first sound stream of a file: the start of its first
// packet and the end of its last, in seconds (-1 when it has none).
struct SoundSpan {
  double start = -1;
  double end = -1;
};
SoundSpan FirstSoundSpan(const std::string& path);

class RoadFixture {
 public:
  // Makes the folder with its program folder "app" (the profiles copied, the
  // other laid-out files linked, no settings files), "out" and "cache". A
  // missing tool (a path under exe/, e.g. "matroska/mkvmerge.exe") is left
  // out of the program folder's tools tree.
  void SetUpFolder(const std::string& missingTool = "");
  const std::string& Folder() const { return folder_.path(); }
  const std::string& App() const { return app_; }
  std::string Out() const { return folder_ / "out"; }

  // road_job_file with the size and the choices ("<key>=<value>").
  RunOutput WriteJob(const std::string& source, const std::string& size, const std::vector<std::string>& choices = {});
  // The program on ../job.ini with "start kill", headless, with the
  // environment's further variables ("NAME=value").
  RunOutput RunJob(const std::vector<std::string>& environment = {});
  // RunJob, expecting the job of the source named `name` (without its
  // extension) to finish: its log in the output folder, which it returns,
  // ends as a finished job.
  std::string RunFinishingJob(const std::string& name);
  std::string JobFile() const { return folder_ / "job.ini"; }

 private:
  TempFolder folder_;
  std::string app_;
};

}  // namespace tolvana::testing
