#include "job/dvd/dvd_title_rip.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/dvd/dvd_structure_analysis.h"
#include "job/dvd/dvd_tools.h"
#include "job/intake/intake_dispatch.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/mpeg/mpeg_indexing.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {
namespace {

std::string WithoutFinalSlash(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The VOB a stage leaves, found whatever its case; "" when missing.
std::string ExistingFile(const std::string& path) {
  const std::string found = ResolvePath(path);
  return FileSize(found) > 0 ? found : "";
}

}  // namespace

int ChosenPgcNumber() { return JobChoices().dvdPgcIndex + 1; }

std::string TitleNumberOfIfo(const std::string& ifoPath) {
  const std::string name = FileOfPath(ifoPath);
  return name.size() >= 6 ? name.substr(4, 2) : "";
}

std::string RipBatchLine(const std::string& drive, const std::string& ifoPath, int pgc, const std::string& work) {
  return QuotedText(toolsDir + DvdDecrypterProgram) + " /MODE IFO /SRC " + QuotedText(drive) + " /VTS " +
         TitleNumberOfIfo(ifoPath) + " /PGC " + std::to_string(pgc) + " /dest " + QuotedText(work + "dvd/VIDEO_TS") +
         " /split NONE /OVERWRITE YES /DIRECT * /start /CLOSE";
}

std::string PgcDemuxParameters(int pgc, const std::string& input, const std::string& work) {
  return " -pgc " + std::to_string(pgc) + " -nocellt -nolog -noaud -nosub -nom2v -vob " + QuotedText(input) + " " +
         QuotedText(WithoutFinalSlash(work));
}

void RipDvdWithDecrypter() {
  gui::SetText(StatusBarMain, "Start Ripping");
  const std::string drive = JobChoices().dvdDrive;
  ThisJob().dvdDrive = drive + "/VIDEO_TS/";
  LogLine("Starting ripping from " + ThisJob().dvdDrive + " to " + ThisJob().workDir);
  // The rip goes into the job's own work folder only, which the job made.
  const std::string batch = ThisJob().workDir + "rip.bat";
  if (!WriteTextLines(batch,
                      {RipBatchLine(drive, ThisJob().source.dvdIfoPath, ChosenPgcNumber(), ThisJob().workDir)})) {
    LogAndFailRunningJob("cannot write " + batch);
    return;
  }
  const int started = StartProgram(batch, "", ThisJob().workDir, programReadOutput);
  if (started == 0) return;  // the job fails for the start already
  const ToolEnd end = ReadToolToItsEnd(started);
  LogLine("Finished Ripping");
  const std::string vob =
      ThisJob().workDir + "dvd/VIDEO_TS/VTS_" + TitleNumberOfIfo(ThisJob().source.dvdIfoPath) + "_1.VOB";
  if (ExistingFile(vob).empty())
    LogAndFailRunningJob(
        "DVD Decrypter wrote no " + vob + ": " +
        (end.lastLine.empty() ? "it ended with exit code " + std::to_string(end.exitCode) : end.lastLine));
}

void PrepareDvdTitleVob() {
  gui::SetText(StatusBarMain, "PGC Ripping");
  if (AsciiLowerCase(ExtensionOfPath(ThisJob().source.sourcePath)) == "vob")
    ThisJob().source.sourcePath = JobChoices().sourceFile;
  const int pgc = ChosenPgcNumber();
  LogLine("Activate PGC processing: PGC " + std::to_string(pgc) + " [" + JobChoices().dvdPgc + "]");
  // The chapters of the chain this job encodes (the analysis wrote the
  // first chain's), unless the user saved chapters of their own.
  if (JobChoices().chapterFile.empty() && JobChoices().chapterSaved != "y") {
    const std::string failure = ExtractDvdChapters(
        ThisJob().source.dvdIfoPath.empty() ? ThisJob().source.sourcePath : ThisJob().source.dvdIfoPath, pgc - 1);
    if (!failure.empty()) {
      LogAndFailRunningJob(failure);
      return;
    }
  }
  std::string vob;
  if (JobChoices().dvdDrive == "NONE") {
    if (JobChoices().dvdPgcCount != 1) {
      const std::string parameters = PgcDemuxParameters(pgc, ThisJob().source.sourcePath, ThisJob().workDir);
      const std::string line = toolsDir + PgcDemuxProgram + parameters;
      WriteTextLines(ThisJob().workDir + "pgcrip.bat", {line});
      LogLine(line);
      vob = ThisJob().workDir + "VTS_01_1.VOB";
      const std::string failure = RunDvdTool(PgcDemuxProgram, parameters, ThisJob().workDir, vob);
      if (!failure.empty()) {
        LogAndFailRunningJob(failure);
        return;
      }
    } else {
      vob = FolderOfPath(ThisJob().source.sourcePath) + TitleSetOfIfo(ThisJob().source.sourcePath) + "_1.vob";
    }
  } else {
    vob = ThisJob().workDir + "DVD/VIDEO_TS/" + TitleSetOfIfo(ThisJob().source.dvdIfoPath) + "_1.vob";
  }
  ThisJob().source.sourcePath = ExistingFile(vob);
  if (ThisJob().source.sourcePath.empty()) {
    LogAndFailRunningJob("the DVD title's VOB " + vob + " is missing");
    return;
  }
  ThisJob().source.sourceType = SourceDvdFolder;
  if (JobChoices().directShowAudioVideo) {
    ThisJob().source.sourceType = SourceContainer;
    ThisJob().source.sourceFilter = 0;
  }
}

void PrepareDvdTitle() {
  PrepareDvdTitleVob();
  if (!RunningJobFailed()) IndexMpegSource();
}

}  // namespace tolvana
