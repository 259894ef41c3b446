// The container branches of the final mux.
#include "job/mux/mux_final_output.h"

#include <cstdio>
#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/mux/mux_command_lines.h"
#include "job/mux/mux_steps.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// A name without a dot comes back whole, as substr then runs to the end. Only the last dot counts:
// "film.cut.mkv" gives "film.cut".
std::string Stem(const std::string& name) { return name.substr(0, name.rfind('.')); }
// Keeps the dot, so that Stem and DotExtension together give the name back and a part number fits
// between them.
std::string DotExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot);
}

// MKV through mkvmerge: workFile is muxed in the work folder and moved to
// finalName; a split output goes straight into the output folder.
void MuxWithMkvmerge(const std::string& workFile, const std::string& finalName, const std::string& duration,
                     const std::string& videoFile, const MuxPieces& pieces) {
  const std::string program = matroskaDir + "mkvmerge.exe";
  const std::string video = ThisJob().workDir + videoFile;
  // Logged before PrepareOnly is asked, so a job that is only prepared still gets its command,
  // though nothing runs.
  LogAndWrite("\"" + program + "\" " + MkvMergeParameters(ThisJob().workDir + workFile, duration, video, pieces), true);
  if (PrepareOnly()) return;
  if (ThisJob().size.sliceCount <= 1) {
    RunAndWait(program, MkvMergeParameters(ThisJob().workDir + workFile, duration, video, pieces), "");
    LogMuxedSize(ThisJob().workDir + workFile);
    // The move hangs on the check, so a mux that left no movie moves nothing.
    if (MuxedMovieThere(ThisJob().workDir + workFile)) MoveMovie(ThisJob().workDir + workFile, finalName);
  } else {
    // mkvmerge numbers the parts "<name>-001.mkv", ...; a taken name gets the dated one.
    const std::string target = FreeOutputName(finalName, Stem(finalName) + "-001" + DotExtension(finalName));
    // The name tested above is that of the first part, "film-001.mkv" for "film.mkv", because a
    // split does not write the plain name. The parts are already in the output folder, so no move
    // follows.
    RunAndWait(program, MkvMergeParameters(JobChoices().outputDir + target, duration, video, pieces), "");
  }
}

// MP4 through MP4Box, in the work folder as workFile, moved as name.mp4.
void MuxWithMp4Box(const std::string& workFile, const std::string& videoFile, const MuxPieces& pieces) {
  const std::string program = matroskaDir + "MP4Box.exe";
  const std::string name = JobChoices().outputName;
  const std::string video = ThisJob().workDir + videoFile;
  LogAndWrite("\"" + program + "\"" + Mp4BoxParameters(video, ThisJob().workDir + workFile, pieces), true);
  if (PrepareOnly()) return;
  if (ThisJob().size.sliceCount <= 1) {
    RunAndWait(program, " " + Mp4BoxParameters(video, ThisJob().workDir + workFile, pieces), ThisJob().workDir);
    LogMuxedSize(ThisJob().workDir + workFile);
    // This holds for the X264 and DivXH264 call, which passes "<name>_full.mp4". The XviD, VFW and
    // DivX call passes "<name>.mp4" and leaves outputFileName as it is.
    if (workFile == name + "_full.mp4") ThisJob().outputFileName += "_full.mp4";
    // The movie loses the "_full" of its work file here and arrives as "<name>.mp4".
    if (MuxedMovieThere(ThisJob().workDir + workFile)) MoveMovie(ThisJob().workDir + workFile, name + ".mp4");
  } else {
    // MP4Box numbers the parts "<name>_001.mp4", ...
    const std::string target = FreeOutputName(workFile, Stem(workFile) + "_001.mp4");
    // Only the working directory is the work folder; the parts are written to the output folder.
    // For "film_full.mp4" the name tested for being free is "film_full_001.mp4".
    RunAndWait(program, " " + Mp4BoxParameters(video, JobChoices().outputDir + target, pieces), ThisJob().workDir);
  }
}

// The tsMuxeR rate: a frame-rate change gives its own rate.
std::string M2tsDurationSwitch() {
  const std::string change = JobChoices().changeFpsValue;
  const std::size_t comma = change.find(',');
  // Without a change, or with one that has no comma, the source's rate is used.
  if (change != "NONE" && !change.empty() && comma != std::string::npos) {
    const double numerator = std::atof(change.substr(0, comma).c_str());
    const double denominator = std::atof(change.substr(comma + 1).c_str());
    // atof gives 0 for a text that is no number, so this check also guards the division and falls
    // back to the source's rate. Three decimals suit the prefix match in M2tsFpsParameter:
    // "24000,1001" becomes "23.976", "25,1" becomes "25.000".
    if (numerator > 0 && denominator > 0) return M2tsFpsParameter(DecimalText(numerator / denominator, 3));
  }
  return M2tsFpsParameter(ThisJob().source.fpsText);
}

