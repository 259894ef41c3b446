// The preview's script.
#include "avisynth/preview_script.h"

#include "app/state/gadgets.h"
#include "app/state/path_text.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/source_lines.h"
#include "avisynth/write_avisynth_script.h"
#include "job/intake/source_analysis.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/deinterlace_code.h"
#include "job/services/job_record.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/text_template.h"

namespace tolvana {

namespace {

// The first title file of a DVD title set beside its IFO: VTS_01_0.IFO opens
// VTS_01_1.vob (the frameserver finds a file whatever the case of its name).
std::string FirstVobOfIfo(const std::string& ifoPath) {
  const std::string name = FileOfPath(ifoPath);
  return FolderOfPath(ifoPath) + name.substr(0, name.size() > 6 ? name.size() - 6 : 0) + "_1.vob";
}

struct PreviewRow {
  const char* code;
  bool hq;
  const char* project;     // d2v source, container not "WMV"
  const char* projectWmv;  // d2v source and a "WMV" container
  const char* other;       // any other source
};

// The codes whose lines are the preview's own; the rest are those of the
// video script. "" writes nothing.
const PreviewRow kPreviewRows[] = {
    {DeinterlaceTelecined, false, "movie = tfm(movie,d2v=\"{sourcePath}\",{tfmPostProcess}).tdecimate()",
     "movie = tfm(movie,d2v=\"{sourcePath}\",{tfmPostProcess}).tdecimate()", "movie = tfm(movie).tdecimate()"},
    {DeinterlaceTelecined, true, "movie = tfm(movie,d2v=\"{sourcePath}\",{tfmPostProcess}).tdecimate()",
     "movie = tfm(movie,d2v=\"{sourcePath}\",{tfmPostProcess}).tdecimate()", "movie = tfm(movie).tdecimate()"},
    {DeinterlacePartlyFilm, false, "movie = tfm(movie,d2v=\"{sourcePath}\").tdecimate(hybrid=3)",
     "movie = tfm(movie,d2v=\"{sourcePath}\").tdecimate(hybrid=3)", "movie = tfm(movie).tdecimate(hybrid=3)"},
    {DeinterlaceFilm, false, "movie = tfm(movie,d2v=\"{sourcePath}\",{tfmPostProcess}).tdecimate()", "",
     "movie = tfm(movie).tdecimate()"},
    {DeinterlaceFilm, true, "movie = tfm(movie,d2v=\"{sourcePath}\",{tfmPostProcess}).tdecimate()", "",
     "movie = tfm(movie).tdecimate()"},
    {DeinterlaceDecimatingAnime, false, "movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)",
     "movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)",
     "movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"},
    {DeinterlaceDecimatingAnime, true, "movie = tfm(movie,d2v=\"{sourcePath}\",mode=5,PP=5).tdecimate(mode=1,hybrid=1)",
     "", "movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"},
};

}  // namespace

DeinterlaceCodes PreviewDeinterlaceCodes() {
  const std::string deinterlacer = gui::GetText(GadgetDeinterlacer);
  DeinterlaceCodes codes{ThisJob().deinterlaceCode, ThisJob().fieldOrder, ""};
  if (deinterlacer == "AUTO" || deinterlacer == "Safe")
    codes.code = DeinterlaceProgressive;
  else if (const std::string code = DeinterlaceCodeOfChoice(deinterlacer); !code.empty())
    codes.code = code;
  const std::string order = gui::GetText(GadgetFieldOrder);
  codes.order = order == "AUTO" ? "-1" : FieldOrderOfChoice(order);
  if (codes.order.empty()) codes.order = ThisJob().fieldOrder.empty() ? "-1" : ThisJob().fieldOrder;
  if (gui::GetText(GadgetContainer) == "WMV" && codes.code == DeinterlacePartlyFilm) codes.code = DeinterlaceFilm;
  const std::string pp = gui::GetText(GadgetTfmPp);
  codes.tfmPostProcess = pp == "PP=6" ? "" : pp;
  return codes;
}

std::string PreviewSourceLine() {
  const std::string& ext = ThisJob().source.sourceExtension;
  if (ext == "d2v")
    return "movie = mpeg2source(\"" + ThisJob().source.sourcePath + "\"" +
           Mpeg2CpuOption(gui::GetState(GadgetDeblock)) + ")";
  if (ext == "dga") return "movie = AVCSource(\"" + ThisJob().source.sourcePath + "\")";
  if (ext == "ifo")
    return "movie = directshowsource(\"" + FirstVobOfIfo(ThisJob().source.sourcePath) + "\",audio=false)";
  if (ext == "avs") return "movie = import(\"" + ThisJob().source.sourcePath + "\").KillAudio()";
  return "movie = directshowsource(\"" + ThisJob().source.sourcePath + "\",audio=false)";
}

std::vector<std::string> PreviewDeinterlaceLines(const DeinterlaceCodes& codes, bool hqDeinterlace, bool d2v,
                                                 bool wmv) {
  for (const PreviewRow& row : kPreviewRows) {
    if (codes.code != row.code || row.hq != hqDeinterlace) continue;
    const std::string line =
        FillTemplate(!d2v  ? row.other
                     : wmv ? row.projectWmv
                           : row.project,
                     {{"sourcePath", ThisJob().source.sourcePath}, {"tfmPostProcess", codes.tfmPostProcess}});
    if (line.empty()) return {};
    return {line};
  }
  // Interlaced, partly interlaced and partly film with "HQ Deint" are
  // written as in the video script.
  return DeinterlaceLines(codes, hqDeinterlace, !d2v);
}

std::vector<std::string> PreviewScriptLines(bool reduce) {
  // The plug-ins of the filter folder (the C and VirtualDub plug-ins are the encode's).
  std::vector<std::string> lines;
  for (const std::string& line : PluginLoadLines())
    if (line.rfind("LoadPlugin(", 0) == 0) lines.push_back(line);
  const std::vector<std::string> imports = FilterImportLines();
  lines.insert(lines.end(), imports.begin(), imports.end());
  lines.push_back(PreviewSourceLine());
  lines.push_back("movie = isRGB(movie) ? ConvertToYV12(movie) : movie");
  lines.push_back("movie = isYUY2(movie) ? ConvertToYV12(movie) : movie");
  const std::vector<std::string> deinterlace =
      PreviewDeinterlaceLines(PreviewDeinterlaceCodes(), gui::GetState(GadgetHqDeinterlace) == 1,
                              ThisJob().source.sourceExtension == "d2v", gui::GetText(GadgetContainer) == "WMV");
  lines.insert(lines.end(), deinterlace.begin(), deinterlace.end());
  const std::string deinterlacer = gui::GetText(GadgetDeinterlacer);
  if (!IsDeinterlacerKeyword(deinterlacer)) lines.push_back(deinterlacer);
  lines.push_back("last = movie");
  const std::string filter = gui::GetText(GadgetFilter);
  if (filter != "NONE") lines.push_back(filter);
  const std::string lastLine = gui::GetText(GadgetLastAvsLine);
  if (!lastLine.empty()) lines.push_back(lastLine);
  if (reduce) lines.push_back("Reduceby2()");
  lines.push_back("return last");
  return lines;
}

bool WritePreviewScript(const std::string& path, bool reduce) {
  return WriteTextLines(path, PreviewScriptLines(reduce));
}

ProjectPicture ReadProjectPicture(const std::vector<std::string>& projectLines) {
  ProjectPicture picture;
  for (const std::string& line : projectLines) {
    if (line.rfind("Aspect_Ratio=", 0) == 0) picture.aspect = line.substr(13);
    if (line.rfind("Picture_Size=", 0) != 0) continue;
    const std::string size = line.substr(13);
    const std::size_t x = size.find('x');
    picture.width = size.substr(0, std::min<std::size_t>(x, 4));
    picture.height = x == std::string::npos ? "" : size.substr(x + 1);
  }
  return picture;
}

}  // namespace tolvana
