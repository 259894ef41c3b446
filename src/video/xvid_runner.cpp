/*
 * Encodes the final XviD movie of a job. The profile's encoding mode picks the plan; a pass has
 * its options put into the job record, written as one line of a batch file, and read back from
 * that file when it runs. The record is shared by all steps, and building a pass replaces the mode
 * code and options of the one before, so a pass must be written before the next is built. The
 * container has to be chosen before a pass is built, because the output switch and file name come
 * from the record.
 */
#include "video/xvid_runner.h"

#include <algorithm>
#include <cstdio>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/intake_track_items.h"
#include "job/services/date_values.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/system/system.h"
#include "video/encoder_run.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/size_window_check.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/x264_runner.h"
#include "video/xvid_command_line.h"

namespace tolvana {

namespace {

void ShowStatus(const std::string& text) { gui::SetText(StatusBarMain, text); }

// No blank is added between the two parts, because xvidOptions begins with one.
std::string ProgramAndOptions() { return QuotedText(XvidProgramPath()) + ThisJob().xvidOptions; }

// Builds, writes and logs a pass of movie.avs.
void PreparePass(const std::string& code, const std::string& batchFile, const std::string& label) {
  BuildXvidPass(code, "movie.avs");
  LogLine(label + ProgramAndOptions());
  WriteXvidBatchLine(batchFile, false);
}

// A negative result of FileSize counts as an empty movie, so the window check gets no size below
// zero.
std::int64_t SizeOrZero(const std::string& path) { return std::max<std::int64_t>(FileSize(path), 0); }

// The constant-quantizer result against the accepted window; a total outside
// it is encoded again at the bitrate, the quantizer's movie set aside first.
void CheckQuantizerSize() {
  // The total is compared even when autoAdjustCrf is off; the result then changes nothing here.
  const bool within = TotalWithinSizeWindow(SizeOrZero(ThisJob().workDir + ThisJob().encodedVideoFile));
  if (!JobChoices().autoAdjustCrf || within) return;
  // Kept beside the new movie in every container, not only in AVI.
  const std::size_t dot = ThisJob().encodedVideoFile.rfind('.');
  // "movie.m4v" gives ".m4v", so the movie is set aside as "movie_cq.m4v"; a name without a dot
  // gives an empty extension.
  const std::string extension = dot == std::string::npos ? std::string() : ThisJob().encodedVideoFile.substr(dot);
  if (FileExists(ThisJob().workDir + ThisJob().encodedVideoFile)) {
    // A movie_cq left by an earlier run is removed first, so that the rename finds its target name
    // free.
    DeleteFile(ThisJob().workDir + "movie_cq" + extension);
    RenameFile(ThisJob().workDir + ThisJob().encodedVideoFile, ThisJob().workDir + "movie_cq" + extension);
  }
  LogLine("Switching to ABR mode");
  ShowStatus("Switching to ABR mode");
  if (FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::Xvid, ModeXvidBitratePass)) return;
  // FindXvidQuantBySample may have left its sample's count here; it is reset before the options of
  // the bitrate pass are built.
  ThisJob().xvidIFrameCount = 0;
  // encodedVideoFile is unchanged, so this pass writes under the name the quantizer's movie had
  // until it was set aside.
  BuildXvidPass(ModeXvidBitratePass, "movie.avs");
  WriteXvidBatchLine("xvidcmdq_ABR.bat", true);
  LogLine("ABR encoding XviD:       " + ProgramAndOptions());
  RunXvidFromBatch("xvidcmdq_ABR.bat");
}

// A constant quality of the dialog's unlimited size wins over "Specify Quality".
std::string QuantizerCode() {
  if (!JobChoices().cqQuantizer.empty() && JobChoices().cqGoUnlimited == "1") return ModeUnlimitedQuality;
  return JobChoices().specifyQuality ? ModeSpinQuantizer : ModeXvidTestQuantizer;
}

// Both batch files are written before either runs, so that prepareOnly leaves the full set behind.
// With specifyQuality the second file is written too, but it is neither logged nor run.
void RunTwoPasses() {
  const bool quality = JobChoices().specifyQuality;
  const std::string firstCode = quality ? ModeSpinQuantizer : ModeFastFirstPass;
  if (FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::Xvid, firstCode)) return;
  PreparePass(firstCode, "xvidfirstpass.bat", "FIRST pass XviD:         ");
  // Replaces the first pass's options in the record, which is possible only because PreparePass
  // has already written them to their own file.
  BuildXvidPass(ModeSecondPass, "movie.avs");
  if (!quality) LogLine("SECOND pass XviD:        " + ProgramAndOptions());
  WriteXvidBatchLine("xvidsecondpass.bat", false);
  PauseBeforeEncoding();
  if (JobChoices().prepareOnly) return;
  // The statistics of an earlier job's first pass must not reach this second pass.
  DeleteFile(ThisJob().workDir + "xvid2pass.stats");
  RunXvidFromBatch("xvidfirstpass.bat");
  // The constant-quantizer pass of "Specify Quality" wrote the movie.
  if (quality) return;
  LogLine("Starting Second Pass");
  ShowStatus("Starting Second Pass");
  RunXvidFromBatch("xvidsecondpass.bat");
}

}  // namespace

