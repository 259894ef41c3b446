#include "audio/multi_file_audio.h"

#include <cstdio>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_script_lines.h"
#include "audio/audio_track_table.h"
#include "audio/delaycut_stage.h"
#include "audio/downmix_functions.h"
#include "audio/multi_file_audio_lines.h"
#include "audio/processing_chain.h"
#include "audio/stream_copy_words.h"
#include "audio/tool_run.h"
#include "audio/track_source_selection.h"
#include "audio/track_stage_calls.h"
#include "audio/track_stream_copy.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/mediainfo_report.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

const char* const kScriptName = "mkvmaudio.avs";
const char* const kScriptBatch = "mkvmaudio.bat";

// The audio streams of the script source copied out by this job's stage.
int scriptSoundStreams = 0;

// A file of a chosen track that is not converted fails the job through
// LogAndFailRunningJob (the others are still converted): the movie would lack
// a chosen stream.

// True when the job has a track to convert: a track chosen in track 1, or
// "All Audio Tracks" of a source whose analysis listed tracks or whose
// script gave sound.
bool AudioTrackChosen() {
  const std::string choice = JobChoices().audioTracks[0].track;
  if (choice == TrackNoneItem) return false;
  return choice != AllAudioTracksItem || ListedAudioTrackCount() > 0 || scriptSoundStreams > 0;
}

// A track that ffmpeg copies out of the source: an item of ffmpeg's report
// of a container. Any other item (a file that a demuxer or the intake put
// into the work folder, a stream of the transport-stream survey, a track of
// the indexer's log) is in the work folder as a loose file already, and the
// source may be no file ffmpeg reads (an index project).
bool IsCopiedOutTrack(const std::string& item) { return FfmpegAudioItemStreamIndex(item).has_value(); }

// The audio streams ffmpeg finds in the source, as the analysis lists a container's.
std::vector<std::string> SourceSoundItems() {
  return ReadFfmpegAudioItems(
      RunToolForOutput(beSweetDir + "ffmpeg.exe", " -i " + QuotedText(ThisJob().source.sourcePath), ThisJob().workDir));
}

// The analysis lists a container it does not probe (Ogg Media, a file read
// whole through DirectShow) as its own only track: its file name.
bool IsTheSourceItself(const std::string& item) {
  return ThisJob().source.sourceType == SourceContainer && !item.empty() &&
         item == FileItem(ThisJob().source.sourcePath);
}

// That track is the source's sound: its first audio stream, copied out like
// a container's track.
void CopySourceSound(const std::string& copyBase) {
  const std::vector<std::string> items = SourceSoundItems();
  if (items.empty()) {
    LogAndFailRunningJob("The source " + ThisJob().source.sourcePath + " holds no audio stream for the track " +
                         FileItem(ThisJob().source.sourcePath));
    return;
  }
  LogLine("Extracting the sound of the source with ffmpeg: " + items[0]);
  CopyTrackOut(items[0], StreamCopyMapText(StreamOfTrackItem(items[0], 1)), copyBase);
}

void CopyChosenTracks() {
  const std::string choice1 = JobChoices().audioTracks[0].track;
  if (IsTheSourceItself(choice1)) CopySourceSound("audio1_ff");
  if (IsTrackItem(choice1) && IsCopiedOutTrack(choice1)) {
    const int item = JobChoices().audioTracks[0].trackIndex;
    // With a single track ("NONE", the track, "All Audio Tracks") ffmpeg takes it unasked.
    const std::string mapText =
        gui::CountItems(GadgetAudioTrack1) == 3 ? "" : StreamCopyMapText(StreamOfTrackItem(choice1, item));
    LogLine("Extracting audio track " + std::to_string(item) + " " + choice1 + " with ffmpeg");
    CopyTrackOut(choice1, mapText, "audio1_ff");
  }
  const std::string choice2 = JobChoices().audioTracks[1].track;
  if (IsTrackItem(choice2) && IsCopiedOutTrack(choice2)) {
    const int item = JobChoices().audioTracks[1].trackIndex;
    LogLine("Extracting audio track " + std::to_string(item) + " " + choice2 + " with ffmpeg");
    CopyTrackOut(choice2, StreamCopyMapText(StreamOfTrackItem(choice2, item)), "audio2_ff");
  }
}

