#include "video/xvid_command_line.h"

#include <cmath>
#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/number_texts.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Tag(const char* tag) {
  ReadXvidProfileTag(tag);
  return ThisJob().profileTagValue;
}

// The rate control of a mode code; a code no row names writes none.
struct RateRow {
  const char* code;
  const char* prefix;  // before the value
  enum Value {
    Bitrate,
    ProfileQuantizer,
    QualityQuantizer,
    CrfTestValue,
    TestQuantizer,
    ConstantQuality,
    QualitySpin
  } value;
  const char* tail;  // after the value
};

constexpr RateRow rateRows[] = {
    {ModeProfileQuantizer, "-cq ", RateRow::ProfileQuantizer, " "},
    {ModeXvidQualityQuantizer, "-cq ", RateRow::QualityQuantizer, " "},
    {ModeFieldQuantizer, "-cq ", RateRow::CrfTestValue, " "},
    {ModeXvidTestQuantizer, "-cq ", RateRow::TestQuantizer, " "},
    {ModeUnlimitedQuality, "-cq ", RateRow::ConstantQuality, " "},
    {ModeSpinQuantizer, "-cq ", RateRow::QualitySpin, " "},
    {ModeXvidBitratePass, "-bitrate ", RateRow::Bitrate, " "},
    {ModeXvidQuantizerSample, "-bitrate ", RateRow::Bitrate, " -turbo -stats xvid.stats "},
    {ModeOnePass, "-single -bitrate ", RateRow::Bitrate, " "},
    {ModeSecondPass, "-pass2 -bitrate ", RateRow::Bitrate, " "},
};

std::string RateControl() {
  if (ThisJob().encodingModeCode == ModeFastFirstPass)
    return "-pass1 -bitrate " + ThisJob().videoBitrate + (JobChoices().hqFirstPass ? " " : " -turbo ");
  for (const RateRow& row : rateRows) {
    if (ThisJob().encodingModeCode != row.code) continue;
    std::string value;
    switch (row.value) {
      case RateRow::Bitrate:
        value = ThisJob().videoBitrate;
        break;
      // A stale tag value would stand in for a missing quantizer: the profile's own is read.
      case RateRow::ProfileQuantizer:
        value = Tag("BitrateQuantizer");
        break;
      case RateRow::QualityQuantizer:
        value = ThisJob().qualityQuantizer;
        break;
      case RateRow::CrfTestValue:
        value = JobChoices().crfTestValue;
        break;
      case RateRow::TestQuantizer:
        value = !ThisJob().xvidTestQuantizer.empty() ? ThisJob().xvidTestQuantizer : Tag("BitrateQuantizer");
        break;
      case RateRow::ConstantQuality:
        value = JobChoices().cqQuantizer;
        break;
      case RateRow::QualitySpin: {
        const int q = ReadWholeNumber(JobChoices().quality);
        ThisJob().qualityQuantizer = XvidQuantizerFromQuality(q);
        value = ThisJob().qualityQuantizer;
        break;
      }
    }
    std::string text = row.prefix + value + row.tail;
    if (ThisJob().encodingModeCode == ModeSecondPass && Tag("altpass2") != "false")
      text = "-altpass2 -bitrate " + value + " ";
    return text;
  }
  return "";
}

// The options written when the profile's value is not xvid_encraw's default.
struct DefaultRow {
  const char* tag;
  const char* option;
  const char* defaultValue;
};
constexpr DefaultRow defaultRowsAfterBquant[] = {
    {"BQuantOffset", "-bquant_offset ", "100"},
    {"KeyFrameBoost", "-kboost ", "10"},
    {"KeyframeThreshold", "-kthresh ", "1"},
    {"KeyframeReduction", "-kreduction ", "20"},
    {"OverflowControlStrength", "-ostrength ", "5"},
    {"MaxOverflowImprovement", "-oimprove ", "5"},
    {"MaxOverflowDegradation", "-odegrade ", "5"},
    {"HighBitrateDegradation", "-chigh ", "0"},
    {"LowBitrateImprovement", "-clow ", "0"},
    {"ReactionDelayFactor", "-reaction ", "16"},
    {"AveragingPeriod", "-averaging ", "100"},
    {"FrameDropRatio", "-drop ", "0"},
    {"VbvPeakRate", "-vbvpeak ", "0"},
    {"VbvMaxRate", "-vbvmax ", "0"},
    {"VbvBuffer", "-vbvsize ", "0"},
};

// The switches written when the profile's value is this text.
struct FlagRow {
  const char* tag;
  const char* when;
  const char* option;
};
constexpr FlagRow flagRows[] = {
    {"PackedBitstream", "false", "-nopacked "}, {"GMC", "true", "-gmc "},
    {"NoChromaMotion", "true", "-nochromame "}, {"NoClosedGOP", "true", "-noclosed_gop "},
    {"VHQForBframes", "true", "-bvhq "},
};

// A quantizer average of the search, or, where the sample had no frame of
// that type (no average to take), the profile's limit.
std::string AverageOrProfile(float average, const char* tag) {
  if (std::isfinite(average)) return DecimalText(average, 2);
  return Tag(tag);
}

