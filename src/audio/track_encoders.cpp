#include "audio/track_encoders.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_script_lines.h"
#include "audio/encoder_section.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/system/system.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

int encoderSettleMilliseconds = 7000;

namespace {

void ShowStatus(const std::string& text) {
  if (!text.empty()) gui::SetText(StatusBarMain, text);
}

EncoderSection PlanOfTrack(const AudioTrackNames& names) {
  EncoderInputs in;
  in.track = names.track;
  in.codec = JobChoices().audioTracks[names.track - 1].codec;
  in.value = ThisJob().audioBitrateValue;
  in.input = ThisJob().*names.input;
  in.toolsDir = toolsDir;
  in.workDir = ThisJob().workDir;
  const AudioTrackChoice& options = JobChoices().audioTracks[names.track - 1];
  in.neroProfile = options.neroProfile;
  in.neroMode = options.neroMode;
  in.neroTwoPass = options.neroTwoPass;
  in.mp3Mode = options.mp3Mode;
  in.sourceType = ThisJob().source.sourceType;
  return PlanEncoderSection(in);
}

std::string TrackLabel(int track) { return "Audio track " + std::to_string(track); }

// "Custom BAT": the last of these files found in workDir becomes the result.
// Only files written since the job started count: an older one is no result
// of this job's batch. Track 1 runs the user's custom.bat first, when there
// is one, through the batch runner.
void TakeCustomBatchResult(const AudioTrackNames& names) {
  static const std::vector<std::string> track1 = {"audio.mp4", "audio.ogg", "audio.mp3",
                                                  "audio.mp2", "audio.ac3", "audio.wma"};
  static const std::vector<std::string> track2 = {"audio2.mp4", "audio2.ogg", "audio2.mp3", "audio2.wma", "audio2.ac3"};
  const std::string label = TrackLabel(names.track);
  if (names.track == 1) {
    CloseAudioScript();
    const std::string batch = beSweetDir + "custom.bat";
    if (FileSize(batch) < 0) {
      LogLine(label + ": Custom BAT: there is no " + batch + " to run");
      return;
    }
    const int run = StartProgram(batch, "\"" + ThisJob().workDir + "\"", beSweetDir, programWait);
    if (run == 0) {
      LogLine(label + ": Custom BAT: " + batch + " could not be started");
      return;
    }
    const int code = ProgramExitCode(run);
    CloseProgram(run);
    if (code != 0) LogLine(label + ": Custom BAT: " + batch + " ended with exit code " + std::to_string(code));
  }
  for (const std::string& name : names.track == 1 ? track1 : track2) {
    if (FileSize(ThisJob().workDir + name) < 0) continue;
    if (FileDateValue(ThisJob().workDir + name) < ThisJob().passStartTime) {
      LogLine(label + ": Custom BAT: " + ThisJob().workDir + name + " is older than the job and is not taken");
      continue;
    }
    ThisJob().*names.output = name;
  }
}

}  // namespace

std::int64_t FileDateValue(const std::string& path) {
  struct stat facts {};
  if (stat(ResolvePath(path).c_str(), &facts) != 0) return -1;
  const std::time_t when = facts.st_mtime;
  std::tm local{};
  localtime_r(&when, &local);
  return static_cast<std::int64_t>(when) + local.tm_gmtoff;
}

bool PlayAudioScript(const std::string& scriptName, int track) {
  const std::string script = ThisJob().workDir + scriptName;
  const int player = StartProgram(matroskaDir + "VirtualDubMod/VirtualDubMod.exe", " \"" + script + "\" /x",
                                  ThisJob().workDir, programHide | programReadOutput);
  if (player == 0) {
    LogLine(TrackLabel(track) + ": the script player " + matroskaDir +
            "VirtualDubMod/VirtualDubMod.exe could not be started");
  } else {
    std::vector<std::string> printed;
    for (std::string line; ReadProgramLine(player, line);) printed.push_back(line);
    WaitProgram(player);
    const int code = ProgramExitCode(player);
    CloseProgram(player);
    if (code != 0) {
      const std::string failed =
          TrackLabel(track) + ": the script player ended with exit code " + std::to_string(code) + " on " + script;
      LogLine(failed);
      for (const std::string& line : printed)
        if (!line.empty()) LogLine(TrackLabel(track) + ": " + line);
      FailRunningJob(failed);
    }
  }
  DeleteFile(ThisJob().workDir + "junk.wav");
  return player != 0;
}

