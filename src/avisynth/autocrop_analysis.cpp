// Source properties and automatic crop measured through the analysis scripts.
#include "avisynth/autocrop_analysis.h"

#include <cstdio>

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/source_lines.h"
#include "avisynth/variable_rate_note.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/mediainfo_full_report.h"
#include "job/intake/mediainfo_report.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/runs_ahead.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

// A frame.txt shorter than this holds no usable line.
constexpr std::int64_t MinimumFrameReportBytes = 20;

// The blank- or comma-separated field `n` (1-based) of a line; "" beyond the last.
std::string Field(const std::string& line, char separator, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    start = line.find(separator, start);
    if (start == std::string::npos) return "";
    ++start;
  }
  const std::size_t end = line.find(separator, start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool FrameReportUsable() { return FileSize(ThisJob().workDir + "frame.txt") >= MinimumFrameReportBytes; }

std::string X264Path() { return toolsDir + "encoder/x264.exe"; }

// The two scripts and the throw-away movie each run writes: a file of its
// own for each, as both runs write at the same time.
constexpr struct {
  const char* script;
  const char* movie;
} kAnalysisRuns[] = {{"time.avs", "movielenght.mp4"}, {"time1.avs", "movielenght1.mp4"}};

// The files of one analysis attempt with the current source filter: both
// scripts, and their two command lines kept as a record (the runs are
// started directly).
std::vector<AheadFile> AttemptFiles() {
  const AnalysisScripts scripts = AnalysisScriptLines();
  std::vector<AheadFile> files = {{ThisJob().workDir + "time.avs", scripts.timeLines}};
  if (ThisJob().source.sourceType != SourceAviSynthScript)
    files.push_back({ThisJob().workDir + "time1.avs", scripts.cropLines});
  std::vector<std::string> commands;
  for (const auto& run : kAnalysisRuns)
    commands.push_back("\"" + X264Path() + "\" " + AnalysisEncodeArguments(run.script));
  files.push_back({ThisJob().workDir + "movielenght.bat", commands});
  return files;
}

// Both scripts played through x264 at once.
std::vector<int> StartAttemptRuns(int startFlags) {
  std::vector<int> runs;
  for (const auto& run : kAnalysisRuns) {
    runs.push_back(StartProgram(X264Path(), AnalysisEncodeArguments(run.script), ThisJob().workDir, startFlags));
    SetProcessIdlePriority("x264.exe");
    MinimiseNextWindowIfTitleMatches("x264.exe");
  }
  return runs;
}

// The first attempt's runs, when they were started before the stage.
RunsAhead attemptAhead;

// One analysis attempt with the current source filter: writes the scripts,
// plays both through x264 at once and reads what they left.
void RunAnalysisAttempt() {
  attemptAhead.TakeOrRun(AttemptFiles(), StartAttemptRuns);

  if (const std::optional<FrameReport> frame = ReadFrameReport(ReadTextLines(ThisJob().workDir + "frame.txt"))) {
    ThisJob().source.frameCountText = frame->frameCount;
    ThisJob().source.fpsText = frame->fps;
    ThisJob().source.sourceWidthText = frame->width;
    ThisJob().source.sourceHeightText = frame->height;
    ThisJob().source.durationSeconds = DurationSecondsOf(ThisJob().source.frameCountText, ThisJob().source.fpsText);
  }
  if (!JobChoices().manualCropResize && FileExists(ThisJob().workDir + "AutoCrop.log")) {
    if (const std::optional<AutocropReport> crop = ReadAutocropLog(ReadTextLines(ThisJob().workDir + "AutoCrop.log"))) {
      ThisJob().autocropLeftText = crop->left;
      ThisJob().autocropTopText = crop->top;
      ThisJob().croppedWidthText = crop->width;
      ThisJob().croppedHeightText = crop->height;
    }
  }
}

// The last resort: MediaInfo's full report of the source, redirected to frame.txt.
void ReadPropertiesFromMediaInfoReport() {
  ApplyPictureValues(ReadFullReport(RunMediaInfoFullReport("movielenght.bat")));
  ThisJob().source.durationSeconds = DurationSecondsOf(ThisJob().source.frameCountText, ThisJob().source.fpsText);
  LogLine("Aspect ratio:            " + ThisJob().source.sourceAspect);
}

}  // namespace

std::optional<FrameReport> ReadFrameReport(const std::vector<std::string>& lines) {
  if (lines.empty()) return std::nullopt;
  const std::string& line = lines.back();
  return FrameReport{Field(line, ' ', 1), Field(line, ' ', 2), Field(line, ' ', 3), Field(line, ' ', 4)};
}

std::optional<AutocropReport> ReadAutocropLog(const std::vector<std::string>& lines) {
  if (lines.empty()) return std::nullopt;
  const std::string& line = lines.back();
  const std::string first = Field(line, ',', 1);
  std::string height = Field(line, ',', 4);
  if (!height.empty()) height.pop_back();
  return AutocropReport{first.size() > 5 ? first.substr(5) : "", Field(line, ',', 2), Field(line, ',', 3), height};
}

std::optional<std::string> AssumeFpsRateFor(const std::string& fps) {
  static const struct {
    const char* contained;
    const char* rate;
  } kRates[] = {{"24", "24,1"}, {"25", "25,1"}, {"29", "30000,1001"}, {"23.9", "24000,1001"}};
  std::optional<std::string> rate;
  for (const auto& row : kRates)
    if (fps.find(row.contained) != std::string::npos) rate = row.rate;
  return rate;
}