void CopyAllTracks() {
  LogLine("Extracting all audio tracks with ffmpeg");
  const int count = gui::CountItems(GadgetAudioTrack1);
  for (int i = 1; i < count; ++i) {
    gui::SetState(GadgetAudioTrack1, i);
    const std::string item = gui::GetItemText(GadgetAudioTrack1, i);
    if (IsCopiedOutTrack(item))
      CopyTrackOut(item, StreamCopyMapText(StreamOfTrackItem(item, i)), "audio_ff" + std::to_string(i));
  }
  for (int i = 0; i < count; ++i)
    if (gui::GetItemText(GadgetAudioTrack1, i) == AllAudioTracksItem) gui::SetState(GadgetAudioTrack1, i);
}

// The analysis lists no track of the user's own script (ffmpeg reads a
// script only through the frameserver's renderer), so "All Audio Tracks" of
// such a source, with no external file chosen, takes the script's own sound:
// each of its audio streams is copied out like a container's track.
void CopyScriptSound() {
  if (ThisJob().source.sourceType != SourceAviSynthScript || ListedAudioTrackCount() > 0 ||
      !JobChoices().externalAudio1.empty())
    return;
  const std::vector<std::string> items = SourceSoundItems();
  if (items.empty()) {
    LogLine("The script gives no sound");
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    LogLine("Extracting the sound of the script with ffmpeg: " + items[i]);
    CopyTrackOut(items[i], StreamCopyMapText(StreamOfTrackItem(items[i], static_cast<int>(i) + 1)),
                 "audio_ff" + std::to_string(i + 1));
  }
  scriptSoundStreams = static_cast<int>(items.size());
}

// DelayCut writes the corrected file, which then takes the old name. Without
// the tool, or without its output, the file is used as it is.
void RunDelayCutOnFile(const std::string& name) {
  const std::string fixedName = name + "_fixed_." + ExtensionOfPath(name);
  if (!RunDelayCutOn(name, ThisJob().workDir + name, ThisJob().workDir + fixedName)) return;
  DeleteFile(ThisJob().workDir + name);
  RenameFile(ThisJob().workDir + fixedName, ThisJob().workDir + name);
}

bool WriteBatch(const std::string& line, bool withLine) {
  std::FILE* batch = CreateFileAnew(ThisJob().workDir + kScriptBatch);
  if (!batch) {
    LogLine("Cannot write " + ThisJob().workDir + kScriptBatch);
    return false;
  }
  const bool ok = !withLine || WriteTextLine(batch, line);
  return std::fclose(batch) == 0 && ok;
}