void WriteSoundOutFileOutput() {
  const JobSettings& s = JobChoices();
  const SoundOutFileOptions options = {
      s.soundOutOgg,    s.soundOutOggBitrate, s.soundOutFlac, s.soundOutFlacCompression,
      s.soundOutWavExt, s.soundOutWave64,     s.soundOutMp2,  s.soundOutMp2Bitrate};
  std::string line, result;
  if (PlanSoundOutFileOutput(options, line, result)) {
    WriteScriptLine(line);
    ThisJob().audioOutput1 = result;
  }
  CloseAudioScript();
  PlayAudioScript(AudioTrack(1).scriptName, 1);
}

void WriteEncoderSection(const AudioTrackNames& names) {
  ThisJob().audioBitrateValue = JobChoices().audioTracks[names.track - 1].bitrate;
  const EncoderSection section = PlanOfTrack(names);
  if (!section.kind.empty()) ThisJob().*names.outputType = section.kind;
  ShowStatus(section.status);
  const std::string codec = JobChoices().audioTracks[names.track - 1].codec;
  if (codec != "Copy Original" && !section.logLine.empty()) LogLine(section.logLine);
  for (const std::string& line : section.lines) WriteScriptLine(line);
  CloseAudioScript();
  if (codec == "Custom BAT") {
    TakeCustomBatchResult(names);
    return;
  }
  if (codec == "Copy Original") {
    if (!section.setsResult) return;  // an audio-only copy was made before the script
    // An audio-only source is read where the user keeps it: the work folder
    // gets a copy of it under the result's name, and the source stays.
    if (ThisJob().source.sourceType == SourceAudioOnly)
      CopyFile(ThisJob().source.sourcePath, ThisJob().workDir + section.result);
    else
      RenameFile(ThisJob().workDir + ThisJob().*names.input, ThisJob().workDir + section.result);
    ThisJob().renamedAudioFile = section.result;
    ThisJob().*names.output = section.result;
    LogLine(section.logLine);
    return;
  }
  if (section.setsResult) ThisJob().*names.output = section.result;
}

void PlayAudioScriptAndRename(const AudioTrackNames& names) {
  // A player that did not start left no encoder writing.
  if (PlayAudioScript(names.scriptName, names.track)) SleepMilliseconds(encoderSettleMilliseconds);
  const EncoderSection section = PlanOfTrack(names);
  if (section.fixedOutput.empty()) return;
  const std::string label = TrackLabel(names.track);
  const std::string from = ThisJob().workDir + section.fixedOutput, to = ThisJob().workDir + ThisJob().*names.output;
  const std::int64_t made = FileSize(from);
  const bool takesInputsName =
      FileSize(to) >= 0 && ResolvePath(to) == ResolvePath(ThisJob().workDir + ThisJob().*names.input);
  if (made < 0) {
    LogLine(label + ": the encoder left no " + from);
    // The input under the result's name is no result of this encode.
    if (takesInputsName) ThisJob().*names.output = section.fixedOutput;
    return;
  }
  if (takesInputsName) {
    // The result takes the input's name (Lame on an .mp3): the input goes
    // only for a result that is there and large enough to replace it.
    if (made > resultSizeLimit && DeleteFile(to) && RenameFile(from, to)) return;
    LogLine(label + ": the result keeps the encoder's name " + section.fixedOutput + ", so that the input " +
            ThisJob().*names.input + " stays");
    ThisJob().*names.output = section.fixedOutput;
    return;
  }
  if (!RenameFile(from, to)) {
    LogLine(label + ": cannot rename " + from + " to " + to + "; the result keeps the name " + section.fixedOutput);
    ThisJob().*names.output = section.fixedOutput;
  }
}

