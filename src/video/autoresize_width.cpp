// The second half of AutoResize: the sample's size scaled to the whole movie
// turns into a suggested width; XviD with the matrix "AUTO" may choose a
// quantizer matrix and sample again; "Allow multiple autoresize" shows the
// result and offers to sample again.
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/size_rounding.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/autoresize.h"
#include "video/target_size.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

// The constants are taken in single precision.
constexpr float sampleShareScale = 13.0f;  // the sample's size times this is the movie's
constexpr float sizeShare = 0.99f;
constexpr float defaultTestedPercent = 5.0f;

struct MatrixBand {
  float below;  // upper bound of the band (percent of the source width)
  const char* matrix;
};

// The quantizer matrices in appDir + "profiles/XviD-profiles/matrix/", by how
// far the full width is below the width the size could carry.
constexpr MatrixBand matrixBands[] = {
    {180, "HighRate.xcm"},
    {250, "HVS.xcm"},
    {350, "Studio.xcm"},
    {450, "ExtraHighRate.xcm"},
};
constexpr const char* ultraHighRateMatrix = "UltraHighRate.xcm";

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

// The report of the multiple-AutoResize mode and the question to sample again.
void OfferRedo(float testedPercent) {
  if (JobChoices().customCompCheck) testedPercent = static_cast<float>(ReadWholeNumber(JobChoices().compCheckPercent));
  gui::HideWindow(WindowMain, false);
  const double predicted = static_cast<double>(ThisJob().encodedSizeBytes) * 100.0 / testedPercent;
  LogLine("Predicted file size:     " + WholeNumberText(predicted) + " bytes");

  const std::string report = JobChoices().useCrfForAutoresize
                                 ? "Used CRF Profile with value: " + JobChoices().crfTestValue
                                 : "Used " + JobChoices().profile + " with bitrate: " + ThisJob().videoBitrate;
  const std::string audio =
      "Audio Tracks size is: " +
      WholeNumberText(static_cast<double>(ThisJob().audio1SizeBytes) + ThisJob().audio2SizeBytes) + " byte";
  const std::string prediction = "Predicted Video Only Final Size " + WholeNumberText(predicted) + " byte";
  const std::string bitrate = "Bitrate computed " + ThisJob().videoBitrate;
  const std::string sample = "Size of sample is: ";
  std::string text;
  if (JobChoices().resizer == "NONE")
    text = Lines({report, "Used WIDTH is: " + ThisJob().source.sourceWidthText + " ", audio,
                  sample + DecimalText(static_cast<double>(ThisJob().encodedSizeBytes), 6) + " byte", prediction,
                  bitrate, "", "Redo Autoresize ?"});
  else
    text = Lines({report, "Tested WIDTH of: " + JobChoices().outputWidth,
                  "Suggested WIDTH is: " + ThisJob().bestWidthText + " ", audio,
                  sample + WholeNumberText(static_cast<double>(ThisJob().encodedSizeBytes)) + " byte", prediction,
                  bitrate, "", "Redo Autoresize ?"});

  // No is the default, so that a run without anybody to answer (headless)
  // does not sample again and again.
  ThisJob().messageAnswer =
      ShowMessageBoxWithIcon(0, "Multiple AutoResize Mode", text,
                             gui::MessageYesNo | MessageStyleUserIcon | MessageStyleDefaultSecond, SystemIconQuestion);
  if (ThisJob().messageAnswer != gui::ResultYes) return;
  DeleteFile(ThisJob().workDir + "resmovie.avs");
  // x264 samples leave encodedVideoFile alone; an empty name would name the work folder.
  if (!ThisJob().encodedVideoFile.empty()) DeleteFile(ThisJob().workDir + ThisJob().encodedVideoFile);
  // The measured samples go too, so that a failed new sample is not measured as the old one.
  DeleteFile(ThisJob().workDir + "resmovie.mp4");
  DeleteFile(ThisJob().workDir + "resmovie.avi");
  ComputeTargetSize();
  RunAutoResize();
}

}  // namespace

