// The QMtrim lines of the video script.
#include "avisynth/qmtrim_script_lines.h"

#include <string_view>

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/video_script_file.h"
#include "job/services/job_record.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"

namespace tolvana {

namespace {

constexpr const char* kAdaptiveFilter = "QMLF_Adaptive_LVL";
// A level function takes at most this much of its level line.
constexpr std::size_t kLevelTextMost = 100;

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The tag of level k's lines in a level script.
std::string LevelTag(int k) { return k < 2 ? "C" + std::to_string(k) : "C" + std::to_string(k) + " = "; }

std::string ReplacedIgnoringCase(const std::string& text, std::string_view what, const std::string& by) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    if (EqualsIgnoringCase(std::string_view(text).substr(at, what.size()), what)) {
      result += by;
      at += what.size();
    } else {
      result += text[at++];
    }
  }
  return result;
}

}  // namespace

std::string LevelScriptPath() { return scriptDir + JobChoices().qmtrimScript; }

bool AdaptiveLevelFilterChosen() { return Contains(JobChoices().filter, kAdaptiveFilter); }

LevelSizes LevelSizesOfTheWindow() {
  return LevelSizesOf(JobChoices().outputWidth, JobChoices().manualCropResize, JobChoices().manualWidth,
                      JobChoices().manualHeight, ThisJob().source.sourceWidthText, ThisJob().source.sourceHeightText);
}

std::string LevelLineFilter(const std::string& line) { return line.size() > 5 ? line.substr(5) : std::string(); }

LevelSizes LevelSizesOf(const std::string& widthChoice, bool manualCropResize, const std::string& manualWidth,
                        const std::string& manualHeight, const std::string& sourceWidth,
                        const std::string& sourceHeight) {
  if (manualCropResize) return {true, manualWidth, manualHeight};
  if (widthChoice == "Original") return {true, sourceWidth, sourceHeight};
  if (widthChoice == "AutoCrop Only" || widthChoice == "Automatic") return {true, "out_width", "out_height"};
  if (ReadDecimalNumber(widthChoice) > 0) return {true, widthChoice, "out_height"};
  return {};
}

std::string WithLevelSizes(const std::string& line, const LevelSizes& sizes) {
  if (!sizes.replace) return line;
  return ReplacedIgnoringCase(ReplacedIgnoringCase(line, "xxx", sizes.width), "yyy", sizes.height);
}

std::vector<std::string> AdaptiveLevelFunctionLines(const std::vector<std::string>& templateLines,
                                                    const std::vector<std::string>& levelScriptLines) {
  std::vector<std::string> lines;
  for (const std::string& line : templateLines) {
    if (!Contains(line, "lvl")) lines.push_back(line);
    for (int k = 0; k < kQmtrimLevels; ++k) {
      if (!Contains(line, "function f_m" + std::to_string(k))) continue;
      // The head, then each tagged line's filter closing the function; a
      // level without a tagged line keeps the bare head.
      std::string text = "function f_m" + std::to_string(k) + "(clip c){return c.";
      for (const std::string& level : levelScriptLines) {
        if (!Contains(level, LevelTag(k))) continue;
        text += LevelLineFilter(level).substr(0, kLevelTextMost) + "}";
        lines.push_back(text);
        text.clear();
      }
      if (!text.empty()) lines.push_back(text);
    }
  }
  return lines;
}

std::vector<std::string> AdaptiveBodyLines(const std::vector<std::string>& okLines, bool sizesAreNumbers) {
  std::vector<std::string> lines;
  for (const std::string& line : okLines) {
    const bool sizeGlobal = line == "global out_width=out_width" || line == "global out_height=out_height";
    lines.push_back(sizeGlobal && sizesAreNumbers ? "" : line);
  }
  return lines;
}

std::vector<std::string> LevelScriptAndTrimLines(const std::vector<std::string>& levelScriptLines,
                                                 const std::vector<std::string>& trimLines, bool haveTrimFile,
                                                 const LevelSizes& sizes) {
  if (!haveTrimFile) return {};
  std::vector<std::string> lines;
  for (const std::string& line : levelScriptLines) lines.push_back(WithLevelSizes(line, sizes));
  lines.insert(lines.end(), trimLines.begin(), trimLines.end());
  return lines;
}

// The generated script lies in the job's work folder, so that the tools
// folder (shared by every job, and perhaps not writable) is only read.
std::string AdaptiveLevelScriptPath() { return ThisJob().workDir + "QMLF_Adaptive_LVL_ok_.avs"; }

void WriteAdaptiveLevelFunctions() {
  if (!AdaptiveLevelFilterChosen()) return;
  const LevelSizes sizes = LevelSizesOfTheWindow();
  std::vector<std::string> lines =
      AdaptiveLevelFunctionLines(ReadTextLines(scriptDir + "QMLF_Adaptive_LVL.avs"), ReadTextLines(LevelScriptPath()));
  for (std::string& line : lines) line = WithLevelSizes(line, sizes);
  WriteTextLines(AdaptiveLevelScriptPath(), lines);
  WriteVideoScriptLine("Import(\"" + scriptDir + "QMLF_Adaptive_LVL.avsi\")");
}

void WriteQmlImportLine() {
  const std::string filter = JobChoices().filter;
  if (Contains(filter, "QML") && !Contains(filter, kAdaptiveFilter))
    WriteVideoScriptLine("Import(\"" + scriptDir + filter + ".avs\")");
}

void WriteAdaptiveLevelBody() {
  if (JobChoices().filter != kAdaptiveFilter) return;
  const bool sizesAreNumbers = JobChoices().outputWidth == "Original" || JobChoices().manualCropResize;
  WriteVideoScriptLines(AdaptiveBodyLines(ReadTextLines(AdaptiveLevelScriptPath()), sizesAreNumbers));
}

void WriteQmStatisticsLine(const std::string& scriptFileName) {
  if (scriptFileName != "QMtrim.avs" || FileExists(ThisJob().workDir + "statfile.txt")) return;
  WriteVideoScriptLine("QMwritefile(\"" + ThisJob().workDir +
                       "statfile.txt\",chroma=true,Ysc=255,thSCD1=600,thSCD2=130)");
}

void WriteLevelScriptAndTrimLines() {
  if (!JobChoices().useQmtrim) return;
  const std::string trimFile = ThisJob().workDir + "t.txt";
  WriteVideoScriptLines(LevelScriptAndTrimLines(ReadTextLines(LevelScriptPath()), ReadTextLines(trimFile),
                                                FileExists(trimFile), LevelSizesOfTheWindow()));
}

}  // namespace tolvana
