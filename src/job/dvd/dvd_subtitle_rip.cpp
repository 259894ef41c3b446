#include "job/dvd/dvd_subtitle_rip.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/dvd/dvd_structure_analysis.h"
#include "job/dvd/dvd_title_rip.h"
#include "job/dvd/dvd_tools.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

constexpr const char* kVsripProgram = "subs/vsrip.exe";

}  // namespace

std::vector<std::string> ParameterListLines(const std::string& ifo, const std::string& work, int pgc, int mode,
                                            int track1Index, int track2Index) {
  std::string streams = "ALL";
  if (mode == 1) streams = std::to_string(track1Index - 1) + " cc";
  if (mode == 2) streams = std::to_string(track1Index - 1) + " " + std::to_string(track2Index - 1) + " cc";
  return {ifo, work + "VTS", std::to_string(pgc), "1", streams, "CLOSE"};
}

void RipVobSubSubtitles(int subtitleMode) {
  LogLine("Starting SubRipping");
  FindLargestIfo(FolderOfPath(ThisJob().source.sourcePath));
  // The chunk caches VobSub leaves beside an IFO are not ours to delete:
  // our rip makes none, and nothing is removed from the DVD's folder.
  const std::string ifo = AsciiLowerCase(ExtensionOfPath(ThisJob().source.sourcePath)) == "ifo"
                              ? ThisJob().source.sourcePath
                              : ThisJob().source.dvdIfoPath;
  const std::vector<std::string> lines =
      ParameterListLines(ifo, ThisJob().workDir, ChosenPgcNumber(), subtitleMode, JobChoices().subtitleTracks[0].index,
                         JobChoices().subtitleTracks[1].index);
  const std::string list = ThisJob().workDir + "para.lst";
  if (!WriteTextLines(list, lines)) {
    LogAndFailRunningJob("cannot write " + list);
    return;
  }
  // Both routes read the list: VSRip by its path, the VobSub library's
  // "Configure" by its name in the work folder; here one program serves both.
  const std::string parameters = JobChoices().useVobSubDll ? "para.lst" : " " + QuotedText(list);
  const std::string failure = RunDvdTool(kVsripProgram, parameters, ThisJob().workDir, ThisJob().workDir + "VTS.idx");
  const std::string sub = ResolvePath(ThisJob().workDir + "VTS.sub");
  ThisJob().subtitleSizeBytes = static_cast<std::int32_t>(FileSize(sub));
  if (!failure.empty() || ThisJob().subtitleSizeBytes < 0) {
    LogAndFailRunningJob(failure.empty() ? "VSRip wrote no " + ThisJob().workDir + "VTS.sub" : failure);
    return;
  }
  if (JobChoices().subtitleTracks[0].track != "NONE" || JobChoices().subtitleTracks[1].track != "NONE") {
    const std::string name = ThisJob().workDir + JobChoices().outputName;
    // The names the rip wrote, whatever their case.
    if (!RenameFile(ResolvePath(ThisJob().workDir + "vts.idx"), name + ".idx") || !RenameFile(sub, name + ".sub")) {
      LogAndFailRunningJob("cannot name the subtitles " + name + ".idx and .sub");
      return;
    }
  }
  LogLine("para.lst file:");
  for (const std::string& line : lines) LogLine(line);
  LogLine("Subtitle Size:           " + std::to_string(ThisJob().subtitleSizeBytes) + " bytes");
  LogLine("Finished SubRipping");
}

}  // namespace tolvana
