#pragma once
// A fresh headless main window in a program folder of its own, as one
// instance of the program would have it after building its window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/build_main_window.h"
#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/tool_folders.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The items of a combo or list, in order.
inline std::vector<std::string> Items(int control) {
  std::vector<std::string> items;
  for (int i = 0; i < gui::CountItems(control); ++i) items.push_back(gui::GetItemText(control, i));
  return items;
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolvana-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    // The Nero encoder is present unless a test removes it.
    std::filesystem::create_directories(folder_ + "/exe/BeSweet");
    std::filesystem::create_directories(folder_ + "/exe/Script");
    WriteWholeFile(folder_ + "/exe/BeSweet/neroAacEnc.exe", "stand-in encoder");
    StartInstance();
  }

  void TearDown() override {
    gui::ShutdownGui();
    if (chdir("/") == 0) std::filesystem::remove_all(folder_);
  }

  // A new instance: empty store, start values, the window built again.
  void StartInstance() {
    gui::ShutdownGui();
    gui::InitGui(gui::BackendChoice::Headless);
    SetGlobalStartValues();
    ResetNeighbourGlobals();
    FixToolFolders(folder_);
    ThisJob().source.sourcePath = SourcePlaceholder;
    ASSERT_TRUE(BuildMainWindow());
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
    // The profiles the tests choose, in every codec's profile folder and in
    // the list. Their names are not those of the codecs' own profiles, so
    // "All Profiles" is checked for a codec chosen to list them.
    for (const char* profile : {"ConstantQuality-CRF.xml", "HQ-Slow_CQ_.xml", "default.xml"}) {
      for (const char* codec : {"X264", "XviD", "DivX", "DivXH264", "WMV"}) {
        const std::string profiles = folder_ + "/profiles/" + codec + "-profiles";
        std::filesystem::create_directories(profiles);
        WriteWholeFile(profiles + "/" + profile, "<EncodingMode>4</EncodingMode>\r\n");
      }
      gui::AddItem(GadgetProfile, -1, profile);
    }
    gui::SetState(GadgetAllProfiles, 1);
    gui::ClearShownMessages();
  }

  static void ResetNeighbourGlobals() {
    ThisJob().size.targetSizeBytes = 0;
    ThisJob().profileTagValue.clear();
    ThisJob().source.sourceExtension.clear();
    ThisJob().source.sourceWidthText.clear();
    ThisJob().source.sourceHeightText.clear();
    ThisJob().source.d2vWidthText.clear();
    ThisJob().source.d2vHeightText.clear();
    trimEndFrame.clear();
    previewFps = 0;
    externalSubtitleList.clear();
    chapterFile.clear();
    for (std::string* text :
         {&neroTwoPass1, &neroTwoPass2, &soundOutOgg, &soundOutOggBitrate, &soundOutFlac, &soundOutFlacCompression,
          &soundOutWavExt, &soundOutMp2, &soundOutMp2Bitrate, &soundOutWave64})
      text->clear();
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace tolvana::testing
