#include "app/startup_checks.h"

#include <dlfcn.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

const char* const kNeroDownloadPage = "https://www.nero.com/eng/company/about-nero/nero-aac-codec.php";

void RemoveItemByText(int control, const std::string& text) {
  for (int index = gui::CountItems(control) - 1; index >= 0; --index)
    if (gui::GetItemText(control, index) == text) gui::RemoveItem(control, index);
}

}  // namespace

std::int32_t ReadRegistryDword(const std::string& rootKey, const std::string& subKey, const std::string& valueName) {
  std::uint32_t value = 0;
  if (!ReadRegistryStoreDword(rootKey, subKey, valueName, value)) return -1;
  return static_cast<std::int32_t>(value);
}

bool CheckVirtualDubFirstRun() {
  if (ReadRegistryDword("HKEY_CURRENT_USER", "Software\\Freeware\\VirtualDubMod", "SeenWelcome") == 1) return false;
  const int program = StartProgram(toolsDir + "Matroska/VirtualDubMod/VirtualDubMod.exe", "", appDir, programWait);
  if (program == 0) return false;
  CloseProgram(program);
  return true;
}

bool SoundLibraryInstalled() {
  void* library = dlopen("libsndfile.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!library) return false;
  dlclose(library);
  return true;
}

void CheckSoundLibrary(bool installed) {
  if (installed) return;
  gui::MessageBox("Tolvana", "Attention. Audio encoding maybe not fuctional", gui::MessageOk | gui::IconInfo);
}

bool CheckDvdDecrypter() {
  if (FileSize(toolsDir + "Vsrip/DVDDecrypter.exe") >= 25000) return true;
  gui::DisableControl(GadgetDvdDrive, true);
  gui::DisableControl(GadgetCheckDvdDrive, true);
  return false;
}

bool CheckNeroEncoder() {
  if (FileExists(beSweetDir + "noneroAacEnc.here") || FileSize(beSweetDir + "neroAacEnc.exe") >= 10) return false;
  ThisJob().messageAnswer =
      gui::MessageBox("NeroDigital",
                      "This program can use Nero AAC Encoder to process audio. \nWould you like to "
                      "download the Nero AAC Encoder ? ( for no more prompt create a file "
                      "\"noneroAacEnc.here\" in " +
                          beSweetDir + " )",
                      gui::MessageYesNo | gui::IconWarning);
  if (ThisJob().messageAnswer == gui::ResultYes) {
    OpenWithDefaultProgram(kNeroDownloadPage, beSweetDir);
    gui::MessageBox("NeroDigital",
                    "After download, please put neroAacEnc.exe or neroAacEnc_SSE2.exe (renamed to neroAacEnc.exe) "
                    "into " +
                        beSweetDir,
                    gui::MessageOk | gui::IconWarning);
  }
  return true;
}

int ListFilterScripts() {
  int added = 0;
  for (const DirectoryEntry& entry : ListDirectory(scriptDir, "*.avsi")) {
    if (entry.name.size() < 5) continue;
    gui::AddItem(GadgetFilter, -1, entry.name.substr(0, entry.name.size() - 5));
    ++added;
  }
  return added;
}

void ApplyManualCropAndRateStates() {
  if (gui::GetState(GadgetManualCropResize) != 1)
    for (int field :
         {GadgetCropTop, GadgetCropBottom, GadgetCropLeft, GadgetCropRight, GadgetManualWidth, GadgetManualHeight})
      gui::DisableControl(field, true);
  if (gui::GetState(GadgetSpecifyBitrate) == 1) {
    gui::HideControl(GadgetBitrate, false);
    gui::SetState(GadgetSpecifyQuality, 0);
    gui::SetText(StatusBarMain,
                 "Activate Use Bitrate! in this way Tolvana cannot guarantee optimum results. Also hidden Specify "
                 "Quality");
  } else if (gui::GetState(GadgetSpecifyQuality) == 1) {
    gui::HideControl(GadgetQuality, false);
    gui::SetText(StatusBarMain,
                 "Specifing Quality override any encoding mode. Profiles values will be used but in Quality "
                 "Encoding");
  }
  if (gui::GetState(GadgetSpecifyBitrate) != 1) gui::HideControl(GadgetBitrate, true);
  if (gui::GetState(GadgetSpecifyQuality) != 1) gui::HideControl(GadgetQuality, true);
}

bool ApplyNeroEncoderFile() {
  const std::string encoder = beSweetDir + "neroAacEnc.exe";
  const std::string sse2Encoder = beSweetDir + "neroAacEnc_SSE2.exe";
  if (FileExists(sse2Encoder)) {
    DeleteFile(encoder);
    RenameFile(sse2Encoder, encoder);
  }
  if (FileExists(encoder)) return true;
  // Removed by its text: the list may already lack it or hold it elsewhere.
  for (int codec : {GadgetAudioCodec1, GadgetAudioCodec2}) {
    RemoveItemByText(codec, "Nero AAC");
    gui::SetText(codec, "Coding Tech. AAC");
  }
  gui::SetState(GadgetAudioBitrateSlider1, 7);
  gui::SetState(GadgetAudioBitrateSlider2, 7);
  return false;
}

}  // namespace tolvana
