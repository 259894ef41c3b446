// The tail of the video script.
#include "avisynth/script_tail.h"

#include "app/state/gadgets.h"
#include "app/state/path_text.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/video_script_audio.h"
#include "avisynth/video_script_file.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

struct DegrainRow {
  const char* choice;
  std::vector<const char*> lines;
};

// Motion-compensated denoising over one, two or three frames each way.
const DegrainRow kDegrainRows[] = {
    {"MVDegrain1",
     {"backward_vec2 = last.MVAnalyse(isb = true, delta = 2, pel = 2, overlap=4, sharp=2, idx = 1)",
      "forward_vec2 = last.MVAnalyse(isb = false, delta = 2, pel = 2, overlap=4, sharp=2, idx = 1)",
      "last.MVDegrain1(backward_vec2,forward_vec2,thSAD=400,idx=1)"}},
    {"MVDegrain2",
     {"backward_vec2 = last.MVAnalyse(isb = true, delta = 2, pel = 2, overlap=4, sharp=1, idx = 1)",
      "backward_vec1 = last.MVAnalyse(isb = true, delta = 1, pel = 2, overlap=4, sharp=1, idx = 1)",
      "forward_vec1 = last.MVAnalyse(isb = false, delta = 1, pel = 2, overlap=4, sharp=1, idx = 1)",
      "forward_vec2 = last.MVAnalyse(isb = false, delta = 2, pel = 2, overlap=4, sharp=1, idx = 1)",
      "last.MVDegrain2(backward_vec1,forward_vec1,backward_vec2,forward_vec2,thSAD=400,idx=1)"}},
    {"MVDegrain3",
     {"backward_vec3 = last.MVAnalyse(isb = true, delta = 3, pel = 2, overlap=2, sharp=1, idx = 1)",
      "backward_vec2 = last.MVAnalyse(isb = true, delta = 2, pel = 2, overlap=2, sharp=1, idx = 1)",
      "backward_vec1 = last.MVAnalyse(isb = true, delta = 1, pel = 2, overlap=2, sharp=1, idx = 1)",
      "forward_vec1 = last.MVAnalyse(isb = false, delta = 1, pel = 2, overlap=2, sharp=1, idx = 1)",
      "forward_vec2 = last.MVAnalyse(isb = false, delta = 2, pel = 2, overlap=2, sharp=1, idx = 1)",
      "forward_vec3 = last.MVAnalyse(isb = false, delta = 3, pel = 2, overlap=2, sharp=1, idx = 1)",
      "last.MVDegrain3(backward_vec1,forward_vec1,backward_vec2,forward_vec2,backward_vec3,forward_vec3,thSAD=300,"
      "idx=1)"}},
};

const std::vector<const char*> kMvDenoiseLines = {
    "backward_vec2 = last.MVAnalyse(isb = true, lambda = 1000, delta = 2, pel = 2, idx = 1)",
    "backward_vec1 = last.MVAnalyse(isb = true, lambda = 1000, delta = 1, pel = 2, idx = 1)",
    "forward_vec1 = last.MVAnalyse(isb = false, lambda = 1000, delta = 1, pel = 2, idx = 1)",
    "forward_vec2 = last.MVAnalyse(isb = false, lambda = 1000, delta = 2, pel = 2, idx = 1)",
    "last.MVDenoise(backward_vec2,backward_vec1,forward_vec1,forward_vec2,tht=10,thSAD=300)"};

// The extensions of external subtitles that VSFilter's TextSub renders.
const char* const kTextSubExtensions[] = {"srt", "ssa", "ass", "sub", "smi", "psb", "usf", "ssf"};

void Append(std::vector<std::string>& lines, const std::vector<const char*>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

}  // namespace

std::vector<std::string> FilterLines(const std::string& filter) {
  if (filter == "NONE") return {};
  return {Contains(filter, "QML") ? filter + "()" : filter};
}

std::vector<std::string> DenoiseLines(const DenoiseChoice& choice) {
  std::vector<std::string> lines;
  if (choice.greyscale) lines.push_back("Greyscale()");
  if (choice.limiter) lines.push_back("Limiter()");
  if (choice.mvDenoise) Append(lines, kMvDenoiseLines);
  for (const DegrainRow& row : kDegrainRows)
    if (choice.mvDegrain == row.choice) Append(lines, row.lines);
  return lines;
}