AutoResizeEstimate EstimateAutoResizeWidth(float testedWidth, float targetBytes, float reservedBytes,
                                           float predictedBytes) {
  AutoResizeEstimate estimate;
  estimate.widthRaw = testedWidth * ((targetBytes - reservedBytes) / sizeShare / predictedBytes);
  // A failed sample (no size, or none at all) gives no number; it counts as 0,
  // as does a multiple of 16 beyond the whole numbers.
  const int best = TruncateToInt(16.0 * TruncateToInt((estimate.widthRaw + 16.0f) / 16.0f));
  estimate.bestWidthText = FormatWholeNumber(best);
  estimate.resizePercent = static_cast<float>(best) * 100.0f / testedWidth;
  return estimate;
}

std::string BoundAutoResizeWidth(const std::string& bestWidth, const std::string& sourceWidth, std::string& warning) {
  warning.clear();
  const std::int32_t best = ReadWholeNumber(bestWidth);
  const std::int32_t source = ReadWholeNumber(sourceWidth);
  if (best < 16) {
    const std::string third = FormatWholeNumber(RoundUpOrDownToMultiple(static_cast<float>(source) / 3.0f, 16, 1));
    warning = "Warning !!! - Too low resolution. Set witdh to " + third;
    return third;
  }
  if (best > source) return FormatWholeNumber(source - 16 >= 16 ? source - 16 : source);
  return bestWidth;
}

std::string AutoResizeMatrixFor(float percent) {
  if (!(percent > 100.0f)) return "";
  for (const MatrixBand& band : matrixBands)
    if (percent < band.below) return band.matrix;
  return ultraHighRateMatrix;
}

void SuggestAutoResizeWidth() {
  float testedPercent = defaultTestedPercent;
  const float testedWidth = ReadDecimalNumber(ThisJob().source.sourceWidthText);
  const float targetBytes = ReadDecimalNumber(ThisJob().size.totalSizeMbText) * 1024.0f * 1024.0f;
  const float reservedBytes = ThisJob().audio1SizeBytes + ThisJob().audio2SizeBytes +
                              static_cast<float>(ThisJob().subtitleSizeBytes) / 2.0f + 1.0f;

  float predictedBytes = static_cast<float>(ThisJob().encodedSizeBytes) * sampleShareScale;
  if (JobChoices().customCompCheck) {
    const std::string percent = JobChoices().compCheckPercent;
    LogLine("Tested total movie:      " + percent + "%");
    testedPercent = ReadDecimalNumber(percent) / 5.0f;
    predictedBytes /= testedPercent;
  } else {
    LogLine("Tested total movie:      5%");
  }

  const AutoResizeEstimate estimate = EstimateAutoResizeWidth(testedWidth, targetBytes, reservedBytes, predictedBytes);
  ThisJob().bestWidthText = estimate.bestWidthText;
  ThisJob().resizePercent = estimate.resizePercent;
  LogLine("AutoResize movie size:   " + WholeNumberText(static_cast<double>(ThisJob().encodedSizeBytes)) + " bytes");
  LogLine("Movie Width suggested:   " + ThisJob().bestWidthText + " value based on sample size (" +
          DecimalText(ThisJob().resizePercent, 2) + "% of original width)");

  // XviD at full width with room to spare: a matrix that spends the room,
  // then a sample with it (which, finding a named matrix, comes not here again).
  const std::string matrix = AutoResizeMatrixFor(ThisJob().resizePercent);
  if (!matrix.empty() && JobChoices().encoder == "XviD" && JobChoices().matrix == "AUTO" &&
      JobChoices().profile != "2_Pass_SAP.xml") {
    ThisJob().bestWidthText = ThisJob().source.sourceWidthText;
    ChangeJobChoice(GadgetMatrix, &JobSettings::matrix, matrix);
    RunAutoResize();
    // A sample of that run that failed has failed the job.
    if (RunningJobFailed()) return;
  }

  std::string warning;
  ThisJob().bestWidthText = BoundAutoResizeWidth(ThisJob().bestWidthText, ThisJob().source.sourceWidthText, warning);
  if (!warning.empty()) LogLine(warning);

  if (JobChoices().multipleAutoresize) OfferRedo(testedPercent);
}

}  // namespace tolvana
