#include "frameserver/render/render_options.h"

#include <cctype>

namespace tolvana::fs {

const char* const kRenderUsage =
    "Usage: avsrender [-f FORMAT] [-o OUTPUT] SCRIPT\n"
    "Plays an AviSynth script and writes what it gives.\n"
    "\n"
    "  -f, --format FORMAT  y4m   the video as YUV4MPEG2 (planar YUV clips)\n"
    "                       wav   the audio as WAV\n"
    "                       nut   video and audio together in NUT (raw video, PCM)\n"
    "                       null  nothing: every frame is requested once, in order\n"
    "                       (default: from the extension of OUTPUT; nut on\n"
    "                       standard output)\n"
    "  -o, --output OUTPUT  the file to write; \"-\" or none: standard output\n"
    "  -h, --help           this text\n"
    "\n"
    "Errors go to standard error, with exit code 1.\n";

namespace {

RenderFormat FormatFromName(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (name == "y4m") return RenderFormat::Y4m;
  if (name == "wav") return RenderFormat::Wav;
  if (name == "nut") return RenderFormat::Nut;
  if (name == "null") return RenderFormat::Null;
  return RenderFormat::Unknown;
}

RenderFormat FormatFromPath(const std::string& path) {
  std::size_t dot = path.find_last_of('.');
  std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return RenderFormat::Unknown;
  RenderFormat f = FormatFromName(path.substr(dot + 1));
  return f == RenderFormat::Null ? RenderFormat::Unknown : f;
}

}  // namespace

bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error) {
  bool output_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      options.help = true;
      return true;
    }
    if (a == "-f" || a == "--format" || a == "-o" || a == "--output") {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      const std::string& value = args[++i];
      if (a == "-o" || a == "--output") {
        options.output = value;
        output_given = true;
      } else if ((options.format = FormatFromName(value)) == RenderFormat::Unknown) {
        error = "unknown format \"" + value + "\" (y4m, wav, nut or null)";
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else if (options.script.empty()) {
      options.script = a;
    } else {
      error = "more than one script: " + options.script + ", " + a;
      return false;
    }
  }
  if (options.script.empty()) {
    error = "no script given";
    return false;
  }
  if (options.format == RenderFormat::Unknown)
    options.format = options.output == "-" ? RenderFormat::Nut : FormatFromPath(options.output);
  if (options.format == RenderFormat::Unknown) {
    error = "say which format to write with -f (y4m, wav, nut or null)";
    return false;
  }
  if (options.format == RenderFormat::Null && output_given) {
    error = "the null format writes no output";
    return false;
  }
  return true;
}

}  // namespace tolvana::fs
