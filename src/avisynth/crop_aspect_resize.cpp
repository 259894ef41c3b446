// Crop, aspect and resize lines of the video script.
#include "avisynth/crop_aspect_resize.h"

#include <algorithm>
#include <cstdio>

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/qmtrim_script_lines.h"
#include "avisynth/size_rounding.h"
#include "avisynth/video_script_file.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/mediainfo_report.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

constexpr const char* kAutomatic = "Automatic";
constexpr const char* kOriginal = "Original";
constexpr const char* kAutoCropOnly = "AutoCrop Only";
constexpr const char* kNoResize = "NONE";

// A result of the aspect table that is not greater than 0 becomes 1.0.
float Guarded(float value) { return value > 0.0f ? value : 1.0f; }

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// How a row of the width table gives its line and its width.
enum class WidthValue {
  Typed,         // W, and W as a number
  Best,          // bestWidthText, and it as a number
  Cropped,       // croppedWidthText, Wc
  Source,        // sourceWidthText, Ws
  SourceAsCrop,  // sourceWidthText, Wc
  SampleWidth,   // RoundUpOrDownToMultiple(Wc - 16, 16, up)
  NinetyThree,   // RoundUpOrDownToMultiple(Wc * 93 / 100, 16, up)
};

struct WidthRow {
  bool (*applies)(const WidthInputs& in);
  WidthValue value;
};

struct WidthVariant {
  std::vector<std::string> scriptFileNames;
  bool firstMatchOnly;
  std::vector<WidthRow> rows;
};

bool IsKeyword(const std::string& w) { return w == kAutomatic || w == kAutoCropOnly; }
bool Resizes(const WidthInputs& in) { return in.resizer != kNoResize; }

const std::vector<WidthVariant>& WidthVariants() {
  static const std::vector<WidthVariant> variants = {
      {{"resmovie.avs"},
       true,
       {{[](const WidthInputs& in) { return in.widthChoice == kAutomatic; }, WidthValue::SampleWidth},
        {[](const WidthInputs& in) { return in.widthChoice == kAutoCropOnly; }, WidthValue::Cropped},
        {[](const WidthInputs& in) { return in.widthChoice == kOriginal; }, WidthValue::SourceAsCrop},
        {[](const WidthInputs&) { return true; }, WidthValue::Typed}}},
      {{"movie.avs"},
       false,
       {{[](const WidthInputs& in) { return Resizes(in) && !IsKeyword(in.widthChoice) && !in.manualCropResize; },
         WidthValue::Typed},
        {[](const WidthInputs& in) { return in.widthChoice == kAutomatic && !in.manualCropResize && Resizes(in); },
         WidthValue::Best},
        {[](const WidthInputs& in) { return in.widthChoice == kAutoCropOnly; }, WidthValue::Cropped},
        {[](const WidthInputs& in) { return !Resizes(in); }, WidthValue::Source}}},
      {{"hgmovie.avs"},
       false,
       {{[](const WidthInputs& in) { return Resizes(in) && !IsKeyword(in.widthChoice) && !in.manualCropResize; },
         WidthValue::Typed},
        {[](const WidthInputs& in) { return in.widthChoice == kAutomatic && !in.manualCropResize; }, WidthValue::Best},
        {[](const WidthInputs& in) { return !Resizes(in); }, WidthValue::Source}}},
      {{"QMtrim.avs", "hgmovieres.avs"},
       true,
       {{[](const WidthInputs& in) { return in.widthChoice == kAutomatic; }, WidthValue::NinetyThree},
        {[](const WidthInputs& in) { return in.widthChoice == kAutoCropOnly; }, WidthValue::NinetyThree},
        {[](const WidthInputs& in) {
           return in.widthChoice != kOriginal && !IsKeyword(in.widthChoice) && !in.manualCropResize;
         },
         WidthValue::Typed}}},
  };
  return variants;
}

