// Source lines of the video and analysis scripts.
#include "avisynth/source_lines.h"

#include <algorithm>

#include "avisynth/avisynth_globals.h"
#include "job/services/job_record.h"
#include "job/services/source_type.h"
#include "platform/ini/settings_values.h"
#include "platform/ini/text_template.h"

namespace tolvana {

namespace {

constexpr int AnyFilter = -1;
using P = ConversionPair;

// Replaces each {name} of the template by the value it stands for.
std::string FillSourceTemplate(const std::string& text) {
  return FillTemplate(text, {{"sourcePath", ThisJob().source.sourcePath},
                             {"workDir", ThisJob().workDir},
                             {"fpsText", ThisJob().source.fpsText},
                             {"mpeg2CpuOption", ThisJob().mpeg2CpuOption}});
}

}  // namespace

std::string Mpeg2CpuOption(int deblock) { return deblock == 0 ? "" : ",cpu=" + FormatWholeNumber(deblock); }

const std::vector<SourceLineRow>& VideoScriptSourceRows() {
  static const std::vector<SourceLineRow> rows = {
      {{SourceD2vProject}, AnyFilter, "movie = mpeg2source(\"{sourcePath}\"{mpeg2CpuOption})", P::None, false},
      {{SourceMpegProgram, SourceDvdFolder, SourceTransportStream, SourceElementaryVideo},
       AnyFilter,
       "movie = mpeg2source(\"{workDir}movie.d2v\"{mpeg2CpuOption})",
       P::None,
       false},
      {{SourceAvcM2ts, SourceDgaProject}, AnyFilter, "movie = AVCSource(\"{workDir}movie.dga\")", P::None, false},
      {{SourceContainer}, 1, "movie = avisource(\"{sourcePath}\",audio=false)", P::Interlaced, false},
      {{SourceContainer},
       0,
       "movie = directshowsource(\"{sourcePath}\",fps={fpsText},convertfps=true,audio=false)",
       P::Interlaced,
       false},
      {{SourceContainer}, 2, "movie = FFVideoSource(\"{sourcePath}\",seekmode=0)", P::Plain, true},
      {{SourceContainer},
       3,
       "movie = directshowsource(\"{workDir}lossless.avi\",fps={fpsText},convertfps=true,audio=false)",
       P::Interlaced,
       false},
      {{SourceContainer}, 4, "movie = FFVideoSource(\"{workDir}lossless.avi\",seekmode=0)", P::Plain, true},
      {{SourceVc1Demuxed}, AnyFilter, "movie = FFVideoSource(\"{sourcePath}\",seekmode=0)", P::Plain, true},
      {{SourceDvrMs},
       AnyFilter,
       "movie = DirectShowSource(\"{sourcePath}\",fps={fpsText},convertfps = true,audio=false)",
       P::Interlaced,
       false},
  };
  return rows;
}

const std::vector<SourceLineRow>& AnalysisScriptSourceRows() {
  static const std::vector<SourceLineRow> rows = {
      {{SourceD2vProject}, AnyFilter, "movie = mpeg2source(\"{sourcePath}\")", P::None, false},
      {{SourceAvcM2ts, SourceDgaProject}, AnyFilter, "movie = AVCSource(\"{workDir}movie.dga\")", P::None, false},
      {{SourceContainer}, 1, "movie = avisource(\"{sourcePath}\")", P::Plain, false},
      {{SourceContainer}, 0, "movie = directshowsource(\"{sourcePath}\")", P::Plain, false},
      {{SourceContainer}, 2, "movie = FFVideoSource(\"{sourcePath}\",seekmode=0)", P::Plain, false},
      {{SourceContainer},
       3,
       "movie = directshowsource(\"{workDir}lossless.avi\",fps={fpsText},convertfps=true,audio=false)",
       P::Interlaced,
       false},
      {{SourceContainer}, 4, "movie = FFVideoSource(\"{workDir}lossless.avi\",seekmode=0)", P::Plain, true},
      {{SourceDvrMs}, AnyFilter, "movie = directshowsource(\"{sourcePath}\")", P::Plain, false},
      {{SourceMpegProgram, SourceDvdFolder, SourceTransportStream, SourceElementaryVideo},
       AnyFilter,
       "movie = mpeg2source(\"{workDir}movie.d2v\"{mpeg2CpuOption})",
       P::None,
       false},
      {{SourceVc1Demuxed}, AnyFilter, "movie = FFVideoSource(\"{sourcePath}\",seekmode=0)", P::Plain, true},
  };
  return rows;
}

std::vector<std::string> SourceLines(const std::vector<SourceLineRow>& rows, int type, int filter) {
  std::vector<std::string> lines;
  for (const SourceLineRow& row : rows) {
    const bool typeMatches = std::find(row.sourceTypes.begin(), row.sourceTypes.end(), type) != row.sourceTypes.end();
    if (!typeMatches || (row.sourceFilter != AnyFilter && row.sourceFilter != filter)) continue;
    lines.push_back(FillSourceTemplate(row.opening));
    if (row.pair == P::Interlaced) {
      lines.push_back("movie = isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie");
      lines.push_back("movie = isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie");
    } else if (row.pair == P::Plain) {
      lines.push_back("movie = isRGB(movie) ? ConvertToYV12(movie) : movie");
      lines.push_back("movie = isYUY2(movie) ? ConvertToYV12(movie) : movie");
    }
    if (row.rateLine && !ThisJob().assumeFpsRate.empty())
      lines.push_back("movie = AssumeFPS(movie," + ThisJob().assumeFpsRate + ")");
    break;
  }
  return lines;
}

std::vector<std::string> GetOrderFunctionLines() {
  return {"function getOrder(clip c) { ", "order = GetParity(c) ? 1 : 0 ", "Return order } "};
}

}  // namespace tolvana
