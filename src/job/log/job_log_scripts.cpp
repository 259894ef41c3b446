#include "job/log/job_log_scripts.h"

#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

constexpr const char* DashLine = "-----------------------------------------------------------------------";

struct ScriptSection {
  const char* file;
  const char* title;
  bool withoutPluginLines;  // lines holding "LoadPlugin" or "Import" are left out
};

constexpr ScriptSection scriptSections[] = {
    {"AutoCrop.log", "Script AutoCrop.log", false},
    {"resmovie.avs", "Script Resmovie.avs", true},
    {"movie.avs", "Script movie.avs", true},
    {"mkvmaudio.avs", "Script mkvmaudio.avs", false},
    {"mkvmaudio.bat", "Script mkvmaudio.bat", false},
    {"mkvmaudio2.avs", "Script mkvmaudio2.avs", false},
    {"mkvmaudio2.bat", "Script mkvmaudio2.bat", false},
    {"mkvmaudio_aac1.bat", "Script mkvmaudio_aac1.bat", false},
    {"mkvmaudio_aac2.bat", "Script mkvmaudio_aac2.bat", false},
    {"wmv.log", "Script wmv.log", false},
    {"VirtualDubMod.vcf", "Script VirtualDubMod.vcf", false},
    {"ffmpegmux.bat", "Script ffmpegmux.bat", false},
};

void LogFileLines(const std::string& path, bool withoutPluginLines) {
  for (const std::string& line : ReadTextLines(path)) {
    if (withoutPluginLines &&
        (line.find("LoadPlugin") != std::string::npos || line.find("Import") != std::string::npos))
      continue;
    LogLine(line);
  }
}

}  // namespace

void AppendScriptsToLog() {
  gui::SetText(StatusBarMain, "Saving Log");
  for (const ScriptSection& section : scriptSections) {
    const std::string path = ThisJob().workDir + section.file;
    if (FileSize(path) <= 10) continue;
    LogLine(DashLine);
    LogLine(section.title);
    LogLine(" ");
    LogFileLines(path, section.withoutPluginLines);
  }
  if (JobChoices().muxTool == "AviMux_Gui") {
    LogLine(DashLine);
    LogLine("AviMux_Gui Script");
    LogLine(matroskaDir + "AviMux_Gui/AVIMux_GUI.exe " + ThisJob().workDir + "muxavi");
    LogLine(" ");
    LogFileLines(ThisJob().workDir + "muxavi", false);
  }
  LogLine(" ");
  LogLine("- - - - - - - - - - - - FINISHED JOBS - - - - - - - - - - - - - - - - -");
  jobFinished = 1;
}

}  // namespace tolvana
