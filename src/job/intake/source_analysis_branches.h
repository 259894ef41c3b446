#pragma once
// The steps of the source analysis that act on the video format found by the
// MPEG probe, each run by AnalyseSource (source_analysis.cpp).
#include <string>
#include <vector>

namespace tolvana {

// AVC: DGAVCIndex writes movie.dga and the demuxed audio into the source's
// analysis folder (job/intake/analysis_folder.h); those audio files are
// listed in both audio combos and the source becomes that movie.dga when
// DGAVCIndex wrote it; false (the source kept, the analysis failed) when it
// did not.
bool AnalyseAvcSource();
// VC-1 in m2ts: eac3to demuxes into the source's analysis folder; its audio
// files are listed in track 1 and the video files it wrote are deleted.
void AnalyseVc1Source();
// MPEG-2: the stream survey for a transport stream, then DGIndex's preview
// in the source's analysis folder (analysis_folder.h), whose log lists the
// audio streams in both audio combos.
void AnalyseMpeg2Source();

// The audio files that DGAVCIndex leaves beside the source: names holding
// "movie" with one of its audio extensions (compared as written).
std::vector<std::string> AvcDemuxedAudioItems(const std::vector<std::string>& folderNames);
// The DGIndex log that the analysis reads: the analysis folder + the
// source's file name with its extension characters removed + "log".
std::string DgindexLogPath(const std::string& folder, const std::string& source);

}  // namespace tolvana
