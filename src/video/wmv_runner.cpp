/*
 * Runs the Windows Media encoder on a script of the work folder, for the whole movie or for the
 * AutoResize sample. Both ways write the profile first, because the command line names it, then
 * build the arguments from a file stem, log them, run the encoder and store the size of the result
 * in the job's record.
 */
#include "video/wmv_runner.h"

#include <cstdio>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/encoder_run.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/wmv_profile.h"
#include "video/x264_runner.h"

namespace tolvana {

namespace {

std::string EncoderPath() { return toolsDir + "encoder/UncompAVIToWMV.exe"; }

// Writes the batch file's one line and runs the encoder on the arguments at
// idle priority in the work folder, its messages into the job log.
void Encode(const std::string& batchFile, const std::string& arguments) {
  const std::string line = QuotedText(EncoderPath()) + " " + arguments;
  // The batch file is only a record of the command, as the encoder is started directly; a failed
  // write is therefore logged and the encode goes on.
  if (!WriteTextLines(ThisJob().workDir + batchFile, {line})) LogLine("Cannot write " + ThisJob().workDir + batchFile);
  PauseBeforeEncoding();
  RunEncoderLoggingOutput(EncoderPath(), " " + arguments, programIdle | programMinimise);
}

// Script and result share the stem and differ in their ending.
std::string Arguments(const std::string& stem) {
  return "-i " + QuotedText(ThisJob().workDir + stem + ".avs") + " -o " +
         QuotedText(ThisJob().workDir + stem + ".wmv") + " -pf " + QuotedText(ThisJob().workDir + "wmvprofile.prx");
}

}  // namespace

void RunWmvEncode() {
  ThisJob().xvidContainerSwitch = "-o ";
  ThisJob().encodedVideoFile = "movie.wmv";
  // A profile of constant quality needs no bitrate.
  if (!WmvProfileIsConstantQuality(JobChoices().profile) && FailWhenTheSizeLeavesNoBitrate()) return;
  // Has to follow the bitrate check, which is about kbit/s, because this call overwrites
  // videoBitrate with bit/s.
  WriteWmvProfile();
  std::string arguments = Arguments("movie");
  if (JobChoices().profile.find("_Peak") != std::string::npos) arguments += " -m";
  LogLine("WMV Encoding CMD: " + QuotedText(EncoderPath()) + " " + arguments);
  Encode("movie_wmv.bat", arguments);
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "movie.wmv");
}

void RunWmvSamples() {
  WriteWmvProfile();
  const std::string arguments = Arguments("resmovie");
  LogLine("Autoresize CMD: " + QuotedText(EncoderPath()) + " " + arguments);
  Encode("res_wmv.bat", arguments);
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + "resmovie.wmv");
}

}  // namespace tolvana
