/*
 * Builds a small main window without a display and a job record in its start state for the video
 * tests. SetUp makes a temporary folder, resets the shared globals and the record, then creates
 * the controls and fills in their defaults; TearDown undoes the window and the folder. The code
 * under test reads its input from those controls and globals and writes its log to the folder,
 * where Log picks it up. The remaining helpers write line-based files and put together the lines
 * of a profile with some of its tags changed.
 */
#include "video/video_test_window.h"

#include <filesystem>
#include <fstream>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/job_test_window.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana::testing {

namespace {

// SetUp creates each of these as an empty string field, so a test can enter any text. A control
// that a test needs has to be in one of these lists or be created in SetUp by itself.
constexpr int textControls[] = {
    GadgetSizePreset,       GadgetFileCount,       GadgetEncoder,      GadgetContainer,      GadgetBitrate,
    GadgetUndersizePercent, GadgetOversizePercent, GadgetCrfTestValue, GadgetDeinterlacer,   GadgetSar,
    GadgetMatrix,           GadgetCustomOptions,   GadgetOutputWidth,  GadgetFfmpegEncoding, GadgetAudioBitrateValue1,
    GadgetOutputName,       GadgetOutputFolder,    GadgetFieldOrder,   GadgetProfile,
};
constexpr int checkBoxes[] = {
    GadgetSpecifyBitrate,      GadgetSpecifyQuality, GadgetAutoAdjustCrf,       GadgetMultipleAutoresize,
    GadgetAnamorphic,          GadgetShowEncStats,   GadgetPauseBeforeEncoding, GadgetPrepareOnly,
    GadgetHqFirstPass,         GadgetThirdPass,      GadgetXvidCartoon,         GadgetXvidGreyscale,
    GadgetUseCrfForAutoresize,
};

}  // namespace

// The folder comes first because the paths derive from it. Names are appended to dir_ without a
// separator, so it has to end in one.
void VideoTest::SetUp() {
  dir_ = MakeTempFolder("video");
  appDir = dir_;
  toolsDir = appDir + "exe/";
  ThisJob().workDir = dir_;
  outputDir = dir_;
  // Every case starts from the program's start values.
  ThisJob().size.sliceCount = 1;
  ThisJob().size.fileSizeMbText.clear();
  ThisJob().size.totalSizeMbText.clear();
  ThisJob().size.mediaSizeMb = 0;
  ThisJob().size.targetSizeBytes = 0;
  ThisJob().videoBitrate.clear();
  ThisJob().sizeWindowLow = ThisJob().sizeWindowHigh = 0;
  ThisJob().profileTagValue.clear();
  ThisJob().encodingModeCode.clear();
  ThisJob().predictedCrf.clear();
  ThisJob().qualityQuantizer.clear();
  cqQuantizer.clear();
  cqGoUnlimited.clear();
  ThisJob().encodedVideoFile.clear();
  ThisJob().encodedSizeBytes = 0;
  ThisJob().audio1SizeBytes = ThisJob().audio2SizeBytes = 0;
  ThisJob().subtitleSizeBytes = 0;
  ThisJob().source.frameCountText.clear();
  ThisJob().source.durationSeconds = 0;
  ThisJob().source.fpsText.clear();
  // Empty means no trim, whereas "0" is a trim at frame 0 that leaves no seconds.
  trimEndFrame.clear();
  ThisJob().source.sourcePath.clear();
  ThisJob().source.sourceAspect.clear();
  ThisJob().source.sourceHeightText.clear();
  ThisJob().croppedWidthText.clear();
  ThisJob().croppedHeightText.clear();
  ThisJob().outputWidth = 0;
  ThisJob().outputHeight = 0;
  ThisJob().ituResizeFactor = 1.0f;
  ThisJob().resizePercent = 0;
  ThisJob().xvidIFrameCount = ThisJob().xvidPFrameCount = ThisJob().xvidBFrameCount = 0;
  ThisJob().xvidTestQuantizer.clear();
  ThisJob().xvidOptions.clear();
  ThisJob().xvidContainerSwitch.clear();
  gui::InitGui(gui::BackendChoice::Headless);
  gui::OpenWindow(WindowMain, 0, 0, 800, 600, "Tolvana", gui::WindowCloseBox);
  // The row number runs on through both loops, so no two of these controls share a row.
  int y = 0;
  for (const int control : textControls) gui::CreateString(control, WindowMain, 0, y++, 100, 20, "");
  for (const int control : checkBoxes) gui::CreateCheckBox(control, WindowMain, 200, y++, 100, 20, "");
  gui::CreateSpin(GadgetQuality, WindowMain, 300, 0, 50, 20, 1, 100, gui::SpinNumeric);
  gui::SetState(GadgetQuality, 75);
  gui::CreateSpin(GadgetThreads, WindowMain, 300, 30, 50, 20, 0, 256, gui::SpinNumeric);
  gui::CreateSpin(GadgetAqMode, WindowMain, 300, 60, 50, 20, 0, 2, gui::SpinNumeric);
  gui::CreateSpin(GadgetAqStrength, WindowMain, 300, 90, 50, 20, 0, 20, gui::SpinNumeric);
  gui::CreateSpin(GadgetPsyRd, WindowMain, 300, 120, 50, 20, 0, 20, gui::SpinNumeric);
  gui::CreateEditor(GadgetLog, WindowMain, 400, 40, 300, 200);
  gui::CreateStatusBar(StatusBarMain, WindowMain);
  // Log reads movie.log, so this name and the one there have to stay the same.
  gui::SetText(GadgetOutputName, "movie");
  gui::SetText(GadgetFfmpegEncoding, "NONE");
  gui::SetText(GadgetDeinterlacer, "NONE");
  gui::SetText(GadgetMatrix, "NONE");
  // These two percentages give the size window its limits of 95 and 101 percent of the target.
  gui::SetText(GadgetUndersizePercent, "5");
  gui::SetText(GadgetOversizePercent, "1");
}

