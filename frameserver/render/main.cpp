// avsrender: plays a script to Y4M, WAV, NUT or nothing (see render_options.cpp).
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frameserver/capi/engine.h"
#include "frameserver/core/read_ahead.h"
#include "frameserver/render/render_options.h"
#include "frameserver/render/render_writers.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "avsrender: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::fs;
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return Fail(error + "\n" + kRenderUsage);
  if (options.help) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }
  // A reader that goes away shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const bool to_stdout = options.output == "-";
  try {
    std::unique_ptr<Environment> env = CreateScriptEnvironment();
    ClipPtr clip = ReadAhead(env->EvaluateClipFile(options.script));
    if (options.format == RenderFormat::Null) {
      PlayThrough(*clip);
      return 0;
    }
    if (options.format == RenderFormat::Nut) {
      // "file:": a file name is never taken for another of libavformat's protocols.
      WriteNut(*clip, to_stdout ? "pipe:1" : "file:" + options.output);
      return 0;
    }
    std::FILE* out = to_stdout ? stdout : std::fopen(options.output.c_str(), "wb");
    if (!out) return Fail("cannot create " + options.output);
    static char buffer[1 << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    if (options.format == RenderFormat::Y4m)
      WriteY4m(*clip, out);
    else
      WriteWav(*clip, out);
    if (std::fflush(out) != 0 || (!to_stdout && std::fclose(out) != 0)) return Fail("cannot write " + options.output);
    return 0;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
