#include "job/mpeg/demuxed_audio.h"

#include <cstdio>
#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_classification.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

bool IsDemuxedAudioName(const std::string& lowerName) {
  return IsOneOf(AsciiLowerCase(ExtensionOfPath(lowerName)), {"ac3", "mpa", "dts", "wav", "pcm", "lpcm", "mp2"});
}

// What a chosen track's file name holds, in lower case ("" for no track).
std::string MarkOf(const std::string& item, bool transportStream) {
  if (!IsTrackItem(item)) return "";
  if (!transportStream) return std::string("t").append(AsciiLowerCase(ProgramStreamTrackNumber(item)));
  const std::string id = TransportStreamTrackId(item);
  char* end = nullptr;
  const unsigned long pid = std::strtoul(id.c_str(), &end, 16);
  if (id.empty() || *end != '\0') return "";
  char mark[32];
  std::snprintf(mark, sizeof mark, "pid %03lx ", pid);
  return mark;
}

void LogTrack(const char* number, const std::string& name) {
  const std::string size = WholeNumberText(static_cast<float>(FileSize(ThisJob().workDir + name)));
  LogLine(std::string("Audio ") + number + ":                 " + name);
  LogLine(std::string("Pre Audio ") + number + "' Size:       " + size + " bytes");
}

}  // namespace

DemuxedAudio MatchDemuxedAudio(const std::vector<std::string>& names, bool transportStream, const std::string& track1,
                               const std::string& track2) {
  DemuxedAudio found;
  const std::string mark1 = MarkOf(track1, transportStream);
  const std::string mark2 = MarkOf(track2, transportStream);
  for (const std::string& name : names) {
    const std::string lower = AsciiLowerCase(name);
    if (!IsDemuxedAudioName(lower)) continue;
    if (!mark1.empty() && lower.find(mark1) != std::string::npos) found.track1 = name;
    if (!mark2.empty() && lower.find(mark2) != std::string::npos) found.track2 = name;
  }
  return found;
}

void FindDemuxedAudio() {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, "*.*"))
    if (!entry.isDirectory) names.push_back(entry.name);
  const DemuxedAudio found = MatchDemuxedAudio(names, ThisJob().source.sourceType == SourceTransportStream,
                                               JobChoices().audioTracks[0].track, JobChoices().audioTracks[1].track);
  if (found.track1 || found.track2) gui::SetText(StatusBarMain, "Fixing audio delay...");
  if (found.track1) {
    ThisJob().audioInput1 = *found.track1;
    LogTrack("1", ThisJob().audioInput1);
  }
  if (found.track2) {
    ThisJob().audioInput2 = *found.track2;
    LogTrack("2", ThisJob().audioInput2);
  }
  // A chosen track without its file (a job's track of a PID or number the
  // stream lacks) would be converted from nothing.
  const std::string tracks[] = {JobChoices().audioTracks[0].track, JobChoices().audioTracks[1].track};
  const bool foundFile[] = {found.track1.has_value(), found.track2.has_value()};
  for (int i = 0; i < 2; ++i) {
    if (!IsTrackItem(tracks[i]) || foundFile[i]) continue;
    LogAndFailRunningJob("DGIndex left no audio file of the track " + tracks[i] + " in " + ThisJob().workDir);
    return;
  }
}

}  // namespace tolvana
