// The AVI container: the muxer chosen in "Mux with" joins the encoded AVI
// video and the audio files of the work folder into one AVI (or DivX) file.
// A WMV encode is the movie itself: it is moved into the output folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/mux/mux_avi_scripts.h"
#include "job/mux/mux_final_output.h"
#include "job/mux/mux_steps.h"
#include "job/services/date_values.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/profile_tags.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

bool HoldsATrack(const std::string& path) { return FileSize(path) > 1; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The job's converted tracks (in the work folder, track 1 first) of the
// kinds a muxer takes, where each holds a track.
std::vector<std::string> ConvertedTracks(const std::vector<std::string>& kinds) {
  std::vector<std::string> files;
  for (const std::string* output : {&ThisJob().audioOutput1, &ThisJob().audioOutput2}) {
    if (output->empty() || !HoldsATrack(ThisJob().workDir + *output)) continue;
    for (const std::string& kind : kinds)
      if (EqualsIgnoringCase(ExtensionOfPath(*output), kind)) files.push_back(*output);
  }
  return files;
}

// AVI-Mux GUI keeps the split setting in its own settings file: each run
// rewrites it through a copy. The original goes only once the copy is whole.
void EditAviMuxConfig() {
  const std::string config = matroskaDir + "AviMux_Gui/config.ini.amg";
  const std::string copy = config + "2";
  std::vector<std::string> lines;
  for (const std::string& line : ReadTextLines(config))
    lines.push_back(AviMuxConfigLine(line, ThisJob().size.sliceCount, ThisJob().size.mediaSizeMb));
  if (!WriteTextLines(copy, lines)) return;
  DeleteFile(config);
  RenameFile(copy, config);
}

void MuxWithAviMuxGui() {
  EditAviMuxConfig();
  const std::string name = JobChoices().outputName;
  // An AVI encode without sound is the movie already; another video stream is muxed alone.
  if (JobChoices().audioTracks[0].track == "NONE" &&
      EqualsIgnoringCase(ExtensionOfPath(ThisJob().videoStreamFile), "avi")) {
    if (PrepareOnly())
      MoveToOutputFolder(ThisJob().workDir + "movie.avi", name + ".avi");
    else if (MuxedMovieThere(ThisJob().workDir + "movie.avi"))
      MoveMovie(ThisJob().workDir + "movie.avi", name + ".avi");
    return;
  }
  const std::string program = matroskaDir + "AviMux_Gui/AVIMux_GUI.exe";
  WriteMuxingBatch(Quoted(program) + " " + Quoted(ThisJob().workDir + "muxavi"), true);
  std::vector<std::string> loads = {ThisJob().workDir + ThisJob().videoStreamFile};
  for (const std::string& file : ConvertedTracks(kAviMuxAudioKinds)) loads.push_back(ThisJob().workDir + file);
  ReadXvidProfileTag("muxing");
  const int fileSizeMb = std::atoi(ThisJob().size.fileSizeMbText.c_str());
  const std::string fullFile = ThisJob().workDir + name + "_full.avi";
  // The parts of a split go straight into the output folder, numbered from
  // "<name>-01.avi": a taken name gets the dated one.
  const std::string start = ThisJob().size.sliceCount > 1
                                ? JobChoices().outputDir + FreeOutputName(name + ".avi", name + "-01.avi")
                                : fullFile;
  WriteTextLines(ThisJob().workDir + "muxavi",
                 AviMuxScriptLines(loads, AviMuxOpenDmlLine(ThisJob().profileTagValue, fileSizeMb), fileSizeMb,
                                   ThisJob().size.sliceCount, ThisJob().size.mediaSizeMb, start));
  if (PrepareOnly()) return;
  RunAndWait(program, " " + Quoted(ThisJob().workDir + "muxavi"), "");
  if (ThisJob().size.sliceCount > 1) return;
  LogExactMuxedSize(fullFile);
  if (MuxedMovieThere(fullFile)) MoveMovie(fullFile, name + ".avi");
}

void MuxWithDivxMux() {
  LogLine("Using DivXMux for Muxing!");
  const std::string name = JobChoices().outputName;
  const std::string divx = ThisJob().workDir + name + "_full.divx";
  std::string line = Quoted(matroskaDir + "DivXMux.exe") + " -o " + Quoted(divx) + " -v " +
                     Quoted(ThisJob().workDir + ThisJob().videoStreamFile) + " ";
  for (const std::string& file : ConvertedTracks(kDivxMuxAudioKinds))
    line += "-a " + Quoted(ThisJob().workDir + file) + " ";
  if (JobChoices().subtitleTracks[0].track != "NONE") line += "-s " + Quoted(ThisJob().workDir + name + ".idx") + " ";
  if (!JobChoices().externalSubtitlePath.empty()) line += "-s " + JobChoices().externalSubtitleList + " ";
  WriteMuxingBatch(line, true);
  if (PrepareOnly()) {
    MoveToOutputFolder(divx, name + ".divx");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  RunAndWait(ThisJob().workDir + "muxing.bat", "", ThisJob().workDir);
  LogExactMuxedSize(divx);
  if (MuxedMovieThere(divx)) MoveMovie(divx, name + ".divx");
}

// ffmpeg writes straight into the output folder, under the dated name when
// the movie's name is taken, so that nothing there is replaced.
void MuxWithFfmpeg() {
  LogLine("Using FFmpeg.exe for Muxing!");
  std::string audioInputs;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, "audio*.*"))
    if (!entry.isDirectory && entry.name.find("audio") != std::string::npos)
      audioInputs += " -i " + Quoted(ThisJob().workDir + entry.name) + " -acodec copy ";
  const std::string target = JobChoices().outputDir + FreeOutputName(JobChoices().outputName + ".avi");
  std::FILE* batch = CreateFileAnew(ThisJob().workDir + "ffmpegmux.bat");
  if (batch) {
    WriteTextLine(batch, Quoted(beSweetDir + "ffmpeg.exe") + " -i " + Quoted(ThisJob().workDir + "movie.avi") +
                             " -vcodec copy " + audioInputs + " " + Quoted(target));
    std::fclose(batch);
  }
  if (PrepareOnly()) return;
  RunAndWait(ThisJob().workDir + "ffmpegmux.bat", "", ThisJob().workDir);
  MuxedMovieThere(target);
}

