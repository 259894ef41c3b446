// Interlace analysis: the two measurement scripts, their encodes and the decisions.
#include "job/interlace/interlace_analysis.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/source_lines.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/deinterlace_code.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/runs_ahead.h"
#include "job/services/source_type.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

std::vector<std::string> PluginLines(std::initializer_list<const char*> plugins) {
  std::vector<std::string> lines;
  for (const char* plugin : plugins) lines.push_back("LoadPlugin(\"" + filterDir + plugin + "\")");
  if (FileExists(filterDir + "FFMS2.dll")) lines.push_back("LoadPlugin(\"" + filterDir + "FFMS2.dll\")");
  return lines;
}

void AppendCommonBody(std::vector<std::string>& lines, bool combingScript) {
  lines.push_back("function Comptest(clip c, float percent)");
  lines.push_back("{");
  lines.push_back("frange=floor(15./(percent/100.))");
  lines.push_back(combingScript ? "Return SelectRangeEvery(c, frange, 15)" : "Return SelectRangeEvery(c, frange,15)");
  lines.push_back("}");
  lines.push_back("last=movie");
  lines.push_back("file=\"" + ThisJob().workDir + (combingScript ? "interlaced.log" : "ff_interlace.log") + "\"");
}

// The whole-number value of the frame count text ("" and non-numbers give 0).
long FrameCount() { return std::strtol(ThisJob().source.frameCountText.c_str(), nullptr, 10); }

// The lines of a log; a missing log is created empty.
std::vector<std::string> ReadLog(const std::string& path) {
  if (std::FILE* file = OpenFileReadWrite(path)) std::fclose(file);
  return ReadTextLines(path);
}

