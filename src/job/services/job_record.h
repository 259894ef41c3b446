#pragma once
// The record of one job: the window's settings it was started with and what
// its stages find and hand each other. The job driver makes it at the job's
// start and drops it at the job's end; only the job's own thread reaches it.
// Another thread (the preview, the interlace test, a stage called on its
// own) works with the window's record, whose settings are what the controls
// hold when they are asked for: it never reaches a job's record.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "job/services/job_settings.h"
#include "job/services/source_type.h"

namespace tolvana {

// What the analysis of the source finds about it. The window's analysis of a
// chosen source fills the window's record; a job takes a copy at its start,
// so that the window analysing another source meanwhile leaves it alone, and
// its own stages read the source anew into its copy.
struct SourceFacts {
  // The full path of the source, or the placeholder of no source
  // (SourcePlaceholder, app/state/globals.h): the window's choice; a job's
  // intake puts the index project, the ripped title or the demuxed stream
  // of its source in its place.
  std::string sourcePath;
  std::string sourceWidthText;  // picture size of the source
  std::string sourceHeightText;
  std::string frameCountText;        // frame count of the source, as text (the analysis, then the source properties)
  std::string fpsText;               // frame rate of the source, as text (the analysis, then the source properties)
  std::string sourceAspect;          // display aspect text: "4:3", "16:9", "1:1", ...
  std::int32_t durationSeconds = 0;  // the integer part of frames / frame rate, plus 1
  std::string sourceExtension;       // lower-case extension of sourcePath, set first
  // SourceType (job/services/source_type.h): the analysis of a DVD folder
  // sets it; a job's intake decides it anew from the source and the options,
  // and the DVD title and the lossless pre-render change it.
  int sourceType = SourceMpegProgram;
  // SourceFilter (job/intake/source_classification.h), how the scripts open
  // a container source: decided with the kind by the intake, switched by the
  // source properties when the source cannot be opened.
  int sourceFilter = 1;  // AVISource

  // ---- the intake ----
  std::string dvdIfoPath;  // the IFO file of the DVD title set in use (DVD analysis)
  // The picture size that the index project reports (ReadIndexProject, the
  // window's reading of a d2v).
  std::string d2vWidthText;
  std::string d2vHeightText;
  // What the analysis of the source (AnalyseSource) finds besides.
  std::string scratchText2;                   // detected video format: "", "mpeg2", "avc" or "vc1"
  std::string scratchText3;                   // detected container: "" or "transportstream"
  int vc1Demuxed = 0;                         // 1 once the analysis demuxed a VC-1 m2ts with eac3to
  std::string videoPid;                       // the chosen video PID of a transport stream
  int videoPidCount = 0;                      // video streams the survey listed, 0 again once the PID window closed
  std::vector<std::string> audioStreamTable;  // the stream survey's audio items by slot
  int mediaStreamSlot = 0;                    // the slot written last
  int audioStreamCount = 0;                   // audio stream lines of the survey
  // What the analysis could not do ("" = it did all it had to): a job of the
  // source fails at its first stage with it.
  std::string sourceAnalysisFailure;
};

// A file or folder as a job found it, told apart from one put in its place.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};

// The size the output is to fill, as the size fields give it. The window
// computes it as they change; a job takes the window's at its start, and
// what its own stages compute anew (AutoResize's second look, the split of a
// constant-quality mux) stays its own.
struct TargetSize {
  std::string fileSizeMbText;   // size of one output file in MB
  int mediaSizeMb = 0;          // capacity of the chosen medium in MB
  std::string totalSizeMbText;  // whole output in MB, an integer text
  float targetSizeBytes = 0;    // whole output in bytes
  int sliceCount = 1;           // number of output files
};

// The counters of the interlace analysis' frame-type pass over the sections
// of five frames of interlaced.log, zeroed at the start of each analysis.
struct InterlaceSections {
  std::int32_t analysedSections = 0;
  std::int32_t progressiveSections = 0;
  std::int32_t interlacedSections = 0;
  std::int32_t telecinedSections = 0;
  std::int32_t sectionsCombed1 = 0;  // sections of five moving frames with one combed frame
  std::int32_t sectionsCombed2 = 0;
  std::int32_t sectionsCombed3 = 0;
  std::int32_t sectionsCombed4 = 0;
  std::int32_t sectionsCombed5 = 0;
  std::int32_t sectionCombedFrames = 0;      // combed frames of the section being read
  std::int32_t sectionSecondFlagFrames = 0;  // moving frames of the section being read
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
  // The line the cleaning of the work folder logs about the folder taken in
  // place of "temp" ("" when "temp" was taken, and once it is logged).
  std::string workFolderNotice;