// The key of a track's files: "t" and the track's text before its first ":".
std::string TrackKey(const AudioTrackChoice& choice, bool trimmed) {
  std::string key = choice.track;
  key = key.substr(0, key.find(':'));
  if (trimmed) {
    const std::size_t first = key.find_first_not_of(' ');
    key = first == std::string::npos ? "" : key.substr(first, key.find_last_not_of(' ') - first + 1);
  }
  return "t" + key;
}

bool Holds(const std::string& name, const std::string& part) { return name.find(part) != std::string::npos; }

// The audio files VirtualDubMod takes, in order: those of track 1, those of
// track 2, then those of neither.
std::vector<std::string> VirtualDubModAudioFiles() {
  std::vector<std::string> candidates;
  for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, "*.*"))
    if (!entry.isDirectory && (Holds(entry.name, ".ac3") || Holds(entry.name, ".mp3") || Holds(entry.name, ".dts")))
      candidates.push_back(entry.name);
  const std::array<AudioTrackChoice, 2>& tracks = JobChoices().audioTracks;
  const std::string k1 = TrackKey(tracks[0], true), k2 = TrackKey(tracks[1], true);
  const std::string u1 = TrackKey(tracks[0], false), u2 = TrackKey(tracks[1], false);
  std::vector<std::string> taken;
  for (const std::string& file : candidates)
    if (Holds(file, k1)) taken.push_back(file);
  for (const std::string& file : candidates)
    if (Holds(file, k2)) taken.push_back(file);
  for (const std::string& file : candidates)
    if (!Holds(file, u1) && !Holds(file, u2)) taken.push_back(file);
  return taken;
}

void MuxWithVirtualDubMod() {
  LogLine("Using VirtualDubMod for Muxing!");
  std::vector<std::string> lines = {"VirtualDub.Open(\"" + VcfPathText(ThisJob().workDir + "movie.avi") + "\",0,0);",
                                    "VirtualDub.RemoveInputStreams();"};
  const bool fixInMux = JobChoices().delayHandling == 2;
  int stream = -1;
  for (const std::string& file : VirtualDubModAudioFiles()) {
    ++stream;
    const std::vector<std::string> block = VcfStreamBlock(stream, VcfAudioSourceLine(stream, ThisJob().workDir + file),
                                                          fixInMux ? DelayInFileName(file) : 0);
    lines.insert(lines.end(), block.begin(), block.end());
  }
  if (!JobChoices().externalSubtitlePath.empty() && !JobChoices().burnSubtitle) {
    ++stream;
    const std::string source = "VirtualDub.stream[" + std::to_string(stream) + "].SetSource(" +
                               VcfPathText(JobChoices().externalSubtitleList) + ",0x00000301);";
    const std::vector<std::string> block = VcfStreamBlock(stream, source, 0);
    lines.insert(lines.end(), block.begin(), block.end());
  }
  lines.push_back("VirtualDub.video.DeleteComments(1);");
  // The title is a string of the script: its "\" escapes are doubled.
  const std::string title = VcfPathText(QuotableText(JobChoices().movieTitle, "movie title"));
  lines.push_back(VcfCommentLine(title, versionText, ProgramWebPage));
  lines.insert(lines.end(), kVcfVideoLines.begin(), kVcfVideoLines.end());
  const std::string name = JobChoices().outputName + ".avi";
  const std::string target = JobChoices().outputDir +
                             (FileExists(JobChoices().outputDir + name) ? std::to_string(DateValueNow()) + name : name);
  lines.push_back(VcfSaveLine(target, ThisJob().size.sliceCount, ThisJob().size.mediaSizeMb));
  lines.push_back("VirtualDub.Close();");
  WriteTextLines(ThisJob().workDir + "VirtualDubMod.vcf", lines);
  if (PrepareOnly()) return;
  RunAndWait(toolsDir + "Matroska/VirtualDubMod/VirtualDubMod.exe",
             " /s" + Quoted(ThisJob().workDir + "VirtualDubMod.vcf") + " /x", ThisJob().workDir);
  if (ThisJob().size.sliceCount <= 1) MuxedMovieThere(target);
}

}  // namespace

void MoveWmvOutput() {
  const std::string movie = ThisJob().workDir + "movie.wmv";
  LogMuxedSize(movie);
  const std::string name = JobChoices().outputName + ".wmv";
  if (PrepareOnly())
    MoveToOutputFolder(movie, name);
  else if (MuxedMovieThere(movie))
    MoveMovie(movie, name);
}

void MuxAviOutput() {
  const std::string tool = JobChoices().muxTool;
  if (tool == "AviMux_Gui") MuxWithAviMuxGui();
  if (tool == "DivXMuxer") MuxWithDivxMux();
  if (tool == "FFmpeg") MuxWithFfmpeg();
  if (tool == "VirtualDubMod") MuxWithVirtualDubMod();
}

}  // namespace tolvana