void RunNeroTwoPass(const AudioTrackNames& names) {
  // Only a Nero encode made the wave file this run reads.
  if (JobChoices().audioTracks[names.track - 1].codec != "Nero AAC") return;
  ShowStatus("Encoding Wav file to Nero AAC Enc 2 pass ... wait");
  ThisJob().audioBitrateValue = JobChoices().audioTracks[names.track - 1].bitrate + "000";
  const std::string base = ResultBaseName(ThisJob().*names.input);
  const std::string parameters =
      "-br " + ThisJob().audioBitrateValue + " -ignorelength -2pass -if audio.wav -of \"" + base + ".mp4\"";
  LogLine(std::string(names.track == 2 ? "2 Pass encoding Audio 2' track: " : "2 Pass encoding Audio 1 track: ") +
          beSweetDir + "neroaacenc.exe " + parameters);
  CloseProgram(StartProgram(beSweetDir + "neroaacenc.exe", parameters + " ", ThisJob().workDir, programWait));
  ThisJob().*names.output = base + ".mp4";
  DeleteFile(ThisJob().workDir + "audio.wav");
}

void RunCctAacBatch(const AudioTrackNames& names) {
  const std::string base = ResultBaseName(ThisJob().*names.input);
  if (names.track == 2) LogLine("Encoding " + ThisJob().workDir + ThisJob().*names.input + " To Coding Tech. AAC");
  const AudioTrackChoice& choice = JobChoices().audioTracks[names.track - 1];
  const std::vector<std::string> lines =
      CctBatchLines(names.track, beSweetDir, matroskaDir, ThisJob().workDir, names.scriptName, base, choice.bitrate,
                    choice.cctProfile, choice.cctChannelOption);
  if (!WriteTextLines(ThisJob().workDir + names.cctBatch, lines)) {
    LogLine("Coding Tech. AAC: cannot write " + ThisJob().workDir + names.cctBatch);
    return;
  }
  WriteHiddenBatchLauncher(names.cctBatch);
  CloseProgram(StartProgram(ThisJob().workDir + names.cctLauncher, "", ThisJob().workDir, programWait));
  DeleteFile(ThisJob().workDir + base + ".aac");
  ShowStatus(names.track == 2 ? "Muxing CCT AAC Second Audio into MP4" : "Muxing CCT AAC First Audio into MP4");
}

void EncodeWmaOfAudioOnlySource() {
  CloseAudioScript();
  const std::string script = ThisJob().workDir + AudioTrack(1).scriptName;
  const std::string parameters =
      " -i \"" + script + "\" -o \"" + ThisJob().workDir + "audio.wma\" -pf \"" + ThisJob().workDir + "audio.prx\"";
  WriteTextLines(ThisJob().workDir + "sound_wma.bat", {"\"" + toolsDir + "encoder/UncompAVIToWMV.exe\"" + parameters});
  WriteWmaAudioProfile(JobChoices().audioTracks[0].channelMode, JobChoices().audioTracks[0].bitrate);
  RunAndWaitAtIdlePriority(toolsDir + "encoder/UncompAVIToWMV.exe", parameters, ThisJob().workDir, ShowMinimise);
  if (FileSize(ThisJob().workDir + "audio.wma") < 0)
    LogLine(TrackLabel(1) + ": " + toolsDir + "encoder/UncompAVIToWMV.exe left no " + ThisJob().workDir + "audio.wma");
  ThisJob().audioOutput1 = "audio.wma";
}

}  // namespace tolvana
