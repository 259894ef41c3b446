#pragma once
// The source analysis that runs on the GUI thread whenever a new source has
// been chosen: it probes the source by its extension with the outside
// programs, fills the four track combos (items: job/intake_track_items.h),
// and for AVC and VC-1 sources replaces the source by its index project or
// demuxed files. Its results stay until the next analysis: it writes them
// into the source facts of the record of the thread it runs on
// (job/services/job_record.h).
#include <string>

#include "job/intake/intake_stream_survey.h"

namespace tolvana {

// The audio tracks the analysis listed in GadgetAudioTrack1: its items other
// than "NONE" and "All Audio Tracks".
int ListedAudioTrackCount();

// What the last analysis could not do (sourceAnalysisFailure of the source
// facts): a tool that could not be started, or that left nothing to read.
// The status bar says it at the end of the analysis, and a job of that
// source fails at its first stage with it.
// Records the first failure of the running analysis; `told` when the status
// bar says it already, so that the end of the analysis leaves that text.
void NoteSourceAnalysisFailure(const std::string& what, bool told = false);

// The address shown for the m2ts joining tool.
inline constexpr const char* TsSplitterAddress = "https://www.videohelp.com/software/TSSplitter";

// Reads sourcePath, GadgetDvdDrive, GadgetDirectShowAudioVideo, externalAudio1,
// externalAudio2, trimEndFrame; writes its results into the source facts, previewFps, the
// track combos and the states of several controls; for an AVC source also
// sourcePath, sourceExtension and GadgetSourceFile. A source path holding a
// double quote or a control character is not probed; neither is a missing,
// empty or folder source (a status bar text says why).
void AnalyseSource();

// ---- the PID window of a transport stream with more than one video stream ----
constexpr int WindowPidChoice = 1;
constexpr int GadgetPidChoiceText = 3000;
constexpr int GadgetPidChoice = 3001;
constexpr int GadgetConfirmPid = 3002;

// Opens WindowPidChoice, hidden until the analysis shows it.
void OpenPidChoiceWindow();
// Shows the window and handles its events until "Confirm PID" (videoPid :=
// the PID of the item in the combo, the window hidden) or its closing
// (videoPid unchanged). Without a screen (headless) nobody can answer: the
// item selected is taken as if confirmed.
void RunPidChoice();
// The event wait of RunPidChoice, on a window already shown.
void HandlePidChoiceEvents();

// The transport-stream survey with bbSummary: writes appDir + checkmedia.txt,
// reads it back, lists its audio and subtitle streams in the combos, and lets
// the user choose among several video PIDs.
void RunStreamSurvey();

}  // namespace tolvana