// GoogleTest calls this after a failed test body too, so the folder does not stay behind.
void VideoTest::TearDown() {
  gui::ShutdownGui();
  RemoveTempFolder(dir_);
}

std::string VideoTest::Log() const { return ReadFileBytes(dir_ + "movie.log"); }

// The name may contain subfolders, which are created as needed. An existing file is replaced, and
// each line, the last one included, ends in CR LF; binary mode keeps those bytes as written on any
// platform.
void VideoTest::WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::filesystem::create_directories(std::filesystem::path(dir_ + name).parent_path());
  std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
}

// The tags keep their order. Values go in as they are, so a character with a meaning in XML has to
// arrive already escaped.
std::vector<std::string> VideoTest::ProfileLines(const std::vector<std::pair<std::string, std::string>>& tags) {
  std::vector<std::string> lines = {"<?xml version=\"1.0\"?>", "<Profile>"};
  for (const auto& [tag, value] : tags) lines.push_back("  <" + tag + ">" + value + "</" + tag + ">");
  lines.push_back("</Profile>");
  return lines;
}

// A change with a value replaces or adds the tag, one without a value removes it. From A=1, B=2
// and the changes A without value, B=3, C=4 comes B=3, C=4: the base order first, then the new
// tags in the order of the changes.
std::vector<std::pair<std::string, std::string>> VideoTest::ChangedTags(
    const std::vector<std::pair<std::string, std::string>>& base, const TagChanges& changes) {
  std::vector<std::pair<std::string, std::string>> tags;
  for (const auto& [tag, value] : base) {
    std::optional<std::string> v = value;
    // The loop runs to the end, so the last of several changes to a base tag wins.
    for (const auto& [t, changed] : changes)
      if (t == tag) v = changed;
    if (v) tags.emplace_back(tag, *v);
  }
  for (const auto& [t, changed] : changes) {
    bool known = false;
    // The search is in the base and not in the result, so a tag that was removed above is not
    // taken for a new one and added again.
    for (const auto& [tag, value] : base) known = known || tag == t;
    if (!known && changed) tags.emplace_back(t, *changed);
  }
  return tags;
}

}  // namespace tolvana::testing
