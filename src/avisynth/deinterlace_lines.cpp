// Deinterlacing and colour-matrix lines of the video script.
#include "avisynth/deinterlace_lines.h"

#include <algorithm>

#include "app/state/gadgets.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/video_script_file.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/deinterlace_code.h"
#include "job/services/job_record.h"
#include "job/services/source_type.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/text_template.h"

namespace tolvana {

namespace {

struct ChoiceCode {
  const char* choice;
  const char* code;  // "" keeps deinterlaceCode
};
const ChoiceCode kDeinterlacerChoices[] = {
    {"AUTO", ""},
    {"NONE", DeinterlaceProgressive},
    {"Safe", ""},
    {"Progressive", DeinterlaceProgressive},
    {"Interlaced", DeinterlaceInterlaced},
    {"Decimating", DeinterlaceTelecined},
    {"Film", DeinterlaceFilm},
    {"Partly Film", DeinterlacePartlyFilm},
    {"Decimating Anime", DeinterlaceDecimatingAnime},
    {"Partly Interlaced", DeinterlacePartlyInterlaced},
    {"Leave Interlaced", DeinterlaceProgressive},
};

const ChoiceCode kFieldOrderChoices[] = {{"AUTO", ""}, {"BFF", "0"}, {"TFF", "1"}, {"HYBRID", "-1"}};

const char* CodeOf(const std::string& choice, const ChoiceCode* first, const ChoiceCode* last) {
  for (const ChoiceCode* c = first; c != last; ++c)
    if (choice == c->choice) return c->code;
  return "";
}

// The field order a row is for; Known is any order but "-1" (hybrid or undetermined).
enum class Order { Any, Known, Tff, Bff, Hybrid };
enum class Source { Any, Project, Container };
enum class Hq { Any, Off, On };

struct DeinterlaceRow {
  std::vector<std::string> codes;
  Order order;
  Source source;
  Hq hq;
  std::vector<const char*> lines;  // templates: {fieldOrder}, {workDir}, {tfmPostProcess}
};

// EEDI2 interpolation of one field, the edge-directed source of TDeint.
constexpr const char* kEedi2 = "edeintted = movie.SeparateFields().SelectEven().EEDI2(field=-1)";
constexpr const char* kEedi2Tff = "edeintted = movie.AssumeTFF().SeparateFields().SelectEven().EEDI2(field=-1)";
constexpr const char* kEedi2Bff = "edeintted = movie.AssumeBFF().SeparateFields().SelectEven().EEDI2(field=-1)";

// The first row that fits the code, field order, source and "HQ Deint" applies.
const std::vector<DeinterlaceRow>& DeinterlaceRows() {
  static const std::vector<DeinterlaceRow> rows = {
      {{DeinterlaceInterlaced},
       Order::Known,
       Source::Any,
       Hq::Off,
       {"movie = LeakKernelDeint(movie,order={fieldOrder},sharp=true)"}},
      {{DeinterlaceInterlaced}, Order::Known, Source::Any, Hq::On, {"movie = Tdeint(movie,order={fieldOrder})"}},
      {{DeinterlaceInterlaced},
       Order::Hybrid,
       Source::Any,
       Hq::Any,
       {kEedi2, "movie = TDeint(movie,edeint=edeintted)"}},
      {{DeinterlaceTelecined, DeinterlaceFilm},
       Order::Any,
       Source::Project,
       Hq::Any,
       {"movie = tfm(movie,d2v=\"{workDir}movie.d2v\",{tfmPostProcess}).tdecimate()"}},
      {{DeinterlaceTelecined, DeinterlaceFilm}, Order::Any, Source::Container, Hq::Any, {"movie = tdecimate(movie)"}},
      {{DeinterlacePartlyFilm},
       Order::Any,
       Source::Project,
       Hq::Off,
       {"movie = tfm(movie,d2v=\"{workDir}movie.d2v\").tdecimate(hybrid=3)"}},
      {{DeinterlacePartlyFilm}, Order::Any, Source::Container, Hq::Off, {"movie = tfm(movie).tdecimate(hybrid=3)"}},
      {{DeinterlacePartlyFilm},
       Order::Tff,
       Source::Any,
       Hq::On,
       {kEedi2Tff, "tdeintted = TDeint(movie,edeint=edeintted,order=1)",
        "movie = tfm(movie,order=1,clip2=tdeintted).tdecimate(hybrid=3)"}},
      {{DeinterlacePartlyFilm},
       Order::Bff,
       Source::Any,
       Hq::On,
       {kEedi2Bff, "tdeintted = TDeint(movie,edeint=edeintted,order=0)",
        "movie = tfm(movie,order=0,clip2=tdeintted).tdecimate(hybrid=3)"}},
      {{DeinterlacePartlyFilm},
       Order::Hybrid,
       Source::Any,
       Hq::On,
       {kEedi2, "tdeintted = TDeint(movie,edeint=edeintted)",
        "movie = tfm(movie,order=-1,clip2=tdeintted).tdecimate(hybrid=3)"}},
      {{DeinterlacePartlyInterlaced}, Order::Tff, Source::Any, Hq::Off, {"movie = TDeint(movie,order=1,full=false)"}},
      {{DeinterlacePartlyInterlaced},
       Order::Tff,
       Source::Any,
       Hq::On,
       {kEedi2Tff, "movie = TDeint(movie,order=1,full=false,edeint=edeintted)"}},
      {{DeinterlacePartlyInterlaced}, Order::Bff, Source::Any, Hq::Off, {"movie = TDeint(movie,order=0,full=false)"}},
      {{DeinterlacePartlyInterlaced},
       Order::Bff,
       Source::Any,
       Hq::On,
       {kEedi2Bff, "movie = TDeint(movie,order=0,full=false,edeint=edeintted)"}},
      {{DeinterlacePartlyInterlaced}, Order::Hybrid, Source::Any, Hq::Off, {"movie = TDeint(movie,full=false)"}},
      {{DeinterlacePartlyInterlaced},
       Order::Hybrid,
       Source::Any,
       Hq::On,
       {kEedi2, "movie = TDeint(movie,full=false,edeint=edeintted)"}},
      {{DeinterlaceDecimatingAnime},
       Order::Any,
       Source::Project,
       Hq::Any,
       {"movie = tfm(movie,d2v=\"{workDir}movie.d2v\",mode=5,PP=5).tdecimate(mode=1,hybrid=1)"}},
      {{DeinterlaceDecimatingAnime},
       Order::Any,
       Source::Container,
       Hq::Any,
       {"movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"}},
  };
  return rows;
}

bool OrderFits(Order order, const std::string& text) {
  switch (order) {
    case Order::Any:
      return true;
    case Order::Known:
      return text != "-1";
    case Order::Tff:
      return text == "1";
    case Order::Bff:
      return text == "0";
    case Order::Hybrid:
      return text == "-1";
  }
  return false;
}

bool RowFits(const DeinterlaceRow& row, const DeinterlaceCodes& codes, bool hq, bool containerSource) {
  return std::find(row.codes.begin(), row.codes.end(), codes.code) != row.codes.end() &&
         OrderFits(row.order, codes.order) &&
         (row.source == Source::Any || (row.source == Source::Container) == containerSource) &&
         (row.hq == Hq::Any || (row.hq == Hq::On) == hq);
}

// Steps before the lines: the matrix digit of the project, the codes of the
// two choices (a WMV encode takes "Partly Film" as "Film"), the TFM argument.
void SetDeinterlaceTexts(const std::string& deinterlacer) {
  if (HasMpeg2Project(ThisJob().source.sourceType))
    ThisJob().colourMatrixCode = ColourMatrixDigit(
        ReadTextLines(ThisJob().source.sourceType == SourceD2vProject ? ThisJob().source.sourcePath
                                                                      : ThisJob().workDir + "movie.d2v"),
        ThisJob().colourMatrixCode);

  const std::string code = DeinterlaceCodeOfChoice(deinterlacer);
  if (!code.empty()) ThisJob().deinterlaceCode = code;
  const std::string order = FieldOrderOfChoice(JobChoices().fieldOrder);
  if (!order.empty()) ThisJob().fieldOrder = order;
  if (ThisJob().fieldOrder.empty()) ThisJob().fieldOrder = "-1";
  if (JobChoices().container == "WMV" && ThisJob().deinterlaceCode == DeinterlacePartlyFilm)
    ThisJob().deinterlaceCode = DeinterlaceFilm;

  const std::string pp = JobChoices().tfmPp;
  ThisJob().tfmPostProcess = pp == "PP=6" ? "" : pp;
}

}  // namespace

bool IsDeinterlacerKeyword(const std::string& choice) {
  return std::any_of(std::begin(kDeinterlacerChoices), std::end(kDeinterlacerChoices),
                     [&choice](const ChoiceCode& c) { return choice == c.choice; });
}

std::string DeinterlaceCodeOfChoice(const std::string& choice) {
  return CodeOf(choice, std::begin(kDeinterlacerChoices), std::end(kDeinterlacerChoices));
}

std::string FieldOrderOfChoice(const std::string& choice) {
  return CodeOf(choice, std::begin(kFieldOrderChoices), std::end(kFieldOrderChoices));
}

std::string ColourMatrixDigit(const std::vector<std::string>& projectLines, const std::string& current) {
  std::string digit = current;
  for (const std::string& line : projectLines)
    if (line.find("900 ") != std::string::npos || line.find("800 ") != std::string::npos ||
        line.find("d00") != std::string::npos)
      digit = line.size() > 4 ? line.substr(4, 1) : "";
  return digit;
}

std::vector<std::string> DeinterlaceLines(const DeinterlaceCodes& codes, bool hqDeinterlace, bool containerSource) {
  for (const DeinterlaceRow& row : DeinterlaceRows()) {
    if (!RowFits(row, codes, hqDeinterlace, containerSource)) continue;
    std::vector<std::string> lines;
    for (const char* line : row.lines)
      lines.push_back(FillTemplate(
          line,
          {{"fieldOrder", codes.order}, {"workDir", ThisJob().workDir}, {"tfmPostProcess", codes.tfmPostProcess}}));
    return lines;
  }
  return {};
}

std::vector<std::string> DeinterlaceLines(bool hqDeinterlace, bool containerSource) {
  return DeinterlaceLines({ThisJob().deinterlaceCode, ThisJob().fieldOrder, ThisJob().tfmPostProcess}, hqDeinterlace,
                          containerSource);
}

std::string ColorMatrixLine(const std::string& digit, bool leaveInterlaced) {
  const std::string suffix = leaveInterlaced ? ",interlaced=true" : "";
  if (digit == "1") return "ColorMatrix(mode=\"Rec.709->Rec.601\"" + suffix + ")";
  if (digit == "7") return "ColorMatrix(mode=\"SMPTE 240M->Rec.601\"" + suffix + ")";
  return "";
}

void WriteDeinterlaceLines() {
  const std::string deinterlacer = JobChoices().deinterlacer;
  SetDeinterlaceTexts(deinterlacer);
  if (HasMpeg2Project(ThisJob().source.sourceType) || ThisJob().source.sourceType == SourceContainer)
    WriteVideoScriptLines(DeinterlaceLines(JobChoices().hqDeinterlace, ThisJob().source.sourceType == SourceContainer));
  if (!IsDeinterlacerKeyword(deinterlacer)) WriteVideoScriptLine(deinterlacer);
}

void WriteColorMatrixLine() {
  if (JobChoices().noColormatrix || !HasMpeg2Project(ThisJob().source.sourceType)) return;
  const std::string line = ColorMatrixLine(ThisJob().colourMatrixCode, JobChoices().deinterlacer == "Leave Interlaced");
  if (!line.empty()) WriteVideoScriptLine(line);
}

}  // namespace tolvana
