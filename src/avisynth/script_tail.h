#pragma once
// The tail of the video script after the resize: the filter line, the
// denoise lines, the frame-rate change, burnt-in subtitles, the trim, the
// colour conversion, the preview's Tweak, the user's last line, the sound of
// a WMV encode and the closing "return last". The line builders take their
// inputs as arguments; the Write... procedures read the controls and
// globals and write into the script being written.
#include <string>
#include <vector>

namespace tolvana {

// The filter line: none for "NONE"; the QML level functions are called, so
// a text holding "QML" gets "()".
std::vector<std::string> FilterLines(const std::string& filter);

struct DenoiseChoice {
  bool greyscale = false;
  bool limiter = false;
  bool mvDenoise = false;
  std::string mvDegrain;  // "NONE", "MVDegrain1", "MVDegrain2" or "MVDegrain3"
};
// Greyscale, Limiter, MVDenoise and MVDegrain lines, in this order.
std::vector<std::string> DenoiseLines(const DenoiseChoice& choice);

// The frame-rate change for mode M and value V (as typed): M(V), or the
// motion-compensated MVFlowFps / MVFlowFps2 lines; none when either is "NONE".
std::vector<std::string> FrameRateChangeLines(const std::string& mode, const std::string& value);

// The subtitles burnt in: the ripped track (stored as the output name's
// .idx in the work folder) unless the track choice is "NONE", then the
// external file by its extension.
std::vector<std::string> SubtitleLines(const std::string& trackChoice, const std::string& outputName,
                                       const std::string& externalPath);

// Section writers, in the order of the script.
void WriteFilterLine();
void WriteDenoiseAndFrameRateLines();
void WriteSubtitleAndTrimLines(const std::string& scriptFileName);
void WriteColourTweakAndLastLines();
void WriteClosingLines(const std::string& scriptFileName);

}  // namespace tolvana
