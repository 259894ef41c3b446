/*
 * Builds the surroundings in which the mux code can run without the real program window, and
 * starts outside programs for the tests. SetUp opens the job's test window, adds the controls the
 * mux reads, makes two temporary folders and puts the globals back to known values; TearDown
 * closes the window and removes the folders. The job record and the globals outlive a single test,
 * so whatever a test changes has to be reset in SetUp, or it carries over into the next one.
 */
#include "mux_test_window.h"

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/job_test_window.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {

bool Run(const std::string& program, const std::vector<std::string>& arguments, std::string* output) {
  // Output is captured only when the caller wants it, since the reading loop below runs only then.
  const int started =
      StartProgramWithArguments(program, arguments, "", programWait | programHide | (output ? programReadOutput : 0));
  if (started == 0) return false;
  // Lines are appended, so text already in the caller's string stays in front.
  if (output)
    for (std::string line; ReadProgramLine(started, line);) *output += line + "\n";
  // The exit code has to be fetched before CloseProgram gives up the handle.
  const bool ok = ProgramExitCode(started) == 0;
  CloseProgram(started);
  return ok;
}

// Takes the list by value because the general options are inserted in front of the caller's own.
// The assertion leaves only this function; the calling test goes on unless it checks for the
// failure itself.
void Ffmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"-nostdin", "-loglevel", "error", "-y"});
  ASSERT_TRUE(Run("/usr/bin/ffmpeg", arguments));
}

void MuxTest::SetUp() {
  BuildJobTestWindow();
  // Counts up with every control so that none covers another; the positions have no other meaning.
  int y = 100;
  for (int control : {GadgetMuxAspect,
                      GadgetMuxWidth,
                      GadgetMuxHeight,
                      GadgetAudioTrack2,
                      GadgetMovieTitle,
                      GadgetChangeFpsValue,
                      GadgetMuxTool,
                      GadgetAudioCodec2,
                      GadgetFieldOrder,
                      GadgetQuality,
                      GadgetBitrate,
                      GadgetCrfTestValue,
                      GadgetMatrix,
                      GadgetLastAvsLine,
                      GadgetSizePreset,
                      GadgetFileCount,
                      GadgetAudioBitrateValue1,
                      GadgetAudioBitrateValue2,
                      GadgetChannelMode1,
                      GadgetChannelMode2})
    gui::CreateString(control, WindowMain, 500, y++, 100, 20, "");
  for (int control : {GadgetBurnSubtitle, GadgetHideSubtitles, GadgetOnlyForcedSubs, GadgetUseProjectX,
                      GadgetKeepBitstreamAr, GadgetSpecifyQuality, GadgetSpecifyBitrate, GadgetDirectShowAudioVideo,
                      GadgetDirectShowAudioOnly, GadgetForceItu, GadgetUseLastAvsLine})
    gui::CreateCheckBox(control, WindowMain, 600, y++, 100, 20, "");
  // Tests choose by entry number, so the order matters: 0 ignores the delay, 1 fixes it in the
  // audio, 2 in the mux.
  gui::CreateCombo(GadgetDelayHandling, WindowMain, 700, y++, 100, 20);
  for (const char* item : {"Ignore Delay", "Fix in Audio", "Fix in Mux"}) gui::AddItem(GadgetDelayHandling, -1, item);
  gui::SetState(GadgetDelayHandling, 0);
  for (int control : {GadgetSubtitleTrack1, GadgetSubtitleTrack2}) {
    gui::CreateCombo(control, WindowMain, 700, y++, 100, 20);
    for (const char* item : {"NONE", "1 English", "2 French", "RIP ALL SUBS"}) gui::AddItem(control, -1, item);
    gui::SetState(control, 0);
  }
  gui::SetText(GadgetMuxAspect, "Automatic");
  gui::SetText(GadgetAudioTrack2, "NONE");
  gui::SetText(GadgetChangeFpsValue, "NONE");
  // The container, encoder and output name controls are not created here, so BuildJobTestWindow
  // has to run first.
  gui::SetText(GadgetContainer, "MKV");
  gui::SetText(GadgetEncoder, "X264");
  gui::SetText(GadgetOutputName, "movie");
  gui::SetText(GadgetMatrix, "NONE");

  work = MakeTempFolder("mux-work");
  output = MakeTempFolder("mux-out");
  ThisJob().workDir = work;
  outputDir = output;
  appDir = output + "app/";
  toolsDir = appDir + "exe/";
  matroskaDir = toolsDir + "matroska/";
  // The default title contains this version, and the title rows of the switches test expect it
  // literally.
  versionText = "0.98.3";
  ThisJob().source.sourceType = 0;
  ThisJob().source.sourceExtension = "264";
  ThisJob().source.sourceAspect = "16:9";
  ThisJob().source.sourceWidthText = ThisJob().source.sourceHeightText = ThisJob().croppedWidthText =
      ThisJob().croppedHeightText = "";
  // A factor of 1 leaves aspects unscaled.
  ThisJob().ituResizeFactor = 1.0f;
  ThisJob().displayAspect = 0;
  ThisJob().outputWidth = 0;
  ThisJob().outputHeight = 0;
  ThisJob().size.sliceCount = 1;
  ThisJob().size.mediaSizeMb = 0;
  ThisJob().size.fileSizeMbText = "";
  cqSplitSize = cqQuantizer = "";
  chapterFile = chapterSaved = "";
  ThisJob().deinterlaceCode = "";
  ThisJob().source.fpsText = "25.000";
  ThisJob().audioDelayMs1 = ThisJob().audioDelayMs2 = 0;
  audioTrackName1 = audioTrackName2 = audioLanguage1 = audioLanguage2 = "";
  ThisJob().audioOutput1 = ThisJob().audioOutput2 = "";
  externalSubtitleList = "";
  ThisJob().encodedVideoFile = "movie.avi";
  ThisJob().outputFileName = "";
}

void MuxTest::TearDown() {
  // The window goes first, while the folders its job points to still exist.
  CloseJobTestWindow();
  RemoveTempFolder(work);
  RemoveTempFolder(output);
}

std::vector<std::string> MuxTest::LogMessages() const {
  std::vector<std::string> messages;
  // Cuts the clock and its blank, nine characters as in "12:34:56 ". A shorter line would make
  // substr throw.
  for (const std::string& line : ReadTextLines(output + "movie.log")) messages.push_back(line.substr(9));
  return messages;
}

}  // namespace tolvana::testing