  // ---- the failure ----
  // How the job fails: the first failure is the one told.
  std::string unavailableStage;   // the first procedure that was not available ("" = none)
  std::string unavailableReason;  // why it cannot exist on this system ("" = it is not built yet)
  std::string jobFailure;         // what made the job fail otherwise ("" = nothing)
  std::string runningStage;       // the stage the driver runs now ("" outside the stages)
  std::string jobRescues;         // the rescues, "; " between them ("" = none)
  std::string jobSizeVerdict;     // the size verdict of the movie ("" = none)

  // ---- the job log ----
  std::string logTimeText;  // "hh:mm:ss" of the line being written

  // ---- questions ----
  int messageAnswer = 0;  // answer of the last message box of this thread that keeps it

  // ---- outside programs ----
  // The walk through the console windows of the programs started (one
  // window a call, from the first again after the end) and the last start
  // at idle priority.
  int windowEnumStarted = 0;       // 0: the next step starts from the first window
  int windowEnumHandle = 0;        // the window the walk stands on
  std::string windowTitle;         // title last returned by the walk
  std::string matchedWindowTitle;  // title of the last window minimised
  int windowMatched = 0;           // 1 once a window was minimised
  int startupShowWindow = 0;       // show mode of the last RunAndWaitAtIdlePriority start
  int idleProgram = 0;             // number of the program it started last (0 = none)

  // ---- the size and bitrate ----
  TargetSize size;
  std::string videoBitrate;  // kbit/s as a whole number (bit/s for DivX)
  float sizeWindowLow = 0;   // accepted total output size in bytes, lowest
  float sizeWindowHigh = 0;  // and highest (movie + audio + half the subtitles)

  // ---- the encoders ----
  std::string profileTagValue;          // value of the profile tag read last
  std::string encodingModeCode;         // rate-control code for the next build
  std::string predictedCrf;             // rate factor predicted by the rate-factor search ("" = none)
  std::string qualityQuantizer = "18";  // CRF or quantizer of the constant-quality modes
  std::string ratefactorFromLog;        // rate factor read back from the x264 log
  std::string qmtrimFlag = "n";         // "y" after the QMtrim pass
  std::string x264Options;              // x264 option text of the last build (begins with a blank)
  std::string x264StatsText;            // statistics lines of the last x264 run, each after an LF
  std::string textLine;                 // argument text that RunX264 passes to x264
  std::string x264FailureText;          // why the last x264 run failed: first error line or exit code ("" = none)
  std::string xvidOptions;              // XviD option text of the last build (begins with a blank)
  std::string xvidContainerSwitch;      // "-o ", "-mkv " or "-avi ": how xvid_encraw writes its output
  std::string xvidTestQuantizer;        // quantizer found by the XviD quantizer search ("" = none)
  // Frame counts and quantizer averages of the XviD search's sample by frame
  // type (xvidIFrameCount not 0: a search result that caps the quantizers of
  // the later builds).
  int xvidIFrameCount = 0;
  int xvidPFrameCount = 0;
  int xvidBFrameCount = 0;
  float xvidIQuantAverage = 0;
  float xvidPQuantAverage = 0;
  float xvidBQuantAverage = 0;
  std::string divxOptions;     // the DivX option string of divx.conf (begins with a blank)
  std::string divx264Options;  // the DivX264 arguments (begin with a blank)
  std::string
      ffmpegPictureOptions;  // crop, size and deinterlace switches of an ffmpeg encode ("" or beginning with a blank)
  std::string ffmpegAudioOptions;  // audio switches of an ffmpeg format encode ("" or beginning with a blank)

  // ---- the frameserver bridge ----
  // The handles (AvsHandle) of the last create and open calls of this
  // thread's script check or preview, and the text it opened last.
  std::int32_t avsEnvironment = 0;
  std::int32_t avsClip = 0;
  std::string avsImportText;

  // ---- the script's plug-in options ----
  std::string mpeg2CpuOption;    // "" or ",cpu=<deblock level>"
  std::string tfmPostProcess;    // TFM post-processing argument: "" for "PP=6", else the field's text
  std::string colourMatrixCode;  // matrix digit of the MPEG-2 sequence, from the DGIndex project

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
  // The output picture size read back from the scripts (resmovie.avs, then
  // movie.avs) for the WMV profile.
  std::string avsOutputWidth;
  std::string avsOutputHeight;

  // ---- frame rate and interlacing ----
  std::string assumeFpsRate;    // "24,1", "25,1", "30000,1001", "24000,1001" or ""
  std::string deinterlaceCode;  // DeinterlaceCode of the interlace decisions: "0" to "6" ("" before any)
  std::string fieldOrder;       // "1" top field first, "0" bottom, "-1" hybrid or unknown, "unk" during the analysis

