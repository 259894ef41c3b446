/*
 * Encodes AutoResize's sample script with XviD and leaves the size of the result in the job
 * record. The profile's encoding mode and the useCrfForAutoresize choice decide between a bitrate
 * sample, two passes, a fixed quantizer and the quantizer search. The search encodes at a computed
 * bitrate, reads the per-frame figures back, averages them by frame type and turns one average
 * into a constant quantizer. Passes go through the same build, write and run helpers as the final
 * encode, so the container must be chosen first and a batch file written before the next pass is
 * built.
 */
#include "video/xvid_samples.h"

#include <cmath>
#include <limits>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/intake_track_items.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "platform/system/system.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/x264_runner.h"
#include "video/xvid_runner.h"

namespace tolvana {

namespace {

std::string ProgramAndOptions() { return QuotedText(XvidProgramPath()) + ThisJob().xvidOptions; }

// Only builds, logs and writes the pass; the callers pause and start the batch file themselves,
// whereas RunTwoPassSample also runs its passes.
void RunSingleSample(const std::string& code) {
  BuildXvidPass(code, "resmovie.avs");
  LogLine("Single Pass Encoding XviD: " + XvidProgramPath() + " " + ThisJob().xvidOptions);
  WriteXvidBatchLine("xvidsingle.bat", false);
}

void RunTwoPassSample() {
  BuildXvidPass(ModeFastFirstPass, "resmovie.avs");
  LogLine("AutoResize 1' Pass XviD: " + ProgramAndOptions());
  WriteXvidBatchLine("xvidfirstpass.bat", false);
  // The first pass's options are overwritten here, after they have gone into their own batch file.
  BuildXvidPass(ModeSecondPass, "resmovie.avs");
  LogLine("AutoResize 2' Pass XviD: " + ProgramAndOptions());
  WriteXvidBatchLine("xvidsecondpass.bat", false);
  PauseBeforeEncoding();
  // This must come before the first pass runs; later it would remove the figures that pass leaves
  // for the second.
  DeleteFile(ThisJob().workDir + "xvid2pass.stats");
  RunXvidFromBatch("xvidfirstpass.bat");
  LogLine("Finished 1' Pass XviD");
  RunXvidFromBatch("xvidsecondpass.bat");
}

// NaN marks a frame type that did not occur. Unlike 0 it cannot pass for a real average, and
// std::isfinite finds it.
constexpr float noAverage = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// In a made-up line "1,2,P,quant: 5,7" the fourth field is "quant: 5"; its first seven characters
// are skipped and "5" gives 5.
int QuantizerOfStatsLine(const std::string& line) {
  std::size_t start = 0;
  // Each turn steps past one comma, so three turns leave start on the fourth field; a line with
  // fewer commas gives 0.
  for (int field = 1; field < 4; ++field) {
    start = line.find(',', start);
    if (start == std::string::npos) return 0;
    ++start;
  }
  const std::size_t end = line.find(',', start);
  const std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // A field this short has no eighth character, and substr would throw for one of fewer than
  // seven.
  if (field.size() < 8) return 0;
  return ReadWholeNumber(TrimBlanksOf(field.substr(7, 10)));
}

// Two P lines with quantizers 4 and 6 give a count of 2 and an average of 5. A line whose
// quantizer cannot be read still counts, with the value 0.
XvidQuantAverages AverageXvidQuantizers(const std::vector<std::string>& lines) {
  XvidQuantAverages result;
  float sums[3] = {0, 0, 0};
  static constexpr const char* marks[3] = {"I,", "P,", "B,"};
  for (const std::string& line : lines) {
    const int quantizer = QuantizerOfStatsLine(line);
    for (int type = 0; type < 3; ++type) {
      // The mark may stand anywhere in the line; a line with none of the three adds nothing.
      if (line.find(marks[type]) == std::string::npos) continue;
      ++result.counts[type];
      sums[type] += static_cast<float>(quantizer);
    }
  }
  for (int type = 0; type < 3; ++type)
    result.averages[type] = result.counts[type] ? sums[type] / static_cast<float>(result.counts[type]) : noAverage;
  return result;
}

// A B average of 4.92 gives 3.92 / 0.98, which is 4. One of 2.5 gives about 1.53, which is raised
// to 2.
std::string XvidQuantizerFromAverages(const XvidQuantAverages& a) {
  // A sample without B-frames (a profile without them) takes its P-frames.
  const float base = a.counts[2] ? a.averages[2] : a.counts[1] ? a.averages[1] : noAverage;
  if (!std::isfinite(base)) return "";
  std::string quantizer = DecimalText((base - 1) / 0.98f, 2);
  if (ReadDecimalNumber(quantizer) < 2) quantizer = "2";
  return quantizer;
}

void FindXvidQuantBySample() {
  gui::SetText(StatusBarMain, "Doing some iterating calculus...");
  // The bitrate is computed first, because the batch file's name and the log line below take
  // videoBitrate from the record.
  ComputeVideoBitrate(BitrateVariant::XvidQuantizerSearch);
  BuildXvidPass(ModeXvidQuantizerSample, "resmovie.avs");
  const std::string batch = "xvid_" + ThisJob().videoBitrate + "_autoresize.bat";
  LogLine("Testing ABR of:          " + ThisJob().videoBitrate);
  WriteXvidBatchLine(batch, true);
  LogLine("CQ encoding XviD:        " + ProgramAndOptions());
  PauseBeforeEncoding();
  // What an earlier search left must not pass for this sample's figures.
  DeleteFile(ThisJob().workDir + "xvid.stats");
  RunXvidFromBatch(batch);

  const XvidQuantAverages a = AverageXvidQuantizers(ReadTextLines(ThisJob().workDir + "xvid.stats"));
  ThisJob().xvidIFrameCount = a.counts[0];
  ThisJob().xvidPFrameCount = a.counts[1];
  ThisJob().xvidBFrameCount = a.counts[2];
  ThisJob().xvidIQuantAverage = a.averages[0];
  ThisJob().xvidPQuantAverage = a.averages[1];
  ThisJob().xvidBQuantAverage = a.averages[2];
  const std::string quantizer = XvidQuantizerFromAverages(a);
  auto shown = [](float average) { return std::isfinite(average) ? DecimalText(average, 2) : std::string("none"); };
  LogLine("Average Iquant: " + shown(a.averages[0]) + " - Pquant: " + shown(a.averages[1]) + " - Bquant: " +
          shown(a.averages[2]) + " Value used: " + (quantizer.empty() ? std::string("none") : quantizer));
  // This also happens when only I-frames were counted, since the quantizer is made from B-frames
  // or P-frames alone.
  if (quantizer.empty()) {
    // No frames counted: the sample failed, which AutoResize reports; the
    // profile's quantizer stands.
    ThisJob().xvidIFrameCount = 0;
    LogLine("The quantizer search's sample gave no statistics");
    return;
  }
  // The same text goes to three places: the record's quality quantizer, the CRF field with its job
  // setting, and the test quantizer.
  ThisJob().qualityQuantizer = quantizer;
  ChangeJobChoice(GadgetCrfTestValue, &JobSettings::crfTestValue, ThisJob().qualityQuantizer);
  ThisJob().xvidTestQuantizer = ThisJob().qualityQuantizer;
}

void RunXvidSamples() {
  ChooseXvidContainer("resmovie");
  ReadXvidProfileTag("EncodingMode");
  const std::string mode = ThisJob().profileTagValue;
  if (!JobChoices().useCrfForAutoresize) {
    if (mode == ProfileModeOnePass) {
      RunSingleSample(ModeOnePass);
      PauseBeforeEncoding();
      RunXvidFromBatch("xvidsingle.bat");
    } else if (mode == ProfileModeTwoPass) {
      RunTwoPassSample();
    }
  } else if (mode == ProfileModeConstantQuantizer && JobChoices().autoAdjustCrf) {
    // The search's bitrate sample, written to the same file, is the one measured.
    FindXvidQuantBySample();
  } else {
    // Reached for a constant-quantizer profile with autoAdjustCrf off, and for the other modes
    // whatever that choice says.
    RunSingleSample(ModeFieldQuantizer);
    PauseBeforeEncoding();
    SleepMilliseconds(1000);
    RunXvidFromBatch("xvidsingle.bat");
  }
  // Measures the file that the last pass was told to write. The result of FileSize is stored as it
  // is, without the raise to 0 that the final encode's size check applies.
  ThisJob().encodedSizeBytes = FileSize(ThisJob().workDir + ThisJob().encodedVideoFile);
}

}  // namespace tolvana
