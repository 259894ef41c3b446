// The classification stage of the job: the files first (in the order of the
// rules that name them), then the pure decision of ClassifySourceKind.

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/intake/analysis_folder.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

bool IsSideAudioExtension(const std::string& lowerName) {
  const std::string ext = ExtensionOfPath(lowerName);
  return ext == "ac3" || ext == "dts" || ext == "pcm" || ext == "mpa" || ext == "mp2";
}

// A track text names a side file of the source folder only when it is a bare
// file name; a text with a folder part would copy from and to other folders.
bool IsBareFileName(const std::string& text) {
  return !text.empty() && text.find('/') == std::string::npos && text != "." && text != "..";
}

void BringIndexProject(IndexProjectAction action, const std::string& folder) {
  const std::string target = ThisJob().workDir + "movie.dga";
  switch (action) {
    case IndexProjectAction::None:
      break;
    case IndexProjectAction::CopyD2v:
      CopyFile(ThisJob().source.sourcePath, ThisJob().workDir + "movie.d2v");
      break;
    case IndexProjectAction::CopyAnalysedDga:
      if (!CopyFile(folder + "movie.dga", target))
        gui::MessageBox("Attention", "Unable to copy " + folder + "movie.dga to " + target, gui::MessageOk);
      break;
    case IndexProjectAction::CopyDga:
      if (!CopyFile(ThisJob().source.sourcePath, target))
        gui::MessageBox("Attention", "Unable to copy " + folder + "movie.dga to " + target, gui::MessageOk);
      break;
  }
}

void CopySideFiles(SideFilePattern pattern, const std::string& folder) {
  if (pattern == SideFilePattern::None) return;
  for (const AudioTrackChoice& choice : JobChoices().audioTracks) {
    const std::string text = choice.track;
    if (text != "NONE" && IsBareFileName(text)) CopyFile(folder + text, ThisJob().workDir + text);
  }
  if (JobChoices().audioTracks[0].track != "All Audio Tracks") return;
  const bool channelFiles = pattern == SideFilePattern::ChannelFiles;
  for (const DirectoryEntry& entry : ListDirectory(folder, channelFiles ? "*channels*.*" : "movie*.*")) {
    if (entry.isDirectory) continue;
    const std::string lowerName = AsciiLowerCase(entry.name);
    if (channelFiles || IsSideAudioExtension(lowerName)) CopyFile(folder + entry.name, ThisJob().workDir + lowerName);
  }
}

// The separately chosen audio files of an AVC index project.
void CopyExternalTracks() {
  if (!JobChoices().externalAudio1.empty()) {
    const std::string track = JobChoices().audioTracks[0].track;
    CopyFile(track, ThisJob().workDir + FileOfPath(track));
  }
  if (!JobChoices().externalAudio2.empty()) {
    const std::string track = JobChoices().audioTracks[1].track;
    CopyFile(track, ThisJob().workDir + FileOfPath(track));
  }
}

}  // namespace

std::optional<std::string> LastM2tsLine(const std::string& dgaPath) {
  std::optional<std::string> found;
  for (const std::string& line : ReadTextLines(dgaPath))
    if (line.find("m2ts") != std::string::npos) found = line;
  return found;
}

void ClassifySource() {
  const IntakeFileActions actions = IntakeFileActionsFor(ThisJob().source.sourceExtension, ThisJob().source.vc1Demuxed);
  // What the analysis of an m2ts wrote lies in the source's analysis folder;
  // an index project given as the source has its files beside it.
  const bool analysed = ThisJob().source.sourceExtension == "m2ts";
  const std::string folder =
      analysed ? AnalysisFolderOf(ThisJob().source.sourcePath) : FolderOfPath(ThisJob().source.sourcePath);
  if (analysed && folder.empty()) {
    if (actions.indexProject != IndexProjectAction::None)
      gui::MessageBox("Attention",
                      "Unable to copy movie.dga to " + ThisJob().workDir + "movie.dga: " + ThisJob().source.sourcePath +
                          " has no analysis folder",
                      gui::MessageOk);
  } else {
    BringIndexProject(actions.indexProject, folder);
    CopySideFiles(actions.sideFiles, folder);
  }
  if (actions.copyExternalTracks) CopyExternalTracks();

  ClassificationInputs inputs;
  inputs.sourcePath = ThisJob().source.sourcePath;
  inputs.extension = ThisJob().source.sourceExtension;
  inputs.dvdDriveText = JobChoices().dvdDrive;
  inputs.useFfmpegSource = JobChoices().useFfmpegSource;
  inputs.preProcessLossless = JobChoices().preProcessLossless;
  inputs.directShowAudioVideo = JobChoices().directShowAudioVideo;
  inputs.vc1Demuxed = ThisJob().source.vc1Demuxed;
  inputs.sourceFilter = ThisJob().source.sourceFilter;
  if (ThisJob().source.sourceExtension == "dga") {
    inputs.dgaM2tsLine = LastM2tsLine(ThisJob().workDir + "movie.dga");
    // The index project names the m2ts that the scripts will open.
    if (inputs.dgaM2tsLine && !IsSafePathText(*inputs.dgaM2tsLine)) {
      LogLine("Unable to use the source named in movie.dga (a double quote or control character): " +
              *inputs.dgaM2tsLine);
      inputs.dgaM2tsLine.reset();
    }
  }
  const Classification result = ClassifySourceKind(inputs);
  ThisJob().source.sourceType = result.sourceType;
  ThisJob().source.sourceFilter = result.sourceFilter;
  ThisJob().source.sourcePath = result.sourcePath;
  // A source whose analysis could not do its work gives the job nothing sound
  // to work on: the job ends after the classification.
  if (!ThisJob().source.sourceAnalysisFailure.empty())
    FailRunningJob("the source analysis failed: " + ThisJob().source.sourceAnalysisFailure);
}

}  // namespace tolvana
