// The video script: its frame (plug-ins, base.avs blocks, imports), the
// source lines, the deinterlacing, the crop, aspect and resize lines, and
// the tail of filters, subtitles, colour and sound, in their fixed order.
#include "avisynth/write_avisynth_script.h"

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/crop_aspect_resize.h"
#include "avisynth/deinterlace_lines.h"
#include "avisynth/qmtrim_script_lines.h"
#include "avisynth/sample_selection.h"
#include "avisynth/script_check.h"
#include "avisynth/script_tail.h"
#include "avisynth/source_lines.h"
#include "avisynth/video_script_audio.h"
#include "avisynth/video_script_file.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// A file name that can stand between the double quotes of a script line: a
// double quote or a control character in it would change what the line does.
bool SafeInScriptText(const std::string& name) {
  for (unsigned char c : name)
    if (c == '"' || c < 32 || c == 127) return false;
  return true;
}

// The names of the files (not folders) of `folder` that match `pattern`, in
// the order of the listing.
std::vector<std::string> ListedFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : ListDirectory(folder, pattern))
    if (!entry.isDirectory && SafeInScriptText(entry.name)) names.push_back(entry.name);
  return names;
}

std::string WithoutEvery(std::string text, const std::string& what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

// Section 20: a script source keeps only the tail of the script.
void RestartForScriptSource(const std::string& scriptFileName) {
  CreateVideoScript(ThisJob().workDir + scriptFileName);
  if (scriptFileName == "resmovie.avs") {
    WriteVideoScriptLine("movie = Import(\"" + ThisJob().source.sourcePath + "\")");
    WriteVideoScriptLine("isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie");
    WriteVideoScriptLine("isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie");
  } else if (scriptFileName == "movie.avs") {
    WriteVideoScriptLine("Import(\"" + ThisJob().source.sourcePath + "\")");
    WriteVideoScriptLine("isRGB(last) ? ConvertToYV12(last,interlaced=true) : last");
    WriteVideoScriptLine("isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last");
  }
}

}  // namespace

std::vector<std::string> PluginLoadLines() {
  std::vector<std::string> lines;
  for (const std::string& name : ListedFiles(filterDir, "*.dll"))
    lines.push_back("LoadPlugin(\"" + filterDir + name + "\")");
  for (const std::string& name : ListedFiles(toolsDir + "Cfilter", "*.dll"))
    lines.push_back("LoadCPlugin(\"" + toolsDir + "Cfilter/" + name + "\")");
  for (const std::string& name : ListedFiles(toolsDir + "VirtualDubPlugins", "*.vdf"))
    lines.push_back("LoadVirtualDubPlugin(\"" + toolsDir + "VirtualDubPlugins/" + name + "\",\"" +
                    WithoutEvery(name, ".vdf") + "\")");
  return lines;
}

std::vector<std::string> FilterImportLines() {
  std::vector<std::string> lines;
  for (const std::string& name : ListedFiles(filterDir, "*.avsi")) {
    // Scripts whose name holds "qmf" from the ninth character on belong to the QMtrim levels.
    if (name.find("qmf", 8) != std::string::npos) continue;
    lines.push_back("Import(\"" + filterDir + name + "\")");
  }
  return lines;
}

void WriteAviSynthScript(const std::string& scriptFileName) {
  if (ThisJob().source.fpsText.empty()) ThisJob().source.fpsText = "25.00000";
  CreateVideoScript(ThisJob().workDir + scriptFileName);
  EnsureBaseAvs();

  // Frame: plug-ins, user blocks and imports.
  WriteVideoScriptLines(PluginLoadLines());
  CopyBaseAvsBlock("#loadpluginstart", "#loadpluginend");
  WriteVideoScriptLines(FilterImportLines());
  CopyBaseAvsBlock("#importstart", "#importend");

  // Source.
  ThisJob().mpeg2CpuOption = Mpeg2CpuOption(JobChoices().deblock);
  WriteVideoScriptLines(
      SourceLines(VideoScriptSourceRows(), ThisJob().source.sourceType, ThisJob().source.sourceFilter));
  WriteVideoScriptLines(GetOrderFunctionLines());
  CopyBaseAvsBlock("#filter1start", "#filter1end");

  // The QMtrim level functions and imports.
  WriteAdaptiveLevelFunctions();
  WriteQmlImportLine();
  WriteDeinterlaceLines();

  // Crop, aspect and resize.
  WriteCropLines();
  WriteAspectAndSizeLines(scriptFileName);
  CopyBaseAvsBlock("#resizestart", "#resizeend");
  WriteResizeLine();
  CopyBaseAvsBlock("#filter2start", "#filter2end");
  WriteAdaptiveLevelBody();
  WriteFilterLine();

  if (ThisJob().source.sourceType == SourceAviSynthScript) RestartForScriptSource(scriptFileName);

  // The AutoResize sample: a share of the movie, through the QMtrim levels.
  // A script source has its sound read here too, though it is not dubbed in.
  if (scriptFileName == "resmovie.avs") {
    WriteVideoScriptLines(ComptestFunctionLines());
    WriteLevelScriptAndTrimLines();
    if (ThisJob().source.sourceType == SourceAviSynthScript) WriteAudioScriptLines();
    WriteVideoScriptLines(ComptestCallLines(JobChoices().customCompCheck, JobChoices().compCheckPercent));
  }

  // The tail: denoising, frame rate, the QMtrim statistics or levels,
  // subtitles, trim, colour, the user's last line and the sound of a WMV encode.
  WriteDenoiseAndFrameRateLines();
  WriteQmStatisticsLine(scriptFileName);
  if (scriptFileName != "resmovie.avs") WriteLevelScriptAndTrimLines();
  WriteSubtitleAndTrimLines(scriptFileName);
  WriteColorMatrixLine();
  WriteColourTweakAndLastLines();
  WriteClosingLines(scriptFileName);

  CloseVideoScript();
  if (JobChoices().allowAvsCheck) CheckAviSynthScript(scriptFileName);
}

}  // namespace tolvana
