#include "audio/track_stream_copy.h"

#include <vector>

#include "app/state/globals.h"
#include "audio/stream_copy_words.h"
#include "audio/tool_run.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

// The copies of the track's stream into its "audio1_ff" files, and the copy
// found: the last one the work folder lists ("" when none is there).
std::string CopyChosenTrack(const AudioTrackNames& names, const std::string& logLine) {
  const std::string choice = JobChoices().audioTracks[names.track - 1].track;
  const int item = JobChoices().audioTracks[names.track - 1].trackIndex;
  LogLine("Extracting audio track " + std::to_string(item) + " " + choice + " with ffmpeg" + logLine);
  CopyTrackOut(choice, StreamCopyMapText(StreamOfTrackItem(choice, item)), names.streamCopyBase);
  std::string found;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, std::string(names.streamCopyBase) + ".*"))
    if (!entry.isDirectory) found = entry.name;
  return found;
}

}  // namespace

void CopyTrackOut(const std::string& choiceText, const std::string& mapText, const std::string& copyBase) {
  const std::vector<std::string> extensions = StreamCopyExtensions(choiceText);
  if (extensions.empty())
    LogAndFailRunningJob("No stream copy of " + choiceText + ": its decoder is not one ffmpeg copies out");
  for (const std::string& extension : extensions) {
    const std::string copyName = copyBase + "." + extension;
    const int code = RunAndWait(beSweetDir + "ffmpeg.exe",
                                StreamCopyParameters(ThisJob().source.sourcePath, mapText, ThisJob().workDir, copyName),
                                ThisJob().workDir, programWait);
    if (FileSize(ThisJob().workDir + copyName) <= 0)
      LogAndFailRunningJob("ffmpeg left no " + copyName + " in the work folder");
    else if (code > 0)
      LogAndFailRunningJob("ffmpeg ended with exit code " + std::to_string(code) + " copying out " + copyName);
  }
}

void CopyOriginalTrack(const AudioTrackNames& names) {
  const std::string found = CopyChosenTrack(names, "");
  // Without a copy the track has no result: an earlier one's name is no result of this job.
  ThisJob().*names.output = found;
  if (found.empty()) {
    LogAndFailRunningJob("Audio track " + std::to_string(names.track) + " failed: no " + names.streamCopyBase +
                         " copy in the work folder");
    return;
  }
  ThisJob().*names.input = found;
  LogLine("Size Audio Extracted:    " + std::to_string(FileSize(ThisJob().workDir + found)));
}

std::string CopyTrackForEncoding(const AudioTrackNames& names) {
  const std::string found =
      CopyChosenTrack(names, " for encoding with " + JobChoices().audioTracks[names.track - 1].codec);
  if (found.empty())
    LogAndFailRunningJob("Audio track " + std::to_string(names.track) + " failed: no " + names.streamCopyBase +
                         " copy in the work folder");
  return found;
}

}  // namespace tolvana
