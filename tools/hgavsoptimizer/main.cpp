// HGAVSOptimizer stand-in, the zone optimiser, as the job runs it in its work folder:
//   HGAVSOptimizer "<W>par.txt" "<W>hgmovie.avs" "<W>hgavsmovie.avs"
// par.txt (zone_settings.h) gives the log file, KSTD, MIN, SENS and the
// filter text of each of NUMZONES levels. The optimiser measures the clip
// at the zone tag "#@" of the input script (the cropped and resized
// picture, before the filter line), splits it into zones and gives each
// zone a level by its grain; the output is the input script with the tag
// line replaced by a splice that plays each zone through its level's filter
// (zone_script.h), and the log lists the zones (zone_log.h).
//
// The clip: the input's lines up to the tag's, then "last", written beside
// the input, evaluated by the frameserver and deleted; without a tag, the
// whole script. Not in temp/: the frameserver takes a script's relative
// names and Imports from the script's own folder, the input's.
// Each frame's luma is measured on the read-ahead threads (luma_measures.h):
// mean, spread, mean absolute difference from the frame before, and grain:
// the mean absolute residual of each pixel against the mean of its four
// neighbours over 16x16 blocks, the frame's value the 10th percentile of its
// blocks (its flat parts, where edges and texture do not count).
//
// Zones (zones.h): a new zone starts where the frame difference leaps above
// the zone's mean difference by KSTD/100 of its standard deviations, and at
// least by the largest of half that mean, a quarter of the frame's luma
// spread and 1 (grain raises all differences alike and so cuts nothing), or
// where the grain estimate leaves the zone's mean grain by KSTD/100 of its
// standard deviations, and at least by a quarter of the larger of the two
// plus 1. A zone's first four frames set its means and are not tested. A
// zone shorter than MIN frames joins the one before, the first the one
// after. A zone's level is
// floor(median grain * SENS / 100 * 1.5), clamped to 0 .. NUMZONES - 1. On
// FFmpeg's testsrc2 at 320x240, coded losslessly, the grain is 0.00 clean,
// 3.85 under noise=alls=15:allf=t+u and 10.22 under alls=40 (about a quarter
// of alls): at SENS 50 levels 0, 2 and 7 of 8.
//
// Errors go to standard error with a non-zero exit; the output (and the log)
// are written whole under a temporary name and renamed, so a failed run
// leaves neither.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "clip_measures.h"
#include "frameserver/capi/engine.h"
#include "platform/files/files.h"
#include "zone_log.h"
#include "zone_script.h"
#include "zone_settings.h"
#include "zones.h"

namespace {

using namespace tolvana;
using namespace tolvana::hgavs;

int Fail(const std::string& message) {
  std::fprintf(stderr, "HGAVSOptimizer: %s\n", message.c_str());
  return 1;
}

// Deletes a file when it goes out of scope.
class DeletedAtEnd {
 public:
  explicit DeletedAtEnd(std::string path) : path_(std::move(path)) {}
  ~DeletedAtEnd() { DeleteFile(path_); }
  DeletedAtEnd(const DeletedAtEnd&) = delete;
  DeletedAtEnd& operator=(const DeletedAtEnd&) = delete;

 private:
  std::string path_;
};

std::string Substituted(std::string text, const std::string& key, const std::string& value) {
  for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size())
    text.replace(at, key.size(), value);
  return text;
}

// The measures of the clip at the tag of `input` (its `lines`). Throws with
// the frameserver's message, which names the input, not the analysis script.
std::vector<LumaMeasures> MeasureAtTag(const std::string& input, const std::vector<std::string>& lines) {
  const std::filesystem::path path(input);
  const std::string analysis =
      (path.parent_path() / (path.stem().string() + ".zones-" + std::to_string(getpid()) + ".avs")).string();
  try {
    std::unique_ptr<fs::Environment> env = fs::CreateScriptEnvironment();
    fs::ClipPtr clip;
    {
      DeletedAtEnd deleted(analysis);
      if (!WriteTextLines(analysis, AnalysisScript(lines))) throw std::runtime_error("cannot write " + analysis);
      clip = env->EvaluateClipFile(analysis);
    }
    return MeasureClip(clip, *env);
  } catch (const std::exception& e) {
    throw std::runtime_error(Substituted(e.what(), analysis, input));
  }
}

// Writes `lines` whole under a temporary name beside `path`, then renames it.
bool WriteWhole(const std::string& path, const std::vector<std::string>& lines) {
  const std::string partial = path + ".part";
  if (WriteTextLines(partial, lines) && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  DeleteFile(partial);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: HGAVSOptimizer <par.txt> <input.avs> <output.avs>");
  const std::string par = argv[1], input = argv[2], output = argv[3];
  ZoneSettings settings;
  std::string error;
  if (!ReadZoneSettings(par, settings, error)) return Fail(error);
  if (FileSize(input) < 0) return Fail("cannot read " + input);
  const std::vector<std::string> lines = ReadTextLines(input);
  std::vector<LumaMeasures> frames;
  try {
    frames = MeasureAtTag(input, lines);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  const std::vector<Zone> zones = ChooseZones(frames, settings);
  const int count = static_cast<int>(frames.size());
  if (!settings.logFile.empty() && !WriteWhole(settings.logFile, ZoneLog(count, settings, zones)))
    return Fail("cannot write " + settings.logFile);
  if (!WriteWhole(output, ZonedScript(lines, zones, settings.filters))) return Fail("cannot write " + output);
  std::printf("HGAVSOptimizer: %zu zones in %d frames: %s\n", zones.size(), count, output.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