WidthLine WidthLineOf(const WidthInputs& in, WidthValue value) {
  switch (value) {
    case WidthValue::Typed:
      return {in.widthChoice, ReadDecimalNumber(in.widthChoice)};
    case WidthValue::Best:
      return {in.bestWidthText, ReadDecimalNumber(in.bestWidthText)};
    case WidthValue::Cropped:
      return {in.croppedWidthText, static_cast<float>(in.croppedWidth)};
    case WidthValue::Source:
      return {in.sourceWidthText, static_cast<float>(in.sourceWidth)};
    case WidthValue::SourceAsCrop:
      return {in.sourceWidthText, static_cast<float>(in.croppedWidth)};
    case WidthValue::SampleWidth: {
      const int w = RoundUpOrDownToMultiple(static_cast<float>(in.croppedWidth - 16), 16, 1);
      return {FormatWholeNumber(w), static_cast<float>(w)};
    }
    case WidthValue::NinetyThree: {
      const int w = RoundUpOrDownToMultiple(static_cast<float>(in.croppedWidth) * 93.0f / 100.0f, 16, 1);
      return {FormatWholeNumber(w), static_cast<float>(w)};
    }
  }
  return {};
}

// The display aspect text that MediaInfo's full report of `file` gives, unmapped.
std::optional<std::string> ProbeDisplayAspect(const std::string& file) {
  return ReadProbedDisplayAspect(
      RunToolForOutput(toolsDir + "encoder/Mediainfo.exe", "--full " + QuotedText(file), ThisJob().workDir));
}

// Step 3: the source aspect of m2ts and dga sources.
void FindM2tsSourceAspect() {
  const std::string extension = PathExtension(ThisJob().source.sourcePath);
  if (extension != "m2ts" && extension != "dga") return;
  std::string probed = ThisJob().source.sourcePath;
  if (extension == "dga") {
    probed.clear();
    for (const std::string& line : ReadTextLines(ThisJob().workDir + "movie.dga"))
      if (line.find(".m2ts") != std::string::npos) probed = line;
  }
  const std::optional<std::string> aspectText = ProbeDisplayAspect(probed);
  if (aspectText) {
    if (const std::optional<std::string> mapped = MapProbedDisplayAspect(*aspectText))
      ThisJob().source.sourceAspect = *mapped;
    return;
  }
  ThisJob().source.sourceAspect =
      SourceAspectFromSize(ThisJob().source.sourceAspect, ReadWholeNumber(ThisJob().source.sourceWidthText),
                           ReadWholeNumber(ThisJob().source.sourceHeightText));
}

}  // namespace

std::string PathExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

float ItuResizeFactorFor(bool forceItu, const std::string& d2vWidth, const std::string& d2vHeight) {
  if (!forceItu) return 1.0f;
  if (d2vHeight == "480" && d2vWidth == "720") return 1.0253608f;
  return 1.0256404f;
}

std::string SourceAspectFromSize(const std::string& current, int sourceWidth, int sourceHeight) {
  const float ratio =
      ReadDecimalNumber(DecimalText(static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight), 6));
  if (ratio < 1.2f) return "1:1";
  if (ratio > 1.2f && ratio < 1.4f) return "4:3";
  if (ratio > 1.4f) return "16:9";
  return current;
}

AspectResult ComputeDisplayAspect(const AspectInputs& in) {
  const float f = in.ituFactor;
  const float ws = static_cast<float>(in.sourceWidth), hs = static_cast<float>(in.sourceHeight);
  const float wc = static_cast<float>(in.croppedWidth), hc = static_cast<float>(in.croppedHeight);
  AspectResult result;
  // A line shows the value as stored; only the anamorphic line shows the quotient itself.
  auto line = [&](float value, bool guarded) {
    result.displayAspect = guarded ? Guarded(value) : value;
    result.lineValues.push_back(*result.displayAspect);
  };
  if (in.anamorphic) {
    result.lineValues.push_back(wc / hc);
    result.displayAspect = Guarded(wc / hc);
    return result;
  }
  if (in.sourceAspect == "16:9") {
    line(f * 16.0f / 9.0f * (wc / ws) / (hc / hs), true);
    return result;
  }
  if (in.sourceAspect == "4:3") {
    line(f * 4.0f / 3.0f * (wc / ws) / (hc / hs), true);
    return result;
  }
  if (in.sourceAspect == "1:1") line(f * (wc / ws) / (hc / hs), false);
  if (in.heightTextsEqual && in.widthTextsEqual)
    line(f * wc / hs, true);
  else if (!in.heightTextsEqual && !in.widthTextsEqual)
    line(f * (wc / ws) / (hc / hs), true);
  return result;
}

std::string FixedAspectLine(float value) { return "fixed_aspect = " + DecimalText(value, 6); }