// Converts one loose file into its numbered result; the result's name when
// it was made, "" otherwise.
std::string ConvertLooseFile(const std::string& name) {
  if (!IsSafePathText(name)) {
    LogAndFailRunningJob("Audio file " + name + " not converted: its name cannot stand in a script");
    return "";
  }
  CloseAudioScript();
  ThisJob().audioScriptFile = CreateFileAnew(ThisJob().workDir + kScriptName);
  if (!ThisJob().audioScriptFile) {
    LogAndFailRunningJob("Audio file " + name + " not converted: cannot create " + ThisJob().workDir + kScriptName);
    return "";
  }
  WriteScriptLine("LoadPlugin(\"" + filterDir + "NicAudio.dll\")");
  WriteScriptLine("LoadPlugin(\"" + filterDir + "SoundOut.dll\")");
  WriteScriptLine("LoadPlugin(\"" + beSweetDir + "BassAudio.dll\")");
  if (JobChoices().directShowAudioOnly) {
    WriteScriptLine("DirectShowSource(\"" + ThisJob().source.sourcePath + "\",video=false)");
    WriteScriptLine("EnsureVBRMP3Sync()");
  } else {
    WriteScriptLine(LooseFileSourceLine(ExtensionOfPath(name), ThisJob().workDir + name));
  }
  const int delayHandling = JobChoices().delayHandling;
  if (name.find("ms.") != std::string::npos && delayHandling == 1) {
    ThisJob().audioDelayMs1 = DelayFromFileName(name);
    LogLine("Applying DelayAudio of " + std::to_string(ThisJob().audioDelayMs1) + " to audio file: " + name);
    if (ThisJob().audioDelayMs1 != 0)
      WriteScriptLine("DelayAudio(" + DecimalText(ThisJob().audioDelayMs1 / 1000.0, 4) + ")");
  }
  // The source line already names the file that DelayCut corrects in place.
  if (delayHandling == 0) RunDelayCutOnFile(name);

  ++ThisJob().audioFileCounter;
  const int number = ThisJob().audioFileCounter;
  WriteAddVideoFunction();
  if (JobChoices().audioTracks[0].normalizeAudio == "1") WriteScriptLine("Normalize()");
  WriteScriptLine("ConvertAudioTo16bit()");
  const std::string codec = JobChoices().audioTracks[0].codec;
  ThisJob().scriptedAudioCodec = codec;
  WriteDownmixFunction(JobChoices().audioTracks[0].channelMode);

  EncodeNumberedAudioFile(name, number);
  const std::string result = NumberedResultName(codec, name, number);
  const bool made = !result.empty() && FileSize(ThisJob().workDir + result) > 0;
  if (!result.empty() && !made)
    LogAndFailRunningJob("Audio file " + name + " failed: no " + result + " in the work folder");
  DeleteFile(ThisJob().workDir + name);
  return made ? result : "";
}

}  // namespace

void EncodeNumberedAudioFile(const std::string& audioFileName, int fileNumber) {
  ThisJob().audioBitrateValue = JobChoices().audioTracks[0].bitrate;
  const std::string& value = ThisJob().audioBitrateValue;
  gui::SetText(StatusBarMain, "Encoding Audio files... please wait");
  WriteTrimLines();
  const std::string codec = JobChoices().audioTracks[0].codec;
  const std::string number = std::to_string(fileNumber);

  if (codec == "Copy Original" || codec == "WMV") {
    CloseAudioScript();
    const std::string renamed = NumberedResultName(codec, audioFileName, fileNumber);
    RenameFile(ThisJob().workDir + audioFileName, ThisJob().workDir + renamed);
    ThisJob().renamedAudioFile = renamed;
    std::string log = "Renamed file " + audioFileName + " to " + renamed;
    if (codec == "Copy Original") log += " " + std::to_string(FileSize(ThisJob().workDir + renamed)) + " file size";
    LogLine(log);
    return;
  }
  if (codec == "Custom BAT") {
    CloseAudioScript();
    LogAndFailRunningJob("Custom BAT has no encode for audio file " + audioFileName + ": not converted");
    return;
  }

  bool batchWritten = false;
  if (codec == "Coding Tech. AAC") {
    WriteScriptLine("ConvertAudioTo16bit()");
    WriteScriptLine("Soundout(output=\"wav\",type=1,autoclose=true,filename=\"" + ThisJob().workDir + "audio" + number +
                    ".wav\",showoutput=false)");
    CloseAudioScript();
    // ffmpeg reads the file itself; the script's wave output is not played.
    const std::string encode = NumberedCctEncodeLine(beSweetDir, toolsDir, ThisJob().workDir, audioFileName, fileNumber,
                                                     value, JobChoices().audioTracks[0].channelMode);
    batchWritten = WriteBatch(encode, !encode.empty());
  } else {
    const std::string line =
        NumberedEncoderLine(codec, value, JobChoices().audioTracks[0].mp3Mode, fileNumber, toolsDir);
    if (line.empty()) {
      CloseAudioScript();
      LogAndFailRunningJob("Audio file " + audioFileName + " not converted: no encoder for the codec " + codec);
      return;
    }
    LogLine(NumberedEncoderLogLine(codec, ThisJob().workDir, audioFileName, value));
    WriteScriptLine(line);
    CloseAudioScript();
    batchWritten = WriteBatch(ScriptPlayerBatchLine(matroskaDir, ThisJob().workDir, kScriptName), true);
  }
  if (batchWritten) {
    const int code = RunAndWait(ThisJob().workDir + kScriptBatch, "", ThisJob().workDir, programWait);
    if (code > 0)
      LogAndFailRunningJob("Audio file " + audioFileName + ": the encode " + ThisJob().workDir + kScriptBatch +
                           " ended with exit code " + std::to_string(code));
  }

  if (codec == "Coding Tech. AAC") {
    const std::string mp4Box = matroskaDir + "MP4Box.exe";
    // -new: the wrapper starts the result file itself.
    const int wrap = StartProgram(mp4Box,
                                  " -new \"" + ThisJob().workDir + "audio" + number + ".mp4\" -add \"" +
                                      ThisJob().workDir + "audio" + number + ".aac\"",
                                  "", 0);
    if (wrap == 0) {
      LogLine("Cannot start " + mp4Box);
    } else {
      SetProcessIdlePriority("MP4Box.exe");
      WaitProgram(wrap);
      CloseProgram(wrap);
    }
    DeleteFile(ThisJob().workDir + "audio" + number + ".aac");
  }
}

