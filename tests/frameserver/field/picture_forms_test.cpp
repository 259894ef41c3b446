// The resize, colour and frame-rate lines of the video script, each as the
// writer gives it, play through avsrender: every resizer of the list (with
// out_width and out_height as the script sets them), every colour
// conversion of the list, the ColorMatrix, Tweak, Greyscale and Limiter
// lines, and the plain frame-rate changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/crop_aspect_resize.h"
#include "avisynth/deinterlace_lines.h"
#include "avisynth/script_tail.h"
#include "frameserver/io/io_test_support.h"

namespace tolvana {
namespace {

// The items of the colour conversion list of the main window.
const char* const kColourConversions[] = {
    "ConvertToRGB(interlaced=true)",     "ConvertToRGB24(interlaced=true)", "ConvertToRGB32(interlaced=true)",
    "ConvertToYUY2(interlaced=true)",    "ConvertBackToYUY2(interlaced=true)", "ConvertToYV12(interlaced=true)",
};

std::vector<std::vector<std::string>> EveryForm() {
  std::vector<std::vector<std::string>> forms;
  for (const ResizerRow& row : ResizerRows())
    if (*row.line) forms.push_back({"out_width = 176", "out_height = 144", row.line});
  forms.push_back({"out_width = 400", "out_height = 304", ResizeLine("Lanczosmtplus", false, "", "", "400", "320")});
  forms.push_back({ResizeLine("LimitedSharpenFaster", true, "240", "176", "240", "320")});
  for (const char* conversion : kColourConversions) forms.push_back({conversion});
  forms.push_back({"ConvertToRGB24(interlaced=true)", "ConvertBackToYUY2(interlaced=true)"});
  for (const char* digit : {"1", "7"})
    for (bool interlaced : {false, true}) forms.push_back({ColorMatrixLine(digit, interlaced)});
  forms.push_back({"Tweak(hue=10,sat=1.2,bright=5,cont=1.1)"});
  DenoiseChoice denoise;
  denoise.greyscale = denoise.limiter = true;
  denoise.mvDegrain = "NONE";
  forms.push_back(DenoiseLines(denoise));
  for (const char* mode : {"AssumeFPS", "AssumeScaledFPS", "ChangeFPS"})
    for (const char* value : {"24000,1001", "25,1"}) forms.push_back(FrameRateChangeLines(mode, value));
  return forms;
}

TEST(PictureFormsTest, EveryResizeColourAndRateLineRenders) {
  testing::TempFolder dir;
  const std::string source = dir / "src.m2v";
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "10", "-pix_fmt", "yuv420p",
                   "-c:v", "mpeg2video", source});
  int index = 0;
  for (const std::vector<std::string>& form : EveryForm()) {
    SCOPED_TRACE(form.back());
    std::vector<std::string> script = {"movie = FFVideoSource(\"" + source + "\",seekmode=0)", "last = movie"};
    script.insert(script.end(), form.begin(), form.end());
    script.push_back("return last");
    const std::string path = dir / ("form" + std::to_string(index++) + ".avs");
    testing::WriteScript(path, script);
    const testing::RunOutput r =
        testing::RunProgram({testing::DistPath("bin/avsrender"), "-f", "null", path}, 120);
    EXPECT_EQ(r.exit_code, 0) << ::testing::PrintToString(form) << "\n" << r.err;
  }
}

}  // namespace
}  // namespace tolvana