// Writes m2ts.meta with the header lines first and one line per usable audio track after them,
// then lets tsMuxeR read it. AAC tracks are extracted from their MP4 files on the way, before
// PrepareOnly is asked, so a job that is only prepared gets them too.
void MuxWithTsMuxer() {
  const std::string name = JobChoices().outputName;
  std::FILE* meta = CreateFileAnew(ThisJob().workDir + "m2ts.meta");
  for (const std::string& line : M2tsHeaderLines(ThisJob().workDir, M2tsDurationSwitch()))
    if (meta) WriteTextLine(meta, line);
  const std::string* outputs[] = {&ThisJob().audioOutput1, &ThisJob().audioOutput2};
  for (int track = 1; track <= 2; ++track) {
    // Tracks count from 1, as in the names of the extracted files, while both arrays count from 0.
    const std::string& file = *outputs[track - 1];
    const std::string line =
        M2tsAudioLine(ThisJob().workDir, file, JobChoices().audioTracks[track - 1].audioLanguage, track);
    // Covers a job without this track as well as a type that tsMuxeR is not given, so neither
    // reaches the extraction.
    if (line.empty()) continue;
    // The rename fixes the name that MP4Box derives its output from: "audio_enc_1.mp4" gives
    // "audio_enc_1_track1.aac", which M2tsAudioLine has already put into `line`. Without it the
    // line would name a file that is not there.
    if (DotExtension(file) == ".mp4") {
      const std::string renamed = "audio_enc_" + std::to_string(track) + ".mp4";
      RenameFile(ThisJob().workDir + file, ThisJob().workDir + renamed);
      RunAndWaitAtIdlePriority(matroskaDir + "mp4box.exe", " -raw 1 \"" + ThisJob().workDir + renamed + "\"",
                               ThisJob().workDir, ShowMinimise);
    }
    if (meta) WriteTextLine(meta, line);
  }
  // Has to happen before tsMuxeR starts, since buffered lines may reach the file only on closing.
  if (meta) std::fclose(meta);
  LogLine("Muxing with tsMuxeR");
  // tsMuxeR writes straight into the output folder: a taken name gets the dated one.
  const std::string target = JobChoices().outputDir + FreeOutputName(name + ".m2ts");
  const std::string parameters = " \"" + ThisJob().workDir + "m2ts.meta\" \"" + target + "\"";
  LogAndWrite("\"" + matroskaDir + "tsMuxeR.exe\"" + parameters, false);
  if (PrepareOnly()) return;
  RunAndWaitAtIdlePriority(matroskaDir + "tsMuxeR.exe", parameters, ThisJob().workDir, ShowMinimise);
  // A split output is not checked here, as only a single file is expected under the name of
  // `target`.
  if (ThisJob().size.sliceCount <= 1) MuxedMovieThere(target);
}

// HCenc's MPEG-2 stream goes where a muxer takes it: into MKV, M2TS, and
// AVI through AVI-Mux GUI or DivXMux, which read a video stream file. The
// reason it cannot go into the container, "" when it can.
std::string Mpeg2StreamRefusal(const std::string& container) {
  if (container == "MKV" || container == "M2TS") return "";
  const std::string stream = "HCenc's MPEG-2 stream " + ThisJob().workDir + ThisJob().videoStreamFile;
  if (container != "AVI")
    return "no muxer of the " + container + " container takes " + stream + " (MKV, M2TS and AVI do)";
  const std::string tool = JobChoices().muxTool;
  // These two are handed videoStreamFile, while the FFmpeg and VirtualDubMod branches open
  // movie.avi from the work folder.
  if (tool == "AviMux_Gui" || tool == "DivXMuxer") return "";
  return "the AVI muxer " + tool + " does not take " + stream + " (AviMux_Gui and DivXMuxer do)";
}

}  // namespace

// Picks the branch from the encoder and the container. The encoder groups exclude each other, and
// a pair that no test matches does nothing.
void MuxFinalOutput() {
  // Cleared first, so that a path from an earlier mux cannot pass for the result of this one.
  ThisJob().muxedMoviePath.clear();
  const MuxPieces pieces = GatherMuxPieces();
  const std::string encoder = JobChoices().encoder;
  const std::string name = JobChoices().outputName;
  const std::string refusal = encoder == "HCenc" ? Mpeg2StreamRefusal(JobChoices().container) : "";
  // Fails the job before a muxer is started; for encoders other than HCenc the reason is always
  // empty.
  if (!refusal.empty()) {
    LogAndFailRunningJob(refusal);
    return;
  }
  // These encoders leave a raw stream, so the MKV branch has to state the frame rate itself.
  if (encoder == "X264" || encoder == "DivXH264" || encoder == "HCenc") {
    if (JobChoices().container == "M2TS") MuxWithTsMuxer();
    if (JobChoices().container == "MKV") {
      const std::string keepAspect = JobChoices().keepBitstreamAr ? "--engage keep_bitstream_ar_info " : "";
      // keepAspect ends with a blank because the switches after it are joined on directly.
      const std::string duration = MkvDurationSwitch(ThisJob().source.fpsText, keepAspect, JobChoices().changeFpsValue);
      MuxWithMkvmerge(ThisJob().outputFileName, ThisJob().outputFileName, duration, ThisJob().videoStreamFile, pieces);
    }
    if (JobChoices().container == "MP4") MuxWithMp4Box(name + "_full.mp4", ThisJob().videoStreamFile, pieces);
  }
  // These encoders hand over encodedVideoFile instead of a raw stream, and MKV gets no duration
  // switch. With an outputFileName of "film.mkv" the work file is "film.mkv_pre.mkv", moved as
  // "film.mkv".
  if (encoder == "XviD" || encoder == "VFW 1Pass" || encoder == "VFW 2Pass" || encoder == "DivX") {
    if (JobChoices().container == "MKV")
      MuxWithMkvmerge(ThisJob().outputFileName + "_pre.mkv", ThisJob().outputFileName, "", ThisJob().encodedVideoFile,
                      pieces);
    if (JobChoices().container == "MP4") MuxWithMp4Box(name + ".mp4", ThisJob().encodedVideoFile, pieces);
  }
  // Stands outside the encoder groups, so it also serves HCenc once the refusal above has let the
  // chosen AVI muxer through.
  if (JobChoices().container == "AVI") MuxAviOutput();
  // Depends on the encoder alone, whatever container is chosen.
  if (encoder == "WMV") MoveWmvOutput();
}

}  // namespace tolvana
