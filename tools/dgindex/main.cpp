// exe/dgindex/dgindex.exe: the MPEG-2 indexer. It indexes an MPEG-1/2
// program, transport or elementary video stream (and the files numbered
// after it) into an index project that the frameserver's mpeg2source plays,
// demuxes the audio asked for, or with -preview lists the input's streams.
// Nothing is decoded but the LPCM audio it writes as WAV.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/dgindex/dgindex_options.h"
#include "tools/dgindex/index_source.h"

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  const std::vector<std::string> args(argv + 1, argv + argc);
  tolvana::dgindex::Options options;
  std::string error;
  if (!tolvana::dgindex::ParseOptions(args, options, error)) {
    std::cerr << "dgindex: " << error << "\n";
    return 2;
  }
  try {
    return options.preview ? tolvana::dgindex::PreviewSource(options) : tolvana::dgindex::IndexSource(options);
  } catch (const std::exception& e) {
    std::cerr << "dgindex: " << e.what() << "\n";
    return 1;
  }
}