  // ---- the interlace analysis ----
  // What the job's analysis found; the interlace test, which runs on the
  // window's thread, finds it in the window's record.
  std::int32_t detectedFieldOrder = -1;  // 1, 0 or -1
  InterlaceSections interlace;

  // ---- the converted tracks and the ripped subtitles ----
  float audio1SizeBytes = 0;           // bytes of the converted first audio track
  float audio2SizeBytes = 0;           // bytes of the converted second audio track
  std::int32_t subtitleSizeBytes = 0;  // bytes of the ripped VobSub .sub file

  // ---- the files the job found ----
  // The work folder this job took, and its source (the file, and the name
  // it was given by, which may be a link) as they were then.
  FileIdentity jobWorkFolder;
  FileIdentity jobSource;
  FileIdentity jobSourceName;

  // ---- the DVD drive ----
  // The window's analysis of the disc in the chosen drive sets both; the
  // rip of a job sets dvdDrive to the drive's VIDEO_TS folder it rips from.
  std::string dvdDrive;       // the text of the chosen drive item (a mount point)
  std::string dvdVideoTsDir;  // dvdDrive + "/VIDEO_TS/"

  // ---- the intake ----
  std::string dgindexInputName;  // the demuxed video (in workDir) that DGIndex indexes after ProjectX

  // ---- the audio tracks ----
  // The inputs of the two tracks and their converted results, file names in
  // workDir: the intake and the demuxers name the inputs, the conversion its
  // results, which the mux takes.
  std::string audioInput1;
  std::string audioInput2;
  std::string audioOutput1;
  std::string audioOutput2;
  std::string audioOutputType1;  // "mp3", "ogg", "mp4" or "ac3" after an encode
  std::string audioOutputType2;
  std::int32_t audioDelayMs1 = 0;  // delay read from the input's file name, ms
  std::int32_t audioDelayMs2 = 0;
  // The input eac3to decoded into audio1.flac / audio2.flac ("" none).
  std::string audioDecodedFrom1;
  std::string audioDecodedFrom2;
  std::string scriptedAudioCodec;  // codec text of the track whose script is being written
  std::string audioBitrateValue;   // the value of the running encode
  std::string renamedAudioFile;    // the new name of a "Copy Original" input
  int audioFileCounter = 0;        // running number of the all-tracks audio files
  // The audio script being written, open from its creation until the output
  // section closes it (nullptr otherwise). Writers append CR LF lines to it.
  std::FILE* audioScriptFile = nullptr;

  // ---- the encoded video ----
  std::string encodedVideoFile;       // name in workDir of the video the running encode writes
  float encodedTotalBytes = 0;        // movie + both audio tracks + half the subtitles
  std::int64_t encodedSizeBytes = 0;  // size of the encoded video in bytes

  // ---- the mux switches ----
  // What the first stretch of MuxFinalOutput gathers for the container's
  // command lines.
  std::string displayAspectText;     // displayAspect with six decimals
  std::string outputFileName;        // final file name with the container's extension
  std::string mkvAspectSwitch;       // "--aspect-ratio -1:<ar> " or " "
  std::string mp4ParSwitch;          // ":par=<ar> " or " "
  std::string mkvTitleSwitch;        // " --title \"...\""
  std::string subtitleMuxSwitches;   // the VobSub (.idx) part of the command
  std::string videoStreamFile;       // the encoded video in workDir for the muxer
  std::string mkvDisplaySizeSwitch;  // " --display-dimensions 0:<w>x<h> " or ""
  std::string mp4DeviceSwitch;       // " -ipod ", " -psp ", ... or ""

  // ---- the mux ----
  // The movie the mux left in the output folder ("" before the mux, and for
  // a split or not muxed output); the movie check reads it.
  std::string muxedMoviePath;
};

// The record of a job about to start, on the thread that starts it: the
// settings the controls hold now and the source facts and target size of the
// window's record.
std::unique_ptr<JobRecord> NewJobRecord();

// The record of the job that runs on the calling thread; on a thread without
// a job, the record of the window (the preview, the interlace test and the
// window's own steps share it).
JobRecord& ThisJob();
// settings, taken from the controls anew on a thread without a job.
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
// A value kept beside the controls that a step changes (the output folder's
// final "/", the mux form of the external subtitles): the job that runs on
// this thread goes on with it and the window keeps its own; on a thread
// without a job it is the window's value that changes.
void ChangeKeptChoice(std::string JobSettings::*setting, const std::string& text);

}  // namespace tolvana