void QuantizerLimits(std::string& text, bool searched, float average, const char* minTag, const char* maxTag,
                     const char* minOption, const char* maxOption) {
  if (searched) {
    text += std::string(maxOption) + AverageOrProfile(average, maxTag) + " ";
    return;
  }
  const std::string low = Tag(minTag);
  if (low != "2") text += minOption + low + " ";
  text += maxOption + Tag(maxTag) + " ";
}

void BquantRatio(std::string& text) {
  const std::string v = Tag("BQuantRatio");
  double r = 0;
  if (ThisJob().resizePercent < 98) {
    if (v == "150") return;
    r = std::strtod(v.c_str(), nullptr);
  } else {
    const int whole = ReadWholeNumber(v);
    if (whole < 150) return;
    r = std::trunc(whole - ThisJob().resizePercent / 2);
  }
  if (r < 0)
    text += "-bquant_ratio 30 ";
  else if (r > 0)
    text += "-bquant_ratio " + WholeNumberText(std::fabs(r)) + " ";
}

void Interlace(std::string& text) {
  if (JobChoices().deinterlacer != "Leave Interlaced") {
    if (Tag("Interlaced") == "true") text += "-interlaced 2 ";
    return;
  }
  const std::string order = JobChoices().fieldOrder;
  if (order == "TFF" || order == "AUTO" || order == "HYBRID")
    text += "-interlaced 2 ";
  else if (order == "BFF")
    text += "-interlaced 1 ";
}

void PixelAspect(std::string& text) {
  const std::string typed = JobChoices().sar;
  std::string ratio = typed;
  if (typed.empty() && JobChoices().anamorphic)
    ratio = DvdPixelAspect(ThisJob().source.sourceAspect, ThisJob().source.sourceHeightText);
  // An empty value would take the next option as the aspect: none is written.
  if (!ratio.empty()) text += " -par " + ratio + " ";
}

void Matrix(std::string& text) {
  const std::string matrix = JobChoices().matrix;
  if (matrix == "NONE" || matrix.empty()) return;
  const std::string name = matrix == "AUTO" ? std::string(xvidDefaultMatrix) : matrix;
  text += "-qmatrix " + Quoted(appDir + "profiles/XviD-profiles/matrix/" + name) + " ";
}

}  // namespace

std::string DvdPixelAspect(const std::string& aspect, const std::string& height) {
  if (aspect == "16:9") return height == "480" ? "40:33" : height == "576" ? "16:11" : "";
  if (aspect == "4:3") return height == "480" ? "10:11" : height == "576" ? "12:11" : "";
  return "1:1";
}

void BuildXvidCommandLine() {
  std::string text = " " + RateControl();
  text += "-progress ";
  if (ThisJob().encodingModeCode == ModeSample) {
    if (Tag("full1pass") == "true") text += "-full1pass ";
    if (Tag("Turbo") == "true") text += "-turbo ";
  }
  if (const std::string v = Tag("KeyframeInterval"); v != "300") text += "-max_key_interval " + v + " ";
  const std::string bframes = Tag("NbBframes");
  if (ThisJob().resizePercent >= 98 && ReadWholeNumber(bframes) > 1)
    text += "-max_bframes " + std::to_string(ReadWholeNumber(bframes) - 1) + " ";
  else
    text += "-max_bframes " + bframes + " ";
  const bool searched = ThisJob().xvidIFrameCount != 0;
  QuantizerLimits(text, searched, ThisJob().xvidIQuantAverage, "MinQuantizer", "MaxQuantizer", "-imin ", "-imax ");
  if (Tag("QPel") == "true") text += "-qpel ";
  if (Tag("Trellis") == "false") text += "-notrellis ";
  text += "-quality " + Tag("MotionSearchPrecision") + " ";
  text += "-vhqmode " + Tag("VHQMode") + " ";
  if (const std::string v = Tag("QuantType"); v == "0" || v == "1") text += "-qtype " + v + " ";
  QuantizerLimits(text, searched, ThisJob().xvidPQuantAverage, "MinPQuant", "MaxPQuant", "-pmin ", "-pmax ");
  QuantizerLimits(text, searched, ThisJob().xvidBQuantAverage, "MinBQuant", "MaxBQuant", "-bmin ", "-bmax ");
  BquantRatio(text);
  for (const DefaultRow& row : defaultRowsAfterBquant)
    if (const std::string v = Tag(row.tag); v != row.defaultValue) text += row.option + v + " ";
  for (const FlagRow& row : flagRows)
    if (Tag(row.tag) == row.when) text += row.option;
  text += "-threads " + std::to_string(JobChoices().threads) + " ";
  Interlace(text);
  if (Tag("LumiMasking") == "true") text += "-lumimasking ";
  PixelAspect(text);
  Matrix(text);
  if (const std::string custom = JobChoices().customOptions; !custom.empty()) text += "  " + custom + " ";
  if (JobChoices().xvidCartoon) text += " -zones 0,w,1.0,C ";
  if (JobChoices().xvidGreyscale) text += " -zones 0,w,1.0,G ";
  ThisJob().xvidOptions = text;
}

}  // namespace tolvana