// The text of a line before the first "-" (n = 1) or between the first and the second (n = 2).
std::string DashField(const std::string& line, int n) {
  const std::size_t first = line.find('-');
  if (n == 1) return line.substr(0, first);
  if (first == std::string::npos) return "";
  const std::size_t second = line.find('-', first + 1);
  return line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

float NumberOf(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

std::string Percent(std::int32_t count) {
  const InterlaceSections& counts = ThisJob().interlace;
  // No section analysed: the percentage reads as 0.
  const double value = counts.analysedSections == 0 ? 0.0 : count * 100.0 / counts.analysedSections;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

int IntegerPercent(std::int32_t count) { return count * 100 / ThisJob().interlace.analysedSections; }

std::string X264Path() { return toolsDir + "encoder/x264.exe"; }

const char* const kPlainPair[] = {"movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                                  "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie"};

// The test's plug-in and source lines; the combing script also converts an
// imported script's own last clip.
std::vector<std::string> TestOpeningLines(bool combingScript) {
  std::string extension;
  const std::size_t dot = ThisJob().source.sourcePath.rfind('.');
  const std::size_t slash = ThisJob().source.sourcePath.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    for (char c : ThisJob().source.sourcePath.substr(dot + 1)) extension += ToLowerAscii(c);
  ThisJob().source.sourceExtension = extension;

  std::vector<std::string> lines;
  for (const char* plugin : {"decomb.dll", "dgdecode.dll", "TIVTC.dll", "DGAVCDecode.dll"})
    lines.push_back("LoadPlugin(\"" + filterDir + plugin + "\")");
  static const char* const kDirectShow[] = {"avi", "vob", "mkv", "dv", "mp4", "ts", "m2v", "mpg", "mpeg", "m2ts"};
  bool directShow = false;
  for (const char* e : kDirectShow) directShow = directShow || extension == e;
  if (directShow) {
    lines.push_back("movie = Directshowsource(\"" + ThisJob().source.sourcePath + "\",audio=false)");
    for (const char* line : kPlainPair) lines.push_back(line);
  } else if (extension == "d2v") {
    lines.push_back("movie = mpeg2source(\"" + ThisJob().source.sourcePath + "\")");
  } else if (extension == "dga") {
    lines.push_back("movie = AVCSource(\"" + ThisJob().source.sourcePath + "\")");
  } else if (extension == "ifo") {
    const std::string folder = slash == std::string::npos ? "" : ThisJob().source.sourcePath.substr(0, slash + 1);
    const std::string name =
        slash == std::string::npos ? ThisJob().source.sourcePath : ThisJob().source.sourcePath.substr(slash + 1);
    const std::string base = name.size() > 6 ? name.substr(0, name.size() - 6) : "";
    lines.push_back("movie = directshowsource(\"" + folder + base + "_1.vob\",audio=false)");
  } else if (extension == "avs") {
    const std::string import = "movie=Import(\"" + ThisJob().source.sourcePath + "\")";
    if (combingScript) {
      lines = {import, "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
               "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last"};
    } else {
      lines.push_back(import);
    }
  }
  for (const char* line : kPlainPair) lines.push_back(line);
  return lines;
}

const char* const kCombingMeasureLines[] = {"Global sep=\"-\"",
                                            "Global diff=1.0",
                                            "Global a=true",
                                            "function IsMoving() {",
                                            "Global b = (diff < 1.0) ? false : true}",
                                            "c = last",
                                            "Global clip = last",
                                            "c = WriteFile(c, file, \"a\", \"sep\", \"b\")",
                                            "c = FrameEvaluate(c,\"Global a = IsCombedTIVTC(clip, cthresh=9)\")",
                                            "c = FrameEvaluate(c,\"IsMoving\")",
                                            "c = FrameEvaluate(c,\"Global diff = YDifferenceFromPrevious(clip)\")",
                                            "crop(c,0,0,32,32)"};

const char* const kFieldOrderMeasureLines[] = {
    "Global sep=\"-\"",
    "d = last",
    "Global abff = d.assumebff().separatefields()",
    "Global atff = d.assumetff().separatefields()",
    "c = d.loop(2)",
    "c = WriteFile(c, file, \"diffa\", \"sep\", \"diffb\")",
    "c = FrameEvaluate(c,\"Global diffa = 0.50*YDifferenceFromPrevious(abff) + "
    "0.25*UDifferenceFromPrevious(abff) + 0.25*VDifferenceFromPrevious(abff)\")",
    "c = FrameEvaluate(c,\"Global diffb = 0.50*YDifferenceFromPrevious(atff) + "
    "0.25*UDifferenceFromPrevious(atff) + 0.25*VDifferenceFromPrevious(atff)\")",
    "crop(c,0,0,32,32)"};

// Matching "AUTO" rules' messages, in order.
std::vector<std::string> AutoRuleMessages() {
  const InterlaceSections& counts = ThisJob().interlace;
  std::vector<std::string> messages;
  if (counts.analysedSections == 0) return messages;
  if (IntegerPercent(counts.telecinedSections) >= 60) messages.push_back("The Movie is declared to telecined");
  if (IntegerPercent(counts.progressiveSections) >= 95) messages.push_back("The Movie is declared to progressive");
  if (IntegerPercent(counts.interlacedSections) >= 55) messages.push_back("The Movie is declared to interlaced");
  return messages;
}

void RunOneAndWait(const char* script, const char* output) {
  const int run = StartProgram(X264Path(), InterlaceEncodeArguments(script, output), "", 0);
  SetProcessIdlePriority("x264.exe");
  MinimiseNextWindowIfTitleMatches("x264.exe");
  if (run == 0) return;
  WaitProgram(run);
  CloseProgram(run);
}

// The job's two scripts.
std::vector<AheadFile> AnalysisFiles() {
  return {{ThisJob().workDir + "createautodeintmovie.avs", InterlaceCombingScriptLines()},
          {ThisJob().workDir + "autodeint_ff_movie.avs", InterlaceFieldOrderScriptLines()}};
}

// Both scripts played through x264 at once.
std::vector<int> StartAnalysisRuns(int startFlags) {
  const struct {
    const char* script;
    const char* output;
  } kRuns[] = {{"autodeint_ff_movie.avs", "autodeint_ff_movie.mp4"},
               {"createautodeintmovie.avs", "createautodeintmovie.mp4"}};
  std::vector<int> runs;
  for (const auto& run : kRuns) {
    runs.push_back(
        StartProgram(X264Path(), InterlaceEncodeArguments(run.script, run.output), ThisJob().workDir, startFlags));
    SetProcessIdlePriority("x264.exe");
    MinimiseNextWindowIfTitleMatches("x264.exe");
  }
  return runs;
}

// The job's runs, when they were started before the stage.
RunsAhead analysisAhead;

void SetFieldOrder(const FieldOrderFinding& order) {
  ThisJob().detectedFieldOrder = order.order;
  ThisJob().fieldOrder = order.order == 1 ? "1" : order.order == 0 ? "0" : "-1";
}

}  // namespace

std::vector<std::string> InterlaceCombingScriptLines() {
  std::vector<std::string> lines;
  if (ThisJob().source.sourceType == SourceAviSynthScript) {
    lines = {"movie=Import(\"" + ThisJob().source.sourcePath + "\")",
             "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
             "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last"};
  } else {
    lines = PluginLines({"dgdecode.dll", "decomb.dll", "TIVTC.dll", "DGAVCDecode.dll"});
    for (const std::string& line :
         SourceLines(VideoScriptSourceRows(), ThisJob().source.sourceType, ThisJob().source.sourceFilter))
      lines.push_back(line);
  }
  AppendCommonBody(lines, true);
  for (const char* line : kCombingMeasureLines) lines.push_back(line);
  lines.push_back(FrameCount() <= 4000 ? "SelectRangeEvery(15,15)" : "Comptest(3)");
  return lines;
}

std::vector<std::string> InterlaceFieldOrderScriptLines() {
  std::vector<std::string> lines = PluginLines({"dgdecode.dll", "decomb.dll", "DGAVCDecode.dll"});
  if (ThisJob().source.sourceType == SourceAviSynthScript) {
    lines.push_back("movie=Import(\"" + ThisJob().source.sourcePath + "\")");
  } else {
    for (const std::string& line :
         SourceLines(VideoScriptSourceRows(), ThisJob().source.sourceType, ThisJob().source.sourceFilter))
      lines.push_back(line);
  }
  AppendCommonBody(lines, false);
  for (const char* line : kFieldOrderMeasureLines) lines.push_back(line);
  lines.push_back(FrameCount() <= 1000 ? "SelectRangeEvery(15,15)" : "Comptest(1)");
  return lines;
}

std::string InterlaceEncodeArguments(const std::string& scriptName, const std::string& outputName) {
  return " --threads 0 --bitrate 200 --thread-input --trellis 0 --no-cabac --merange 4 --subme 1 --no-chroma-me "
         "--partitions none --me dia --sar 1:1 --progress --no-psnr --output \"" +
         ThisJob().workDir + outputName + "\" \"" + ThisJob().workDir + scriptName + "\"";
}

FieldOrderFinding DecideFieldOrder(const std::vector<std::string>& lines) {
  FieldOrderFinding f;
  int tffVotes = 0;
  int bffVotes = 0;
  int inBlock = 0;
  for (const std::string& line : lines) {
    ++inBlock;
    if (inBlock > 1) {
      const float a = NumberOf(DashField(line, 1));
      const float b = NumberOf(DashField(line, 2));
      if (b < a) ++tffVotes;
      if (a < b) ++bffVotes;
    }
    if (inBlock == 10) {
      if (tffVotes > bffVotes && bffVotes == 0) ++f.tffBlocks;
      if (bffVotes > tffVotes && tffVotes == 0) ++f.bffBlocks;
      tffVotes = bffVotes = inBlock = 0;
    }
  }
  const double t = (2.0 * f.tffBlocks + 2.0 * f.bffBlocks) / 100 * 30;
  if (f.bffBlocks < t) {
    f.order = 1;
    f.message = "Source is declared tff by a margin of " + std::to_string(f.tffBlocks) + "/" +
                std::to_string(f.bffBlocks) + ".";
  } else if (f.tffBlocks < t) {
    f.order = 0;
    f.message = "Source is declared bff by a margin of " + std::to_string(f.bffBlocks) + "/" +
                std::to_string(f.tffBlocks) + ".";
  } else {
    f.order = -1;
    f.message = "Source is hybrid bff and tff at " + std::to_string(f.bffBlocks) + " bff and " +
                std::to_string(f.tffBlocks) + " tff.";
  }
  return f;
}

void ResetInterlaceCounters() { ThisJob().interlace = {}; }

void CountInterlaceSections(const std::vector<std::string>& lines) {
  InterlaceSections& counts = ThisJob().interlace;
  counts.analysedSections = 0;
  int n = 0;
  for (const std::string& line : lines) {
    if (DashField(line, 1) == "true") ++counts.sectionCombedFrames;
    if (DashField(line, 2) == "true") ++counts.sectionSecondFlagFrames;
    ++n;
    if (n > 5) {
      counts.sectionCombedFrames = counts.sectionSecondFlagFrames = n = 0;
    }
    if (n == 5 && counts.sectionSecondFlagFrames == 5) {
      switch (counts.sectionCombedFrames) {
        case 0:
          ++counts.progressiveSections;
          break;
        case 1:
          ++counts.interlacedSections;
          ++counts.sectionsCombed1;
          break;
        case 2:
          ++counts.telecinedSections;
          ++counts.sectionsCombed2;
          break;
        case 3:
          ++counts.interlacedSections;
          ++counts.sectionsCombed3;
          break;
        case 4:
          ++counts.interlacedSections;
          ++counts.sectionsCombed4;
          break;
        default:
          ++counts.interlacedSections;
          ++counts.sectionsCombed5;
          break;
      }
      ++counts.analysedSections;
      counts.sectionCombedFrames = counts.sectionSecondFlagFrames = n = 0;
    }
  }
}

std::vector<std::string> InterlaceReportLines() {
  const InterlaceSections& counts = ThisJob().interlace;
  const std::string nine(9, ' ');
  auto movement = [&nine](const char* label, std::int32_t count) {
    return std::string(label) + Percent(count) + "%" + nine + std::to_string(count);
  };
  return {"Advanced Deinterlace Routines Log",
          "Analyzed " + std::to_string(counts.analysedSections) + " sections of five frames",
          "Found Interlace Sections:  " + std::to_string(counts.interlacedSections) + " " +
              Percent(counts.interlacedSections) + "%",
          "Found Progressive Sections:" + std::to_string(counts.progressiveSections) + " " +
              Percent(counts.progressiveSections) + "%",
          "Found Telecined Sections:  " + std::to_string(counts.telecinedSections) + " " +
              Percent(counts.telecinedSections) + "%",
          movement("Found Zero  Mov:  ", counts.progressiveSections),
          movement("Found One   Mov:  ", counts.sectionsCombed1),
          movement("Found Two   Mov:  ", counts.sectionsCombed2),
          movement("Found Three Mov:  ", counts.sectionsCombed3),
          movement("Found Four  Mov:  ", counts.sectionsCombed4),
          movement("Found Five  Mov:  ", counts.sectionsCombed5)};
}

void ReportAndDecideDeinterlacing(const FieldOrderFinding& order, const std::string& choice) {
  const InterlaceSections& counts = ThisJob().interlace;
  LogLine(order.message);
  for (const std::string& line : InterlaceReportLines()) LogLine(line);
  if (counts.analysedSections == 0) return;
  if (choice == "AUTO") {
    for (const std::string& message : AutoRuleMessages()) {
      LogLine(message);
      ThisJob().deinterlaceCode = message == "The Movie is declared to telecined"     ? DeinterlaceTelecined
                                  : message == "The Movie is declared to progressive" ? DeinterlaceProgressive
                                                                                      : DeinterlaceInterlaced;
    }
  } else if (choice == "Safe" && IntegerPercent(counts.progressiveSections) <= 95) {
    ChangeJobChoice(GadgetHqDeinterlace, &JobSettings::hqDeinterlace, true);
    if (IntegerPercent(counts.telecinedSections) > IntegerPercent(counts.interlacedSections)) {
      LogLine("The Movie is declared to telecined");
      ThisJob().deinterlaceCode = DeinterlaceTelecined;
    } else {
      LogLine("The Movie is declared to interlaced");
      ThisJob().deinterlaceCode = DeinterlaceInterlaced;
    }
  }
}

void StartInterlaceAnalysisAhead() {
  analysisAhead.Start(AnalysisFiles(),
                      {ThisJob().workDir + "interlaced.log", ThisJob().workDir + "ff_interlace.log",
                       ThisJob().workDir + "createautodeintmovie.mp4", ThisJob().workDir + "autodeint_ff_movie.mp4"},
                      StartAnalysisRuns);
}

void DropInterlaceAnalysisAhead() { analysisAhead.Drop(); }

void AnalyseInterlacing() {
  gui::SetText(StatusBarMain, "Determining Field Order and Frame Pattern (Deinterlace Analysis)");
  ThisJob().fieldOrder = "unk";
  ResetInterlaceCounters();

  analysisAhead.TakeOrRun(AnalysisFiles(), StartAnalysisRuns);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const FieldOrderFinding order = DecideFieldOrder(ReadLog(ThisJob().workDir + "ff_interlace.log"));
  SetFieldOrder(order);
  CountInterlaceSections(ReadLog(ThisJob().workDir + "interlaced.log"));
  ReportAndDecideDeinterlacing(order, JobChoices().deinterlacer);

  // Both encodes are thrown away once their logs are read. The field-order
  // one must not stay either: the muxer takes every .mp4 of the work folder
  // of an AVI or MKV source for an audio track.
  DeleteFile(ThisJob().workDir + "createautodeintmovie.mp4");
  DeleteFile(ThisJob().workDir + "autodeint_ff_movie.mp4");
}

std::vector<std::string> InterlaceTestCombingScriptLines() {
  std::vector<std::string> lines = TestOpeningLines(true);
  AppendCommonBody(lines, true);
  for (const char* line : kCombingMeasureLines) lines.push_back(line);
  lines.push_back("Comptest(20)");
  return lines;
}

std::vector<std::string> InterlaceTestFieldOrderScriptLines() {
  std::vector<std::string> lines = TestOpeningLines(false);
  AppendCommonBody(lines, false);
  for (const char* line : kFieldOrderMeasureLines) lines.push_back(line);
  lines.push_back("Comptest(15)");
  return lines;
}

std::string InterlaceTestReport(const FieldOrderFinding& order) {
  const InterlaceSections& counts = ThisJob().interlace;
  const std::string cr = "\r";
  auto movement = [&cr](const char* label, std::int32_t count, int blanks) {
    return std::string(label) + Percent(count) + "%" + std::string(blanks, ' ') + std::to_string(count) + cr;
  };
  std::string r = order.message + cr;
  r += "Analyzed " + std::to_string(counts.analysedSections) + " sections of five frames" + cr;
  r += "Found Interlace Sections:  " + std::to_string(counts.interlacedSections) + " " +
       Percent(counts.interlacedSections) + "%" + cr;
  r += "Found progressive Sections:" + std::to_string(counts.progressiveSections) + " " +
       Percent(counts.progressiveSections) + "%" + cr;
  r += "Found Telecined Sections:  " + std::to_string(counts.telecinedSections) + " " +
       Percent(counts.telecinedSections) + "%" + cr;
  r += movement("Found Zero  Mov:  ", counts.progressiveSections, 9);
  r += movement("Found One   Mov:  ", counts.sectionsCombed1, 9);
  r += movement("Found Two   Mov:  ", counts.sectionsCombed2, 8);
  r += movement("Found Three Mov:  ", counts.sectionsCombed3, 9);
  r += movement("Found Four  Mov:  ", counts.sectionsCombed4, 9);
  r += movement("Found Five  Comb:  ", counts.sectionsCombed5, 8);
  for (const std::string& message : AutoRuleMessages()) r += cr + message;
  return r;
}

void RunInterlaceTest(int /*threadValue*/) {
  ThisJob().fieldOrder = "unk";
  ResetInterlaceCounters();
  gui::SetText(StatusBarMain, "Testing Interlace pattern");
  CreateDirectory(JobChoices().outputDir + "temp");
  ThisJob().workDir = JobChoices().outputDir + "temp/";

  WriteTextLines(ThisJob().workDir + "createautodeintmovie.avs", InterlaceTestCombingScriptLines());
  WriteTextLines(ThisJob().workDir + "autodeint_ff_movie.avs", InterlaceTestFieldOrderScriptLines());
  RunOneAndWait("createautodeintmovie.avs", "createautodeintmovie.mp4");
  RunOneAndWait("autodeint_ff_movie.avs", "autodeint_ff_movie.mp4");

  const FieldOrderFinding order = DecideFieldOrder(ReadLog(ThisJob().workDir + "ff_interlace.log"));
  SetFieldOrder(order);
  CountInterlaceSections(ReadLog(ThisJob().workDir + "interlaced.log"));
  const std::string report = InterlaceTestReport(order);
  gui::MessageBox("AutoDeint", "Process complete. \r" + report + "\r");
  WriteTextLines(ThisJob().workDir + "Deinterlacer_Analysis.log", {report});
  ThisJob().workDir = "";
}

}  // namespace tolvana
