#include "app/small_actions.h"

#include "app/replace_file.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

const char* const kDonationPage = "https://tolvana.example.org/donate";

void SaveEditorText(int editor, const std::string& title, const std::string& proposed, const std::string& filter,
                    const std::string& savedStatus) {
  const std::string path = gui::SaveFileRequester(title, proposed, filter);
  if (path.empty()) return;
  if (!WriteTextFileReplacing(path, gui::GetText(editor))) {
    gui::MessageBox(title, "The file " + path + " could not be written.", gui::MessageOk | gui::IconError);
    return;
  }
  if (!savedStatus.empty()) gui::SetText(StatusBarMain, savedStatus);
}

}  // namespace

void ListDriveLetters() {
  // The optical drives are mount points here; each becomes an item, and
  // driveLetters lists them separated by ";".
  driveLetters.clear();
  for (const std::string& drive : LogicalDrives()) {
    gui::AddItem(GadgetDvdDrive, -1, drive);
    driveLetters += drive + ";";
  }
}

void ListQmtrimScripts() {
  gui::SetText(StatusBarMain, "Loading list of QMtrim profile");
  gui::ClearItems(GadgetQmtrimScript);
  for (const DirectoryEntry& entry : ListDirectory(scriptDir, "*.lvl"))
    if (!entry.isDirectory) gui::AddItem(GadgetQmtrimScript, -1, entry.name);
  gui::SetText(GadgetQmtrimScript, "Light_All_Around_Denoise.lvl");
}

void ClearLogWindow() { gui::SetText(GadgetLog, ""); }

void SaveLogToFile() {
  SaveEditorText(GadgetLog, "Save Tolvana log", ThisJob().source.sourcePath + ".txt",
                 "Text (*.txt)|*.txt;*.log|Log (*.log)|*.log", "Saved log");
}

void SaveEditedProfile() {
  const std::string codec = gui::GetText(GadgetEncoder);
  std::string folder = appDir + "profiles/";
  if (codec == "XviD") folder += "XviD-profiles/";
  if (codec == "X264") folder += "x264-profiles/";
  if (codec == "WMV") folder += "WMV-profiles/";
  SaveEditorText(GadgetProfileEditor, "Save your personalized XML profile", folder + "myprofile.xml",
                 "XML (*.xml)|*.xml", "");
}

void OpenDonationPage() {
  gui::SetText(StatusBarMain, "Thanks ! Without your support Tolvana will be never a better application!");
  OpenWithDefaultProgram(kDonationPage, appDir);
}

}  // namespace tolvana
