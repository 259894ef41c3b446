#include "app/startup_settings.h"

#include <cstdio>

#include "app/pending_procedures.h"
#include "app/profile_editor.h"
#include "app/settings_loaders.h"
#include "app/state/globals.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/ini.h"

namespace tolvana {

bool ApplyCommandLineJob() {
  const bool exists = FileExists(appDir + commandLineFile);
  if (exists) {
    settingsFileName = commandLineFile;
    LoadJobSettings(settingsFileName);
  }
  AnalyseSource();
  if (exists)
    LoadJobSettings(settingsFileName);
  else
    std::fprintf(stderr, "tolvana: settings file not found: %s\n", (appDir + commandLineFile).c_str());
  workDir = outputDir + "temp/";
  return exists;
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
