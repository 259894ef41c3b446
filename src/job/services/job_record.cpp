/*
 * Gives the calling thread the record it works with: its job's while a RunningJobScope lasts,
 * otherwise one window record shared by the threads without a job. The functions that change a
 * choice use the same test to decide where the new value goes.
 */
#include "job/services/job_record.h"

#include "platform/gui/gui.h"

namespace tolvana {

namespace {

thread_local JobRecord* runningJob = nullptr;

// The record of the threads that run no job.
JobRecord& WindowRecord() {
  static JobRecord window;
  return window;
}

}  // namespace

JobRecord& ThisJob() { return runningJob ? *runningJob : WindowRecord(); }

std::unique_ptr<JobRecord> NewJobRecord() {
  auto record = std::make_unique<JobRecord>();
  record->settings = TakeJobSettings();
  // WindowRecord is named directly, not through ThisJob, so the copies come from the window even
  // if the calling thread runs a job.
  record->source = WindowRecord().source;
  record->size = WindowRecord().size;
  return record;
}

const JobSettings& JobChoices() {
  if (runningJob) return runningJob->settings;
  // Each thread reads the controls into a copy of its own.
  thread_local JobSettings now;
  // This overwrites what the thread's earlier calls returned a reference to; copy a value that
  // must outlast the next call.
  now = TakeJobSettings();
  return now;
}

// The previous pointer is kept, so scopes can nest; the record must outlive its scope.
RunningJobScope::RunningJobScope(JobRecord& record) : outer_(runningJob) { runningJob = &record; }

RunningJobScope::~RunningJobScope() { runningJob = outer_; }

void ChangeJobChoice(int control, std::string JobSettings::*setting, const std::string& text) {
  gui::SetText(control, text);
  if (runningJob) runningJob->settings.*setting = text;
}

void ChangeJobChoice(int control, bool JobSettings::*setting, bool on) {
  gui::SetState(control, on ? 1 : 0);
  if (runningJob) runningJob->settings.*setting = on;
}

void ChangeAudioTrackChoice(int track, std::string AudioTrackChoice::*setting, const std::string& text) {
  const AudioTrackControls& controls = audioTrackControls[track - 1];
  // A member other than the first three falls to the track control, so pass codec, channelMode,
  // bitrate or track.
  const int control = setting == &AudioTrackChoice::codec         ? controls.codec
                      : setting == &AudioTrackChoice::channelMode ? controls.channelMode
                      : setting == &AudioTrackChoice::bitrate     ? controls.bitrate
                                                                  : controls.track;
  gui::SetText(control, text);
  if (runningJob) runningJob->settings.audioTracks[track - 1].*setting = text;
}

void ChangeKeptChoice(std::string JobSettings::*setting, const std::string& text) {
  if (runningJob)
    runningJob->settings.*setting = text;
  else
    KeptWindowValue(setting) = text;
}

}  // namespace tolvana
