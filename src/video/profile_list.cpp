#include "video/profile_list.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/profile_working_copy.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

struct ProfileListRow {
  const char* codec;
  const char* defaultProfile;
  bool matrixAuto;            // "AUTO" after "NONE"
  const char* matrixPattern;  // entries of the matrix folder; nullptr: none
};

constexpr ProfileListRow kRows[] = {
    {"XviD", "2_Pass_Balanced.xml", true, "*.*"},      {"DivX", "2_Pass_Balanced.xml", true, "*.*"},
    {"DivXH264", "2_Pass_Balanced.xml", false, "*.*"}, {"WMV", "1_Pass_WMV9.xml", false, nullptr},
    {"X264", "2_Pass_Balanced.xml", false, "*.cfg"},
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string ProfileFolder(const std::string& codec) {
  for (const ProfileWorkingCopy& row : ProfileWorkingCopies())
    if (codec == row.encoder) return appDir + row.profileFolder;
  return "";
}

}  // namespace

bool IsConstantQualityProfile(const std::string& name) {
  return name == "Constant_Quality.xml" || Contains(name, "_CQ_");
}

bool ProfileListed(const std::string& codec, const std::string& name, bool allProfiles) {
  if (allProfiles && codec != "WMV") return true;
  if (codec == "XviD" || codec == "DivX") return Contains(name, "_Pass") || Contains(name, "Constant");
  if (codec == "DivXH264") return true;
  if (codec == "WMV") return Contains(name, "_Pass");
  if (codec == "X264")
    return Contains(name, "_Pass") || name == "Constant_Quality.xml" || name == "Constant_Quality_CQ_Optimized.xml";
  return false;
}

void LoadProfileList(const std::string& codec) {
  gui::SetText(StatusBarMain, "Loading Profiles...");
  gui::ClearItems(GadgetProfile);
  const ProfileListRow* row = nullptr;
  for (const ProfileListRow& candidate : kRows)
    if (codec == candidate.codec) row = &candidate;
  if (row == nullptr) return;

  const std::string folder = ResolvePath(ProfileFolder(codec));
  gui::ClearItems(GadgetMatrix);
  gui::AddItem(GadgetMatrix, -1, "NONE");
  if (row->matrixAuto) gui::AddItem(GadgetMatrix, -1, "AUTO");
  if (row->matrixPattern != nullptr)
    for (const DirectoryEntry& entry : ListDirectory(ResolvePath(folder + "matrix/"), row->matrixPattern))
      gui::AddItem(GadgetMatrix, -1, entry.name);
  gui::SetState(GadgetMatrix, 0);

  if (!IsDirectory(folder)) return;
  const bool all = gui::GetState(GadgetAllProfiles) == 1;
  for (const DirectoryEntry& entry : ListDirectory(folder, "*.xml"))
    if (!entry.isDirectory && ProfileListed(codec, entry.name, all)) gui::AddItem(GadgetProfile, -1, entry.name);
  gui::SetText(GadgetProfile, row->defaultProfile);
}

}  // namespace tolvana
