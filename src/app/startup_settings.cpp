#include "app/startup_settings.h"

#include <cstdio>

#include "app/job_file_check.h"
#include "app/pending_procedures.h"
#include "app/profile_editor.h"
#include "app/settings_loaders.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/text_fields.h"
#include "app/tool_folders.h"
#include "job/services/job_record.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/ini.h"

namespace tolvana {

std::string ApplyCommandLineJob() {
  const std::string problem = JobFileProblem(commandLineFile);
  if (!problem.empty()) {
    const std::string refusal = "settings file " + problem + ": " + commandLineFile;
    std::fprintf(stderr, "tolvana: settings file %s: %s\n", problem.c_str(),
                 ProgramFolderPath(commandLineFile).c_str());
    gui::MessageBox("Tolvana - Attention", CapitalisedText(refusal) + "\nNothing of it was loaded, and no job runs.",
                    gui::MessageOk | gui::IconWarning);
    return refusal;
  }
  settingsFileName = commandLineFile;
  LoadJobSettings(settingsFileName);
  AnalyseSource();
  // The job's settings stand over what the analysis changed, but not over
  // the source it chose: an AVC stream is read through the index project the
  // analysis made of it, a DVD folder through its largest IFO. Loading the
  // file again would put the named file back, and the job would take the
  // stream for its index project or the menu's IFO for the title's.
  const std::string analysedSource = ThisJob().source.sourcePath;
  LoadJobSettings(settingsFileName);
  if (ThisJob().source.sourcePath != analysedSource) {
    ThisJob().source.sourcePath = analysedSource;
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
  }
  ThisJob().workDir = outputDir + WorkFolderName + "/";
  return "";
}

DefaultsOutcome ApplyDefaultsFile() {
  if (!FileExists(appDir + "tolvana.ini")) return DefaultsOutcome::NoFile;
  settingsFileName = "tolvana.ini";
  OpenSettingsFile(appDir + "tolvana.ini");
  SelectSettingsGroup("Tolvana");
  const std::string savedVersion = ReadSettingsString("Tolvana version", "");
  CloseSettingsFile();
  DefaultsOutcome outcome = DefaultsOutcome::Loaded;
  if (savedVersion != versionText) {
    if (gui::MessageBox("Attention", "Wrong version of tolvana.ini detected. Allow to delete ?",
                        gui::MessageYesNo | gui::IconWarning) == gui::ResultYes) {
      DeleteFile("tolvana.ini");
      return DefaultsOutcome::Deleted;
    }
    outcome = DefaultsOutcome::LoadedOtherVersion;
  }
  LoadDefaultSettings(settingsFileName);
  ApplySelectedProfile();
  return outcome;
}

}  // namespace tolvana