std::string AnalysisEncodeArguments(const std::string& scriptName) {
  std::string movie = "movielenght.mp4";
  for (const auto& run : kAnalysisRuns)
    if (scriptName == run.script) movie = run.movie;
  return "--bitrate 200 --threads auto --thread-input --subme 1 --no-chroma-me --partitions none --me dia "
         "--sar 1:1 --progress --no-psnr --output \"" +
         ThisJob().workDir + movie + "\" \"" + ThisJob().workDir + scriptName + "\"";
}

AnalysisScripts AnalysisScriptLines() {
  AnalysisScripts s;
  if (ThisJob().source.sourceType == SourceAviSynthScript) {
    s.timeLines = {"Import(\"" + ThisJob().source.sourcePath + "\")",
                   "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
                   "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last",
                   "KillAudio()",
                   "filename=\"" + ThisJob().workDir + "frame.txt\"",
                   "sep=\" \"",
                   "WriteFile(filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\")",
                   "function Comptest(clip c, float percent)",
                   "{",
                   "frange=floor(14./(percent/100.))",
                   "Return SelectRangeEvery(c, frange, 14)",
                   "}",
                   "Comptest(1)",
                   "Comptest(1)"};
    return s;
  }
  auto both = [&s](const std::string& line) {
    s.timeLines.push_back(line);
    s.cropLines.push_back(line);
  };
  for (const char* plugin : {"dgdecode.dll", "autocrop.dll", "TIVTC.dll", "DGAVCDecode.dll"})
    both("LoadPlugin(\"" + filterDir + plugin + "\")");
  if (FileExists(filterDir + "FFMS2.dll")) both("LoadPlugin(\"" + filterDir + "FFMS2.dll\")");
  for (const std::string& line :
       SourceLines(AnalysisScriptSourceRows(), ThisJob().source.sourceType, ThisJob().source.sourceFilter))
    both(line);
  for (const std::string& line : GetOrderFunctionLines()) both(line);
  s.timeLines.push_back("filename=\"" + ThisJob().workDir + "frame.txt\"");
  s.timeLines.push_back("sep=\" \"");
  if (!JobChoices().manualCropResize) {
    const std::string multiple = JobChoices().mod16Crop ? "16" : "4";
    s.cropLines.push_back("autocrop(movie,mode=2,wmultof=" + multiple + ",hmultof=" + multiple +
                          ",samples=40,aspect=0,threshold=34,samplestartframe=0)");
  }
  if (ThisJob().source.sourceType == SourceContainer || ThisJob().source.sourceType == SourceDvrMs) {
    s.timeLines.push_back("global CHANNELS = Audiochannels(movie)");
    s.timeLines.push_back(
        "WriteFile(movie,filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\","
        "\"sep\",\"CHANNELS\")");
  } else {
    s.timeLines.push_back(
        "WriteFile(movie,filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\")");
  }
  both("Trim(0,10)");
  return s;
}

void StartSourceAnalysisAhead() {
  if (ThisJob().source.sourceType == SourceAudioOnly) return;
  std::vector<std::string> outputs = {ThisJob().workDir + "frame.txt", ThisJob().workDir + "AutoCrop.log"};
  for (const auto& run : kAnalysisRuns) outputs.push_back(ThisJob().workDir + run.movie);
  attemptAhead.Start(AttemptFiles(), outputs, StartAttemptRuns);
}

void DropSourceAnalysisAhead() { attemptAhead.Drop(); }

void AnalyseSourceAndAutocrop() {
  if (ThisJob().source.sourceType == SourceAudioOnly) return;
  gui::SetText(StatusBarMain, "Computing and analyzing movie parameters");

  RunAnalysisAttempt();
  while (!FrameReportUsable()) {
    if (ThisJob().source.sourceFilter == 1) {
      ThisJob().source.sourceFilter = 0;
      LogLine("Unable to determine movie properties , switched to DirectShowSource");
      DeleteFile(ThisJob().workDir + "time.avs");
    } else if (ThisJob().source.sourceFilter == 0) {
      LogLine("Unable to determine movie properties with DirectShowSource, switched to FFVideoSource");
      ThisJob().source.sourceFilter = 2;
    } else {
      break;
    }
    RunAnalysisAttempt();
  }
  if (!FrameReportUsable()) {
    LogLine("Unable to determine movie properties with FFVideoSource. Now analyzing with MediaInfo");
    if (ThisJob().source.sourceFilter == 2) ReadPropertiesFromMediaInfoReport();
  }

  LogLine("Number of Frames:        " + ThisJob().source.frameCountText);
  LogLine("Framerate:               " + ThisJob().source.fpsText);
  LogLine("Movie length in Seconds: " + std::to_string(ThisJob().source.durationSeconds));
  LogLine("Movie Width/Height:      " + ThisJob().source.sourceWidthText + "/" + ThisJob().source.sourceHeightText);
  if (HasMpeg2Project(ThisJob().source.sourceType))
    LogLine("DgIndex AR:              " + ThisJob().source.sourceAspect);
  if (FrameReportUsable()) LogVariableRateSource();

  // Each analysis decides the rate line anew: a source without one must not
  // keep the rate of the job before it.
  ThisJob().assumeFpsRate = AssumeFpsRateFor(ThisJob().source.fpsText).value_or("");
  for (const auto& run : kAnalysisRuns) DeleteFile(ThisJob().workDir + run.movie);
}

}  // namespace tolvana