std::vector<WidthLine> OutputWidthLines(const WidthInputs& in) {
  std::vector<WidthLine> lines;
  for (const WidthVariant& variant : WidthVariants()) {
    if (std::find(variant.scriptFileNames.begin(), variant.scriptFileNames.end(), in.scriptFileName) ==
        variant.scriptFileNames.end())
      continue;
    for (const WidthRow& row : variant.rows) {
      if (!row.applies(in)) continue;
      lines.push_back(WidthLineOf(in, row.value));
      if (variant.firstMatchOnly) break;
    }
  }
  return lines;
}

int ComputeOutputHeight(float outputWidth, float displayAspect, bool mod16) {
  const float quotient = outputWidth / displayAspect;
  return TruncateToInt(RoundToNearestMultiple(quotient, mod16 ? 16 : 8));
}

float AspectErrorPercent(float displayAspect, float outputWidth, int outputHeight) {
  return displayAspect / (outputWidth / static_cast<float>(outputHeight)) * 100.0f - 100.0f;
}

std::string AspectErrorLine(float errorPercent) {
  if (errorPercent == 0.0f) return "";
  return "#Aspect_Error = " + DecimalText(errorPercent, 3) + "%";
}

std::vector<std::string> OutputHeightLines(const std::string& widthChoice, const std::string& resizer,
                                           bool manualCropResize, int outputHeight,
                                           const std::string& sourceHeightText) {
  std::vector<std::string> lines;
  if (resizer != kNoResize && widthChoice != kAutoCropOnly && widthChoice != kOriginal && !manualCropResize)
    lines.push_back("out_height = " + FormatWholeNumber(outputHeight));
  if (widthChoice == kAutoCropOnly) lines.push_back("out_height = " + FormatWholeNumber(outputHeight));
  if (resizer == kNoResize) lines.push_back("out_height = " + sourceHeightText);
  return lines;
}

const std::vector<ResizerRow>& ResizerRows() {
  static const std::vector<ResizerRow> rows = {
      {"BilinearResize (soft)", "BilinearResize(out_width,out_height)"},
      {"BicubicResize (soft=0,0.333)", "BicubicResize(out_width,out_height,0,0.333)"},
      {"SimpleResize (neutral soft)", "SimpleResize(out_width,out_height)"},
      {"BicubicResize (neutral=0,0.50)", "BicubicResize(out_width,out_height,0,0.50)"},
      {"BicubicResize (sharp=0,0.75)", "BicubicResize(out_width,out_height,0,0.75)"},
      {"Spline36Resize (neutral sharp)", "Spline36Resize(out_width,out_height)"},
      {"LanczosResize", "LanczosResize(out_width,out_height)"},
      {"LimitedSharpenFaster",
       "LimitedSharpenFaster(smode=4,ss_x=1.25, ss_y=1.25, strength=150, "
       "overshoot=1,dest_x=out_width,dest_y=out_height)"},
      {"Lanczosmtplus", "Lanczosmtplus(out_width,out_height)"},
      {"NONE", ""},
  };
  return rows;
}

std::string ResizeLine(const std::string& resizer, bool manualCropResize, const std::string& manualWidth,
                       const std::string& manualHeight, const std::string& bestWidthText,
                       const std::string& sourceWidthText) {
  std::string line;
  for (const ResizerRow& row : ResizerRows())
    if (resizer == row.item) line = row.line;
  // Lanczosmtplus only for enlarging; otherwise Spline36.
  if (resizer == "Lanczosmtplus" && !(ReadDecimalNumber(bestWidthText) > ReadDecimalNumber(sourceWidthText)))
    line = "Spline36Resize(out_width,out_height)";
  if (manualCropResize && !line.empty())
    line = Replace(Replace(line, "out_width", manualWidth), "out_height", manualHeight);
  return line;
}

