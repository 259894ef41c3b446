/*
 * Gives each script test a folder and program state of its own, and the helpers to write input
 * files and read scripts back. SetUp makes a temporary folder and enters it, restarts the headless
 * window layer, sets the start values and folders, builds the main window and loads the source
 * values last. TearDown undoes this and deletes the folder. The controls, the job record and the
 * current directory belong to the whole process, so a derived SetUp has to run this one before it
 * changes them.
 */
#pragma once
// A headless main window in a program folder of its own, with a work
// folder, a filter folder and the scripting globals at their start values:
// what the script writers and the analysis read.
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
#include "job/interlace/interlace_analysis.h"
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

// Binary mode keeps CR LF as it is on disk. A file that cannot be opened reads as an empty string.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text goes out unchanged, so callers write their own "\r\n". The stream closes on return,
// which makes the content visible to the code under test.
inline void WriteWholeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Lines of a file whose lines end with CR LF; a line end without CR fails the test.
inline std::vector<std::string> CrLfLines(const std::string& path) {
  // "a\r\n\r\nb\r\n" gives "a", "" and "b": blank lines count, but the final CR LF does not add
  // one. An empty file gives no lines.
  const std::string text = ReadWholeFile(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << path << ": last line without CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class ScriptFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/tolvana-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Paths are built by plain concatenation, which is why folder names end in a slash.
    folder_ = std::string(pattern) + "/";
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    gui::ShutdownGui();
    gui::InitGui(gui::BackendChoice::Headless);
    SetGlobalStartValues();
    FixToolFolders(folder_);
    std::filesystem::create_directories(folder_ + "exe/filter");
    std::filesystem::create_directories(folder_ + "work");
    std::filesystem::create_directories(folder_ + "out");
    ThisJob().workDir = folder_ + "work/";
    outputDir = folder_ + "out/";
    ASSERT_TRUE(BuildMainWindow());
    ResetScriptGlobals();
  }

  void TearDown() override {
    gui::ShutdownGui();
    // Leaves the folder before deleting it; if that fails, the folder stays.
    if (chdir("/") == 0) std::filesystem::remove_all(folder_);
  }

  // A 720 x 576 source of aspect 16:9 that the analysis cropped to 704 x 432.
  static void ResetScriptGlobals() {
    ThisJob().source.sourceType = 4;
    ThisJob().source.sourceFilter = 2;
    ThisJob().source.sourcePath = "/media/films/film.mkv";
    ThisJob().source.fpsText = "25.000000";
    ThisJob().source.frameCountText = "1000";
    ThisJob().source.sourceWidthText = "720";
    ThisJob().source.sourceHeightText = "576";
    ThisJob().source.sourceAspect = "16:9";
    ThisJob().croppedWidthText = "704";
    ThisJob().croppedHeightText = "432";
    ThisJob().autocropLeftText = "8";
    ThisJob().autocropTopText = "72";
    ThisJob().bestWidthText = "640";
    ThisJob().source.d2vWidthText.clear();
    ThisJob().source.d2vHeightText.clear();
    ThisJob().assumeFpsRate.clear();
    ThisJob().mpeg2CpuOption.clear();
    trimEndFrame.clear();
    ThisJob().displayAspect = 1.0f;
    ThisJob().outputWidth = 0;
    ThisJob().outputHeight = 0;
    ThisJob().ituResizeFactor = 1.0f;
    ThisJob().qmtrimFlag = "n";
    ThisJob().deinterlaceCode.clear();
    ThisJob().fieldOrder.clear();
    ThisJob().tfmPostProcess.clear();
    ThisJob().colourMatrixCode.clear();
    tweakEnabled.clear();
    externalSubtitlePath.clear();
  }

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace tolvana::testing
