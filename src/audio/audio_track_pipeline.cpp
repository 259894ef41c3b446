#include "audio/audio_track_pipeline.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_script_lines.h"
#include "audio/audio_track_table.h"
#include "audio/downmix_functions.h"
#include "audio/processing_chain.h"
#include "audio/track_encoders.h"
#include "audio/track_source_selection.h"
#include "audio/track_stage_calls.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

bool AnySoundOutFileOutput() {
  const JobSettings& s = JobChoices();
  for (const std::string* option :
       {&s.soundOutFlac, &s.soundOutMp2, &s.soundOutOgg, &s.soundOutWavExt, &s.soundOutWave64})
    if (*option == "s") return true;
  return false;
}

void WritePluginLines(int track) {
  WriteScriptLine("LoadPlugin(\"" + filterDir + "NicAudio.dll\")");
  WriteScriptLine("LoadPlugin(\"" + filterDir + "SoundOut.dll\")");
  WriteScriptLine("LoadPlugin(\"" + beSweetDir + "BassAudio.dll\")");
  if (track == 1 && FileExists(filterDir + "FFMS2.dll")) WriteScriptLine("LoadPlugin(\"" + filterDir + "FFMS2.dll\")");
}

// The result line, then the clean-up of the inputs the result replaces. A
// result that is missing or empty fails the job (the movie would lack a
// chosen stream), and its input stays for a second try.
void FinishTrack(const AudioTrackNames& names, const std::string& inputPath) {
  const std::string result = ThisJob().workDir + ThisJob().*names.output;
  const std::int64_t size = FileSize(result);
  const std::string failed = "Audio track " + std::to_string(names.track) + " failed: ";
  if ((ThisJob().*names.output).empty())
    LogAndFailRunningJob(failed + "no result was named");
  else if (size < 0)
    LogAndFailRunningJob(failed + "its result " + result + " is not in the work folder");
  else if (size == 0)
    LogAndFailRunningJob(failed + "its result " + result + " is empty");
  else
    LogLine(names.resultLogText + ThisJob().*names.output + " " + WholeNumberText(static_cast<float>(size)) + " bytes");
  // A result that took the input's own name is no input to delete.
  const bool resultIsInput = !inputPath.empty() && size > 0 && ResolvePath(inputPath) == ResolvePath(result);
  // With both tracks on the same stream the other track still needs the input.
  if (JobChoices().audioTracks[0].track != JobChoices().audioTracks[1].track && size > resultSizeLimit &&
      !inputPath.empty() && !resultIsInput)
    DeleteFile(inputPath);
  if (!inputPath.empty() && FileSize(inputPath + ".d2a") > 0) DeleteFile(inputPath + ".d2a");
  DeleteFile(ThisJob().workDir + names.decodedFlac);
}

}  // namespace

void ConvertAudioTrack(int track) {
  const AudioTrackNames& names = AudioTrack(track);
  const bool track1 = track == 1;
  std::string inputPath;

  if (track1) {
    gui::SetText(StatusBarMain, "Wait for Audio Encoding...");
    if (JobChoices().audioTracks[0].track == "NONE") return;
  }
  // A direct ffmpeg format takes the whole job.
  if (JobChoices().ffmpegEncoding != "NONE") return;
  (ThisJob().*names.decodedFrom).clear();

  CloseAudioScript();
  ThisJob().audioScriptFile = CreateFileAnew(ThisJob().workDir + names.scriptName);
  if (!ThisJob().audioScriptFile) {
    LogAndFailRunningJob("Audio track " + std::to_string(track) + " failed: cannot create " + ThisJob().workDir +
                         names.scriptName);
    return;
  }
  WritePluginLines(track);

  ApplyNeroFallback(names);
  if (!track1 && JobChoices().audioTracks[0].track == JobChoices().audioTracks[1].track) {
    // Track 1's FLAC went with track 1: track 2 decodes the shared input anew.
    ThisJob().audioInput2 = ThisJob().audioDecodedFrom1.empty() ? ThisJob().audioInput1 : ThisJob().audioDecodedFrom1;
    // Track 1 renamed the shared file.
    if (JobChoices().audioTracks[0].codec == "Copy Original") ThisJob().audioInput2 = ThisJob().audioOutput1;
  }
  if (JobChoices().delayHandling == 0 && TrackNeedsDelayCut(names)) RunDelayCut(names);
  if (JobChoices().audioTracks[names.track - 1].codec != "Copy Original" && TrackNeedsEac3to(names) &&
      ProbeAndDecodeWithEac3to(names)) {
    CloseAudioScript();
    return;
  }
  if (IsProbedContainerExtension(ThisJob().source.sourceExtension) &&
      JobChoices().audioTracks[names.track - 1].codec == "Copy Original") {
    CopyOriginalTrack(names);
    CloseAudioScript();
    return;
  }

  WriteAudioSourceSection(names, inputPath);
  const std::string codec = JobChoices().audioTracks[names.track - 1].codec;
  ThisJob().scriptedAudioCodec = codec;
  WriteDownmixFunction(JobChoices().audioTracks[names.track - 1].channelMode);
  WriteProcessingChain(names);

  if (track1 && AnySoundOutFileOutput()) {
    WriteSoundOutFileOutput();
    return;
  }
  WriteEncoderSection(names);
  CloseAudioScript();
  if (codec != "Copy Original" && codec != "Coding Tech. AAC" && !(track1 && codec == "WMV"))
    PlayAudioScriptAndRename(names);
  if (JobChoices().audioTracks[names.track - 1].neroTwoPass == "s") RunNeroTwoPass(names);
  if (codec == "Coding Tech. AAC") RunCctAacBatch(names);
  if (track1 && ThisJob().source.sourceType == SourceAudioOnly && codec == "WMV") EncodeWmaOfAudioOnlySource();

  FinishTrack(names, inputPath);
}

void ConvertFirstAudioTrack() { ConvertAudioTrack(1); }
void ConvertSecondAudioTrack() { ConvertAudioTrack(2); }

}  // namespace tolvana