int ScriptSoundStreams() { return scriptSoundStreams; }

void ClearScriptSound() { scriptSoundStreams = 0; }

void ConvertExtractedAudioFiles() {
  ThisJob().audioFileCounter = 0;
  ApplyNeroFallback(AudioTrack(1));
  if (!JobChoices().directShowAudioOnly) CopyChosenTracks();
  scriptSoundStreams = 0;
  if (JobChoices().audioTracks[0].track == AllAudioTracksItem) {
    CopyAllTracks();
    CopyScriptSound();
  }

  // Only the files there now: the numbered results written meanwhile are not converted again.
  std::vector<std::string> looseFiles;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, "*.*"))
    if (!entry.isDirectory && IsLooseAudioExtension(ExtensionOfPath(entry.name))) looseFiles.push_back(entry.name);
  looseFiles =
      LooseFilesInChosenOrder(looseFiles, JobChoices().audioTracks[0].track, JobChoices().audioTracks[1].track);
  // A demuxer that took every stream (ProjectX with no track chosen) leaves
  // files of tracks the movie does not hold: they are not converted, and
  // take no room of the target size.
  if (!looseFiles.empty() && JobChoices().audioTracks[0].track == TrackNoneItem &&
      JobChoices().audioTracks[1].track == TrackNoneItem) {
    LogLine("No audio track chosen: the audio files in the work folder are not converted");
    looseFiles.clear();
  }
  if (looseFiles.empty()) {
    if (AudioTrackChosen())
      LogAndFailRunningJob("No audio file in the work folder to convert");
    else
      LogLine("No audio file in the work folder to convert");
  }
  // The first two results are the job's audio tracks 1 and 2 for the muxer
  // and the audio sizes; a track without a result names no file. A lone
  // second track (the first "NONE") is the movie's second track: the mux
  // takes it there, and takes no first one.
  std::vector<std::string> results;
  for (const std::string& name : looseFiles) {
    const std::string result = ConvertLooseFile(name);
    if (!result.empty()) results.push_back(result);
  }
  if (JobChoices().audioTracks[0].track == TrackNoneItem) results.insert(results.begin(), "");
  ThisJob().audioOutput1 = results.size() > 0 ? results[0] : "";
  ThisJob().audioOutput2 = results.size() > 1 ? results[1] : "";

  ThisJob().audioFileCounter = 0;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, "audio*"))
    ThisJob().audio1SizeBytes += static_cast<float>(entry.size);
}

}  // namespace tolvana
