// The transport-stream survey and the PID window it opens when the stream
// holds more than one video stream.
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/intake_stream_survey.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_record.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

void AddToBoth(int first, int second, const std::string& item) {
  gui::AddItem(first, -1, item);
  gui::AddItem(second, -1, item);
}

void WriteCheckmedia(const std::vector<std::string>& consoleLines, bool started) {
  std::FILE* file = CreateFileAnew(appDir + "checkmedia.txt");
  if (file == nullptr) return;
  if (started) {
    const std::string text = CheckmediaText(consoleLines);
    std::fwrite(text.data(), 1, text.size(), file);
  }
  std::fclose(file);
}

}  // namespace

void OpenPidChoiceWindow() {
  gui::OpenWindow(WindowPidChoice, 100, 100, 220, 100, "Attention",
                  gui::WindowCloseBox | gui::WindowParentCentred | gui::WindowInvisible);
  gui::CreateText(GadgetPidChoiceText, WindowPidChoice, 20, 10, 220, 20, "More then one video tracks found");
  gui::CreateEditableCombo(GadgetPidChoice, WindowPidChoice, 20, 40, 180, 20);
  gui::CreateButton(GadgetConfirmPid, WindowPidChoice, 20, 70, 80, 20, "Confirm PID");
}

void RunPidChoice() {
  gui::HideWindow(WindowPidChoice, false);
  if (gui::IsHeadless()) {
    // Nobody can answer a window that is not on a screen (a queued job):
    // the item selected counts as confirmed.
    ThisJob().source.videoPid = PidOfPidItem(gui::GetText(GadgetPidChoice));
    gui::HideWindow(WindowPidChoice, true);
    return;
  }
  HandlePidChoiceEvents();
}

void HandlePidChoiceEvents() {
  for (;;) {
    const gui::Event event = gui::WaitModalEvent(WindowPidChoice);
    if (event.kind == gui::EventCloseWindow || !gui::IsWindow(WindowPidChoice)) return;
    if (event.kind == gui::EventGadget && event.control == GadgetConfirmPid) {
      ThisJob().source.videoPid = PidOfPidItem(gui::GetText(GadgetPidChoice));
      gui::HideWindow(WindowPidChoice, true);
      return;
    }
  }
}

void RunStreamSurvey() {
  // 1. bbSummary's report, kept in checkmedia.txt.
  const std::string program = toolsDir + "vsrip/bbSummary.exe";
  const bool started = FileExists(program);
  const std::vector<std::string> consoleLines =
      started ? RunToolForLines(program, QuotedText(ThisJob().source.sourcePath) + " 10000", appDir)
              : std::vector<std::string>{};
  WriteCheckmedia(consoleLines, started);

  // 2. The streams listed in it.
  const StreamSurvey survey = ReadStreamSurvey(ReadTextLines(appDir + "checkmedia.txt"));
  ThisJob().source.audioStreamTable.assign(survey.audioSlots.begin(), survey.audioSlots.end());
  ThisJob().source.mediaStreamSlot = survey.lastSlot;
  ThisJob().source.audioStreamCount = survey.audioLineCount;
  if (survey.anyLine) {
    gui::DisableControl(GadgetUseProjectX, false);
    gui::DisableControl(GadgetCustomProjectXIni, false);
  }
  for (const std::string& item : survey.subtitleItems) AddToBoth(GadgetSubtitleTrack1, GadgetSubtitleTrack2, item);
  for (const std::string& pid : survey.videoPids) {
    if (ThisJob().source.videoPidCount == 0) OpenPidChoiceWindow();
    ThisJob().source.videoPid = pid;
    ++ThisJob().source.videoPidCount;
    gui::AddItem(GadgetPidChoice, -1, PidItem(pid));
    gui::SetState(GadgetPidChoice, 0);
  }
  // Without a video PID the stream cannot be indexed or demuxed.
  if (survey.videoPids.empty())
    NoteSourceAnalysisFailure("the stream survey found no video PID in " + ThisJob().source.sourcePath +
                              (started ? "" : " (" + program + " is missing)"));
  // 3.
  for (const std::string& item : survey.AudioItems()) AddToBoth(GadgetAudioTrack1, GadgetAudioTrack2, item);
  // 4.
  if (ThisJob().source.videoPidCount > 1) RunPidChoice();
  if (ThisJob().source.videoPidCount > 0) {
    gui::CloseWindow(WindowPidChoice);
    ThisJob().source.videoPidCount = 0;
  }
}

}  // namespace tolvana
