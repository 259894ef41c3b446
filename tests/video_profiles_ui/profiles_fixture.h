#pragma once
// The main window of the settings tests in a program folder holding a copy of
// the shipped profiles (those of the laid-out program folder) under profiles/.
#include <cstdlib>
#include <filesystem>

#include "../settings/main_window_fixture.h"
#include "app/container_codec_choice.h"
#include "app/profile_editor.h"
#include "video/profile_list.h"
#include "video/video_globals.h"

namespace tolvana::testing {

class ProfilesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Read before the window's start-up, which sets the environment of its tools.
    const char* dist = std::getenv("TOLVANA_DIST");
    ASSERT_NE(dist, nullptr);
    const std::string profiles = std::string(dist) + "/profiles";
    MainWindowTest::SetUp();
    // In place of the settings tests' own profiles.
    std::filesystem::remove_all(Path("profiles"));
    gui::SetState(GadgetAllProfiles, 0);
    std::filesystem::copy(profiles, Path("profiles"), std::filesystem::copy_options::recursive);
    gui::ClearItems(GadgetProfile);
    cqGoUnlimited.clear();
    sizeModeText.clear();
    ThisJob().encodingModeCode.clear();
  }

  std::string Shipped(const std::string& codec, const std::string& name) const {
    return Path("profiles/" + codec + "-profiles/" + name);
  }
  // Chooses the codec in the window and lists its profiles.
  void Choose(const std::string& codec, const std::string& profile = "") {
    gui::SetText(GadgetEncoder, codec);
    LoadProfileList(codec);
    if (!profile.empty()) gui::SetText(GadgetProfile, profile);
  }
};

}  // namespace tolvana::testing
