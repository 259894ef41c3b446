#pragma once
// The record of one job: the window's settings it was started with and what
// its stages find and hand each other. The job driver makes it at the job's
// start and drops it at the job's end; only the job's own thread reaches it.
// Another thread (the preview, the interlace test, a stage called on its
// own) works with the window's record, whose settings are what the controls
// hold when they are asked for: it never reaches a job's record.
#include <cstdint>
#include <memory>
#include <string>

#include "job/services/job_settings.h"

namespace tolvana {

// What the analysis of the source finds about it. The window's analysis of a
// chosen source fills the window's record; a job takes a copy at its start,
// so that the window analysing another source meanwhile leaves it alone, and
// its own stages read the source anew into its copy.
struct SourceFacts {
  std::string sourceWidthText;  // picture size of the source
  std::string sourceHeightText;
  std::string frameCountText;        // frame count of the source, as text (the analysis, then the source properties)
  std::string fpsText;               // frame rate of the source, as text (the analysis, then the source properties)
  std::string sourceAspect;          // display aspect text: "4:3", "16:9", "1:1", ...
  std::int32_t durationSeconds = 0;  // the integer part of frames / frame rate, plus 1
  std::string sourceExtension;       // lower-case extension of sourcePath, set first
};

struct JobRecord {
  JobSettings settings;
  SourceFacts source;

  // ---- the driver ----
  // The folder the job works in, ending with "/": its work folder once the
  // job has one. The window's record starts with appDir and follows the
  // window's own steps (the output folder chosen, the interlace test).
  std::string workDir;
  std::int64_t passStartTime = 0;   // date value in seconds: job start, or start of the last pass
  std::int64_t jobEndTime = 0;      // date value in seconds at the end of the job
  int filmFlag = 0;                 // 1 when the index project reports a film source
  std::string savedWidthChoice;     // GadgetOutputWidth kept across ComputeTargetSize
  bool muxRefused = false;          // MP4 with AC3 audio: the work folder was kept, no mux
  bool audioOnlyExitTaken = false;  // the audio-only job's track is in the output folder: no stage follows
  bool workFolderKept = false;      // the job kept its work folder under a new name

  // ---- crop and size ----
  std::string autocropLeftText;  // crop offsets read from AutoCrop.log
  std::string autocropTopText;
  std::string croppedWidthText;  // picture size after the crop
  std::string croppedHeightText;
  float ituResizeFactor = 1.0f;   // 1.0, 1.0256404 or 1.0253608
  float displayAspect = 1.0f;     // display aspect of the cropped picture
  float outputWidth = 0;          // output width in pixels (out_width) of the last script written
  std::int32_t outputHeight = 0;  // output height in pixels (out_height), a multiple of 8 or 16
  std::string bestWidthText;      // output width chosen for the encode
  float resizePercent = 0;        // bestWidthText as a percentage of the source width (AutoResize)

  // ---- frame rate and interlacing ----
  std::string assumeFpsRate;    // "24,1", "25,1", "30000,1001", "24000,1001" or ""
  std::string deinterlaceCode;  // DeinterlaceCode of the interlace decisions: "0" to "6" ("" before any)
  std::string fieldOrder;       // "1" top field first, "0" bottom, "-1" hybrid or unknown, "unk" during the analysis

  // ---- the converted tracks and the ripped subtitles ----
  float audio1SizeBytes = 0;           // bytes of the converted first audio track
  float audio2SizeBytes = 0;           // bytes of the converted second audio track
  std::int32_t subtitleSizeBytes = 0;  // bytes of the ripped VobSub .sub file

  // ---- the encoded video ----
  std::string encodedVideoFile;       // name in workDir of the video the running encode writes
  float encodedTotalBytes = 0;        // movie + both audio tracks + half the subtitles
  std::int64_t encodedSizeBytes = 0;  // size of the encoded video in bytes

  // ---- the mux ----
  // The movie the mux left in the output folder ("" before the mux, and for
  // a split or not muxed output); the movie check reads it.
  std::string muxedMoviePath;
};

// The record of a job about to start, on the thread that starts it: the
// settings the controls hold now and the source facts of the window's record.
std::unique_ptr<JobRecord> NewJobRecord();

// The record of the job that runs on the calling thread; on a thread without
// a job, the record of the window (the preview, the interlace test and the
// window's own steps share it).
JobRecord& ThisJob();
// ThisJob().settings, taken from the controls anew on a thread without a job.
const JobSettings& JobChoices();

// Makes `record` the job of the calling thread while the scope lasts.
class RunningJobScope {
 public:
  explicit RunningJobScope(JobRecord& record);
  ~RunningJobScope();
  RunningJobScope(const RunningJobScope&) = delete;
  RunningJobScope& operator=(const RunningJobScope&) = delete;

 private:
  JobRecord* outer_;
};

// A setting that a stage changes on purpose in the window (the codec the
// script check falls back to, the AutoResize switches...): the control shows
// it, and the job that runs on this thread goes on with it.
void ChangeJobChoice(int control, std::string JobSettings::*setting, const std::string& text);
void ChangeJobChoice(int control, bool JobSettings::*setting, bool on);
// The same for a text of audio track `track` (1 or 2), shown in its control.
void ChangeAudioTrackChoice(int track, std::string AudioTrackChoice::*setting, const std::string& text);

}  // namespace tolvana
