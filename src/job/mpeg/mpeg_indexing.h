#pragma once
// The MPEG-2 indexing of a job: IndexMpegSource for program and transport
// streams with the chosen audio tracks, IndexElementaryVideo for elementary
// video. Both write workDir movie.d2v through DGIndex and log its command.
#include <string>
#include <vector>

namespace tolvana {

// What the runs of IndexMpegSource are decided from.
struct MpegIndexInputs {
  std::string extension;  // of sourcePath, lower case
  std::string sourcePath;
  std::string workDir;
  std::string videoPid;
  std::string track1;  // texts and selected indexes of GadgetAudioTrack1 and 2
  int track1Index = 0;
  std::string track2;
  int track2Index = 0;
};

// The parameter texts of the DGIndex runs, in order:
//   transport stream (ts, tp, trp, m2t): "-FO=0 -OM=1 -AP=<ids> -VP=<pid> ..."
//     with the chosen tracks' ids (the text between an item's first blank and
//     its first comma, one leading "0" dropped), "-OM=1  -VP=..." with none;
//   program stream (vob, mpg, mpeg, vro) with a chosen track (not "All
//     Audio Tracks"): "-FO=0 -OM=1 -TN=<numbers> ..." with the first two
//     characters of each chosen track;
//   no track chosen, any other source: "-FO=0 -OM=0 ...".
// A second track chosen alone is indexed as the only track. A transport
// stream without a chosen track is indexed once, with its video PID.
std::vector<std::string> IndexMpegSourceRuns(const MpegIndexInputs& inputs);

// Indexes the job's source (sourcePath, the track combos, videoPid) into
// workDir, logs "Dgindex CMD:" and "D2V file size:", then takes the audio:
// the separately chosen files (ImportExternalAudio), or the demuxed ones
// (FindDemuxedAudio) converted by ConvertFirstAudioTrack and
// ConvertSecondAudioTrack. The job fails when DGIndex writes no movie.d2v.
void IndexMpegSource();

// Indexes an elementary MPEG video file (-OM=2).
void IndexElementaryVideo();

}  // namespace tolvana