void WriteCropLines() {
  const bool manualCropResize = JobChoices().manualCropResize;
  const bool manualCrop = JobChoices().manualCrop;
  if (manualCropResize || manualCrop) {
    const std::string left = JobChoices().cropLeft, top = JobChoices().cropTop;
    const std::string right = JobChoices().cropRight, bottom = JobChoices().cropBottom;
    WriteVideoScriptLine("last = movie");
    WriteVideoScriptLine("crop(" + left + "," + top + ",-" + right + ",-" + bottom + ")");
    ThisJob().croppedHeightText = FormatWholeNumber(ReadWholeNumber(ThisJob().source.sourceHeightText) -
                                                    ReadWholeNumber(top) - ReadWholeNumber(bottom));
    ThisJob().croppedWidthText = FormatWholeNumber(ReadWholeNumber(ThisJob().source.sourceWidthText) -
                                                   ReadWholeNumber(left) - ReadWholeNumber(right));
    return;
  }
  if (JobChoices().outputWidth == kOriginal) {
    WriteVideoScriptLine("last = movie");
    return;
  }
  std::FILE* log = OpenFileRead(ThisJob().workDir + "AutoCrop.log");
  if (!log) {
    WriteVideoScriptLine("last=movie");
    return;
  }
  std::string line;
  while (ReadTextLine(log, line))
    if (line.find("Crop") != std::string::npos) WriteVideoScriptLine("last=movie." + line);
  std::fclose(log);
}

void WriteAspectAndSizeLines(const std::string& scriptFileName) {
  const bool manualCropResize = JobChoices().manualCropResize;
  const std::string widthChoice = JobChoices().outputWidth;
  const std::string resizer = JobChoices().resizer;

  ThisJob().ituResizeFactor =
      ItuResizeFactorFor(JobChoices().forceItu, ThisJob().source.d2vWidthText, ThisJob().source.d2vHeightText);
  FindM2tsSourceAspect();
  if (ThisJob().source.sourceAspect.empty()) ThisJob().source.sourceAspect = "1:1";

  AspectInputs aspect;
  aspect.sourceAspect = ThisJob().source.sourceAspect;
  aspect.ituFactor = ThisJob().ituResizeFactor;
  aspect.sourceWidth = ReadWholeNumber(ThisJob().source.sourceWidthText);
  aspect.sourceHeight = ReadWholeNumber(ThisJob().source.sourceHeightText);
  aspect.croppedWidth = ReadWholeNumber(ThisJob().croppedWidthText);
  aspect.croppedHeight = ReadWholeNumber(ThisJob().croppedHeightText);
  aspect.widthTextsEqual = ThisJob().croppedWidthText == ThisJob().source.sourceWidthText;
  aspect.heightTextsEqual = ThisJob().croppedHeightText == ThisJob().source.sourceHeightText;
  aspect.anamorphic = JobChoices().anamorphic;
  const AspectResult found = ComputeDisplayAspect(aspect);
  for (float value : found.lineValues) WriteVideoScriptLine(FixedAspectLine(value));
  if (found.displayAspect) ThisJob().displayAspect = *found.displayAspect;
  const std::string inputAspect = JobChoices().inputAspect;
  if (inputAspect != "AUTO") ThisJob().displayAspect = ReadDecimalNumber(inputAspect);

  WidthInputs width;
  width.scriptFileName = scriptFileName;
  width.widthChoice = widthChoice;
  width.resizer = resizer;
  width.manualCropResize = manualCropResize;
  width.croppedWidth = aspect.croppedWidth;
  width.sourceWidth = aspect.sourceWidth;
  width.croppedWidthText = ThisJob().croppedWidthText;
  width.sourceWidthText = ThisJob().source.sourceWidthText;
  width.bestWidthText = ThisJob().bestWidthText;
  for (const WidthLine& line : OutputWidthLines(width)) {
    WriteVideoScriptLine("out_width = " + line.text);
    ThisJob().outputWidth = line.width;
  }

  ThisJob().outputHeight = ComputeOutputHeight(ThisJob().outputWidth, ThisJob().displayAspect, JobChoices().mod16Crop);
  const std::string error =
      AspectErrorLine(AspectErrorPercent(ThisJob().displayAspect, ThisJob().outputWidth, ThisJob().outputHeight));
  if (!error.empty()) WriteVideoScriptLine(error);
  WriteVideoScriptLines(OutputHeightLines(widthChoice, resizer, manualCropResize, ThisJob().outputHeight,
                                          ThisJob().source.sourceHeightText));
}

void WriteResizeLine() {
  if (ThisJob().qmtrimFlag != "n") return;
  if (AdaptiveLevelFilterChosen()) return;
  const std::string line =
      ResizeLine(JobChoices().resizer, JobChoices().manualCropResize, JobChoices().manualWidth,
                 JobChoices().manualHeight, ThisJob().bestWidthText, ThisJob().source.sourceWidthText);
  if (!line.empty()) WriteVideoScriptLine(line);
}

}  // namespace tolvana