std::vector<std::string> FrameRateChangeLines(const std::string& mode, const std::string& value) {
  if (mode == "NONE" || value == "NONE") return {};
  if (!Contains(mode, "MVFlow")) return {mode + "(" + value + ")"};
  if (!Contains(mode, "MVFlowFps")) return {};
  std::vector<std::string> lines = {"backward_vec = last.MVAnalyse(isb = true, truemotion=true, pel=2, idx=1)",
                                    "forward_vec = last.MVAnalyse(isb = false, truemotion=true, pel=2, idx=1)"};
  // The value is a rate in hundredths ("2500") or a fraction ("24000,1001"),
  // whose denominator is given as den= (a bare ",1001" after num= would not parse).
  const std::size_t comma = value.find(',');
  const std::string num = value.substr(0, comma);
  const std::string den = comma == std::string::npos ? "100" : value.substr(comma + 1);
  if (!Contains(mode, "MVFlowFps2")) {
    lines.push_back("last.MVFlowFps(backward_vec, forward_vec, num=" + num + ", den=" + den + ", ml=100, idx=1)");
    return lines;
  }
  Append(lines, {"cropped = last.crop(4,4,-4,-4) # by half of block Size 8",
                 "backward_vec2 = last.MVAnalyse(isb = true, truemotion=true, pel=2, idx=2)",
                 "forward_vec2 = last.MVAnalyse(isb = false, truemotion=true, pel=2, idx=2)"});
  lines.push_back("last.MVFlowFps2(backward_vec,forward_vec,backward_vec2,forward_vec2,num=" + num + ",den=" + den +
                  ",idx2=2)");
  return lines;
}

std::vector<std::string> SubtitleLines(const std::string& trackChoice, const std::string& outputName,
                                       const std::string& externalPath) {
  std::vector<std::string> lines;
  if (trackChoice != "NONE") lines.push_back("VobSub(\"" + ThisJob().workDir + outputName + ".idx\")");
  if (externalPath.empty()) return lines;
  const std::string extension = ExtensionOfPath(externalPath);
  if (extension == "idx") lines.push_back("VobSub(\"" + externalPath + "\")");
  for (const char* text : kTextSubExtensions)
    if (extension == text) lines.push_back("TextSub(\"" + externalPath + "\")");
  return lines;
}

void WriteFilterLine() { WriteVideoScriptLines(FilterLines(JobChoices().filter)); }

void WriteDenoiseAndFrameRateLines() {
  WriteVideoScriptLines(
      DenoiseLines({JobChoices().avsGreyscale, JobChoices().limiter, JobChoices().mvDenoise, JobChoices().mvDegrain}));
  WriteVideoScriptLines(FrameRateChangeLines(JobChoices().changeFpsMode, JobChoices().changeFpsValue));
}

void WriteSubtitleAndTrimLines(const std::string& scriptFileName) {
  if ((scriptFileName == "movie.avs" || scriptFileName == "hgmovie.avs") && JobChoices().burnSubtitle) {
    std::string external = JobChoices().externalSubtitlePath;
    if (!IsSafePathText(external)) {
      // A double quote or line break in the name would end the file name in the script.
      LogLine("External subtitle not burnt in: its name holds a double quote or control character: " + external);
      external.clear();
    }
    const std::string track = JobChoices().subtitleTracks[0].track;
    const std::vector<std::string> lines = SubtitleLines(track, JobChoices().outputName, external);
    if (!external.empty() && lines.size() == (track != "NONE" ? 1u : 0u))
      LogLine("External subtitle not burnt in: no filter burns in a file of its extension: " + external);
    WriteVideoScriptLines(lines);
  }
  if (!JobChoices().trimEndFrame.empty()) WriteVideoScriptLine("Trim(0," + JobChoices().trimEndFrame + ")");
}

void WriteColourTweakAndLastLines() {
  const std::string conversion = JobChoices().colorConversion;
  if (conversion != "NONE") WriteVideoScriptLine(conversion);
  if (JobChoices().tweakEnabled == "s")
    WriteVideoScriptLine("Tweak(hue=" + JobChoices().tweakHue + ",sat=" + JobChoices().tweakSaturation +
                         ",bright=" + JobChoices().tweakBrightness + ",cont=" + JobChoices().tweakContrast + ")");
  if (JobChoices().useLastAvsLine) WriteVideoScriptLine(JobChoices().lastAvsLine);
}

void WriteClosingLines(const std::string& scriptFileName) {
  // The WMV encoder reads picture and sound from the one script; a source
  // without sound leaves the picture alone, which AudioDub would refuse.
  if (JobChoices().audioTracks[0].codec == "WMV" && scriptFileName != "resmovie.avs") {
    WriteAudioScriptLines();
    WriteVideoScriptLine("HasAudio(audio) ? AudioDub(audio,last) : last");
  }
  if (scriptFileName == "movie.avs" && JobChoices().filter == "NONE" && JobChoices().resizer == "NONE" &&
      !JobChoices().useQmtrim)
    WriteVideoScriptLine("return last");
}

}  // namespace tolvana
