#pragma once
// The kind of a job's source (SourceType) and how the scripts open it
// (SourceFilter), decided from the source's extension, the options of the
// main window and what the source analysis found; and the files that the
// intake copies or moves into the work folder for it.
#include <optional>
#include <string>

#include "job/services/source_type.h"

namespace tolvana {

// SourceFilter codes.
constexpr int FilterDirectShow = 0;
constexpr int FilterAviSource = 1;
constexpr int FilterFfVideoSource = 2;
constexpr int FilterDirectShowLossless = 3;
constexpr int FilterFfVideoSourceLossless = 4;

bool IsTransportStreamExtension(const std::string& extension);  // ts, tp, trp, m2t
// The transport streams, vob, mpg, mpeg, vro and m2ts: what the indexers read.
bool IsMpegStreamExtension(const std::string& extension);
bool IsContainerExtension(const std::string& extension);  // avi mkv ogm wmv mp4 mov flv
// The containers whose audio tracks the analysis lists from ffmpeg's report
// and the intake copies out with ffmpeg: avi mkv mp4 mov flv wmv.
bool IsProbedContainerExtension(const std::string& extension);
bool IsAudioOnlyExtension(const std::string& extension);
bool IsElementaryVideoExtension(const std::string& extension);  // m2v, m1v, mpv

// Everything the classification is decided from.
struct ClassificationInputs {
  std::string sourcePath;             // "NONE" for a DVD in a drive
  std::string extension;              // sourceExtension (lower case)
  std::string dvdDriveText;           // text of GadgetDvdDrive
  bool useFfmpegSource = false;       // GadgetUseFfmpegSource
  bool preProcessLossless = false;    // GadgetPreProcessLossless
  bool directShowAudioVideo = false;  // GadgetDirectShowAudioVideo
  int vc1Demuxed = 0;
  int sourceFilter = FilterAviSource;  // the job's filter before the classification (kept unless a rule sets it)
  // The last line holding "m2ts" of the work folder's movie.dga (the AVC
  // index project copied for this job); std::nullopt when it holds none.
  std::optional<std::string> dgaM2tsLine;
};

struct Classification {
  int sourceType = SourceMpegProgram;
  int sourceFilter = FilterAviSource;
  std::string sourcePath;  // replaced by the m2ts named in movie.dga (rule 8)
};

// The rules in their order; each rule that applies overwrites the type:
//  1. not "NONE" and no transport stream: 0; "NONE" or ifo: 1; a DVD drive
//     chosen: 10; transport stream: 2
//  2. d2v: 3
//  3. container: 4, with "Use FFmpegSource" filter 2
//  4. audio: 5; elementary video: 6; dvr-ms: 7
//  5. m2ts with vc1Demuxed 0: 8
//  6. dga: 81
//  7. vc1Demuxed 1: 82
//  8. type 81 with "Use FFmpegSource": the m2ts line of movie.dga becomes the
//     source, type 4, filter 2
//  9. avs: 9
// 10. "PreProcess to Lossless" off: filter 1
// 11. "DSS x A/V" on and the type neither 1 nor 10: filter 0, type 4
// 12. "Use FFmpegSource" on and vc1Demuxed not 1: type 4, filter 2
Classification ClassifySourceKind(const ClassificationInputs& inputs);

// The files the intake brings into the work folder, decided by the extension
// and vc1Demuxed alone (rules 2, 5, 6 and 7). An m2ts source takes its index
// project and side files from its analysis folder (job/intake/analysis_folder.h),
// where its analysis left them; they are copied, so that the folder still
// serves the next job on the source. A .dga source takes them from its own folder.
enum class IndexProjectAction { None, CopyD2v, CopyAnalysedDga, CopyDga };
enum class SideFilePattern { None, MovieFiles, ChannelFiles };  // "movie*.*" or "*channels*.*"
struct IntakeFileActions {
  IndexProjectAction indexProject = IndexProjectAction::None;
  SideFilePattern sideFiles = SideFilePattern::None;
  bool copyExternalTracks = false;  // the dga case: the separately chosen audio files
};
IntakeFileActions IntakeFileActionsFor(const std::string& extension, int vc1Demuxed);

}  // namespace tolvana

namespace tolvana {

// The classification stage of a job (right after the work folder is emptied):
// brings the index project and the side audio files into workDir, then sets
// sourceType, sourceFilter and, for an AVC index project opened with
// FFmpegSource, sourcePath. A failed move or copy of movie.dga shows the
// "Attention" box; the job goes on.
void ClassifySource();

// The last line of an AVC index project that holds "m2ts"; std::nullopt when none does.
std::optional<std::string> LastM2tsLine(const std::string& dgaPath);

}  // namespace tolvana
