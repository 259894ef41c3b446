#pragma once
// A fresh headless main window in a program folder of its own (the current
// folder, appDir), with the job's globals at their start values and toolsDir
// on the program folder under test, for the analysis and intake tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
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
#include "job/job_stages.h"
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

inline std::vector<std::string> Items(int control) {
  std::vector<std::string> items;
  for (int i = 0; i < gui::CountItems(control); ++i) items.push_back(gui::GetItemText(control, i));
  return items;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class IntakeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolvana-intake-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = std::string(pattern) + "/";
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::filesystem::create_directories(folder + "exe/BeSweet");
    std::filesystem::create_directories(folder + "exe/Script");
    std::filesystem::create_directories(folder + "src");
    std::filesystem::create_directories(folder + "out/temp");
    source = folder + "src/";
    gui::InitGui(gui::BackendChoice::Headless);
    SetGlobalStartValues();
    FixToolFolders(folder);
    ASSERT_TRUE(BuildMainWindow());
    const char* dist = std::getenv("TOLVANA_DIST");
    ASSERT_NE(dist, nullptr);
    toolsDir = std::string(dist) + "/exe/";
    outputDir = folder + "out/";
    ThisJob().workDir = folder + "out/temp/";
    gui::SetText(GadgetOutputName, "movie");
    ThisJob().source.sourceExtension.clear();
    ThisJob().source.frameCountText = "unset";
    ThisJob().source.fpsText = "unset";
    trimEndFrame.clear();
    ThisJob().source.sourceAspect.clear();
    ThisJob().source.videoPid.clear();
    ThisJob().source.videoPidCount = 0;
    ThisJob().unavailableStage.clear();
    gui::ClearShownMessages();
  }

  void TearDown() override {
    gui::ShutdownGui();
    if (chdir("/") == 0) std::filesystem::remove_all(folder);
  }

  // Makes toolsDir a folder of its own in which `relative` is a fake tool
  // that follows `fixture` (see fake_tool.cpp); MediaInfo and ffmpeg stay the
  // shims of the program folder unless faked too.
  std::string FakeTools() {
    const std::string tools = folder + "tools/";
    if (toolsDir != tools) {
      const std::string dist = toolsDir;
      std::filesystem::create_directories(tools + "encoder");
      std::filesystem::create_directories(tools + "BeSweet");
      std::filesystem::create_symlink(dist + "encoder/MediaInfo.exe", tools + "encoder/MediaInfo.exe");
      std::filesystem::create_symlink(dist + "BeSweet/ffmpeg.exe", tools + "BeSweet/ffmpeg.exe");
      toolsDir = tools;
    }
    return tools;
  }
  void FakeTool(const std::string& relative, const std::vector<std::string>& fixture) {
    const std::string tools = FakeTools();
    const std::string path = tools + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::copy_file(INTAKE_FAKE_TOOL, path);
    ::chmod(path.c_str(), 0755);
    std::string text;
    for (const std::string& line : fixture) text += line + "\n";
    WriteAll(path + ".fixture", text);
  }
  // The arguments the fake tool was started with, one a line, after "cwd <folder>".
  std::string FakeToolArgs(const std::string& relative) { return ReadAll(toolsDir + relative + ".args"); }

  std::string folder;  // the program folder, ending with "/"
  std::string source;  // the source folder, ending with "/"
};

}  // namespace tolvana::testing