std::string XvidProgramPath() { return toolsDir + "encoder/xvid_encraw.exe"; }

// The stem keeps the final movie ("movie") apart from the AutoResize sample ("resmovie"). Each
// switch ends with a blank because BuildXvidPass joins the quoted output path directly to it. A
// container not named here leaves both fields as they were.
void ChooseXvidContainer(const std::string& stem) {
  const std::string container = JobChoices().container;
  if (container == "MP4" || container == "M2TS") {
    ThisJob().xvidContainerSwitch = "-o ";
    ThisJob().encodedVideoFile = stem + ".m4v";
  } else if (container == "MKV") {
    ThisJob().xvidContainerSwitch = "-mkv ";
    ThisJob().encodedVideoFile = stem + ".mkv";
  } else if (container == "AVI") {
    ThisJob().xvidContainerSwitch = "-avi ";
    ThisJob().encodedVideoFile = stem + ".avi";
  }
}

// The mode code is stored first, since BuildXvidCommandLine takes no arguments and works from the
// record. It sets the options anew, so the input and output appended here do not pile up from pass
// to pass.
void BuildXvidPass(const std::string& code, const std::string& script) {
  ThisJob().encodingModeCode = code;
  BuildXvidCommandLine();
  ThisJob().xvidOptions += " -i " + QuotedText(ThisJob().workDir + script) + " -type 2 " +
                           ThisJob().xvidContainerSwitch + QuotedText(ThisJob().workDir + ThisJob().encodedVideoFile);
}

void WriteXvidBatchLine(const std::string& batchFile, bool lineEnd) {
  std::FILE* file = CreateFileAnew(ThisJob().workDir + batchFile);
  if (!file) {
    LogLine("Cannot write " + ThisJob().workDir + batchFile);
    return;
  }
  // The blank at the start of xvidOptions already parts it from the path; with lineEnd two blanks
  // stand there, and RunXvidFromBatch trims them.
  const std::string line = QuotedText(XvidProgramPath()) + (lineEnd ? " " : "") + ThisJob().xvidOptions;
  if (lineEnd)
    WriteTextLine(file, line);
  else
    std::fputs(line.c_str(), file);
  std::fclose(file);
}

void RunXvidFromBatch(const std::string& batchFile, bool timed) {
  SleepMilliseconds(5);
  const std::vector<std::string> lines = ReadTextLines(ThisJob().workDir + batchFile);
  const std::string line = lines.empty() ? std::string() : lines.front();
  // Everything after the quoted program path: a long line is not cut.
  const std::size_t start = QuotedText(XvidProgramPath()).size();
  // The length test keeps substr from throwing when the line is shorter than the quoted path; the
  // arguments are then empty.
  const std::string arguments = start < line.size() ? TrimBlanksOf(line.substr(start)) : std::string();
  if (timed) ThisJob().passStartTime = DateValueNow();
  RunEncoderLoggingOutput(XvidProgramPath(), arguments, 0, "xvid_encraw: frame");
}

// The mode is copied out of profileTagValue at once, as that field holds the result of a tag read.
// A mode that matches none of the three plans starts no encode.
void RunXvidPasses() {
  ChooseXvidContainer("movie");
  ReadXvidProfileTag("EncodingMode");
  const std::string mode = ThisJob().profileTagValue;
  if (mode == ProfileModeOnePass) {
    const std::string code = JobChoices().specifyQuality ? ModeSpinQuantizer : ModeOnePass;
    if (FailWhenThePassLeavesNoBitrate(ModeCodeBuilder::Xvid, code)) return;
    PreparePass(code, "xvidsingle.bat", "Single Pass Encoding XviD: ");
    PauseBeforeEncoding();
    if (!JobChoices().prepareOnly) RunXvidFromBatch("xvidsingle.bat");
  } else if (mode == ProfileModeConstantQuantizer) {
    // Unlike the other two plans, this one has no bitrate check in front; the check comes in
    // CheckQuantizerSize, when a bitrate pass is really needed.
    PreparePass(QuantizerCode(), "xvidsingle.bat", "CQ encoding XviD:        ");
    PauseBeforeEncoding();
    if (JobChoices().prepareOnly) return;
    RunXvidFromBatch("xvidsingle.bat");
    CheckQuantizerSize();
  } else if (mode == ProfileModeTwoPass) {
    RunTwoPasses();
  }
}

}  // namespace tolvana
