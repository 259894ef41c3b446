// The internal filters that FFmpeg has a filter for give FFmpeg's pixels:
// each row plays a script on a generated grainy clip and runs FFmpeg's
// graph on the same clip, and the frames must be equal, or within a PSNR
// floor where the two round differently.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frameserver/capi/engine.h"
#include "frameserver/core/test_support.h"
#include "frameserver/io/io_test_support.h"

namespace tolvana::fs::test {
namespace {

constexpr int kFrames = 12;

// The sources, made once for the build, lossless, 64x48: yuv (YV12), yv16,
// yv24, yv411 (with its planes, see OpenSource) and rgb (RGB32).
const std::string& Media() {
  static const std::string folder = testing::SharedMediaFolder("ffmpeg-equivalents-media-v1", [](const std::string& m) {
    for (const auto& [name, format] : std::vector<std::pair<std::string, std::string>>{{"yuv.mkv", "yuv420p"},
                                                                                        {"yv16.mkv", "yuv422p"},
                                                                                        {"yv24.mkv", "yuv444p"},
                                                                                        {"yv411.mkv", "yuv411p"},
                                                                                        {"rgb.mkv", "bgra"}})
      testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25,noise=alls=20:allf=t", "-frames:v",
                       std::to_string(kFrames), "-pix_fmt", format, "-c:v", "ffv1", m + "/" + name});
    testing::MakeYv411Planes(m + "/yv411.mkv");
  });
  return folder;
}

// The script line that opens a source as `src`; 4:1:1 from its planes.
std::string OpenSource(const std::string& source) {
  const std::string file = Media() + "/" + source + ".mkv";
  if (source != "yv411") return "src = FFVideoSource(\"" + file + "\")";
  return "src = " + testing::Yv411Expression(file);
}

struct Row {
  const char* script;  // on `src`, the source clip
  const char* source;  // "yuv", "yv16", "yv24", "yv411" or "rgb"
  const char* graph;   // FFmpeg's graph from [0:v] to its output
  double min_psnr;     // 0: the frames are equal
};

const Row kRows[] = {
    // Turns and mirrors.
    {"src.FlipVertical()", "yuv", "vflip", 0},
    {"src.FlipHorizontal()", "yuv", "hflip", 0},
    {"src.Turn180()", "yuv", "hflip,vflip", 0},
    {"src.TurnLeft()", "yuv", "transpose=2", 0},
    {"src.TurnRight()", "yuv", "transpose=1", 0},
    {"src.FlipVertical()", "rgb", "vflip", 0},
    {"src.FlipHorizontal()", "rgb", "hflip", 0},
    {"src.TurnLeft()", "rgb", "transpose=2", 0},
    {"src.TurnRight()", "rgb", "transpose=1", 0},
    {"src.ConvertToYUY2().FlipHorizontal().ConvertToYV16()", "yv16", "hflip", 0},
    // 4:2:2 turned as 4:4:4, its chroma halved across again: the luma as
    // FFmpeg's; the chroma within what two resamplers differ by on chroma
    // that is noise at every frequency (FFmpeg's bicubic, our matched pair).
    {"src.TurnLeft().ConvertToY8()", "yv16", "extractplanes=y,transpose=2", 0},
    {"src.ConvertToYUY2().TurnRight().ConvertToY8()", "yv16", "extractplanes=y,transpose=1", 0},
    {"src.TurnLeft()", "yv16", "format=yuv444p,transpose=2,format=yuv422p", 28},
    {"src.ConvertToYUY2().TurnRight().ConvertToYV16()", "yv16", "format=yuv444p,transpose=1,format=yuv422p", 28},

    // Stacks.
    {"StackHorizontal(src, src.FlipVertical())", "yuv", "split[a][b];[b]vflip[c];[a][c]hstack", 0},
    {"StackVertical(src, src.FlipHorizontal(), src)", "yuv", "split=3[a][b][d];[b]hflip[c];[a][c][d]vstack=3", 0},
    {"StackVertical(src, src.FlipHorizontal())", "rgb", "split[a][b];[b]hflip[c];[a][c]vstack", 0},
    {"StackHorizontal(src, src.TurnLeft().TurnRight())", "rgb", "split[a][b];[a][b]hstack", 0},
    // Chroma planes.
    {"src.SwapUV()", "yuv", "shuffleplanes=0:2:1", 0},
    {"src.ConvertToYUY2().SwapUV().ConvertToYV16()", "yv16", "shuffleplanes=0:2:1", 0},
    {"src.SwapUV()", "yv16", "shuffleplanes=0:2:1", 0},
    {"src.TurnLeft()", "yv24", "transpose=2", 0},
    {"StackHorizontal(src, src)", "yv16", "split[a][b];[a][b]hstack", 0},
    // Rows and columns dealt out to frames: rows as fields of a top field
    // first frame, columns as the rows of the picture turned about its diagonal.
    {"src.SeparateRows(2)", "yuv", "setfield=tff,separatefields", 0},
    {"src.SeparateRows(2)", "rgb", "setfield=tff,separatefields", 0},
    {"src.SeparateColumns(2)", "yv24", "transpose=0,setfield=tff,separatefields,transpose=0", 0},
    {"src.SeparateColumns(2)", "rgb", "transpose=0,setfield=tff,separatefields,transpose=0", 0},
    {"src.SeparateColumns(4).WeaveColumns(4)", "yuv", "null", 0},
    {"src.SeparateColumns(2).WeaveColumns(2)", "yv16", "null", 0},
    {"src.SeparateRows(3).WeaveRows(3)", "rgb", "null", 0},
    {"src.SeparateRows(2).WeaveRows(2)", "yv16", "null", 0},
    {"src.ConvertToYUY2().SeparateColumns(2).WeaveColumns(2).ConvertToYV16()", "yv16", "null", 0},
    // RGB channels: one as grey, or moved between channels.
    {"src.ShowRed(\"Y8\")", "rgb", "extractplanes=r", 0},
    {"src.ShowGreen(\"Y8\")", "rgb", "extractplanes=g", 0},
    {"src.ShowBlue(\"YV24\").ConvertToY8()", "rgb", "extractplanes=b", 0},
    {"src.ShowAlpha(\"Y8\")", "rgb", "extractplanes=a", 0},
    {"src.ShowRed()", "rgb", "geq=r='r(X,Y)':g='r(X,Y)':b='r(X,Y)':a='alpha(X,Y)':interpolation=n", 0},
    {"MergeARGB(src, src.ShowBlue(\"YV12\"), src, src.ShowRed(\"YV12\"))", "rgb",
     "geq=r='b(X,Y)':g='g(X,Y)':b='r(X,Y)':a='alpha(X,Y)':interpolation=n", 0},
    {"MergeRGB(src, src.FlipVertical(), src)", "rgb", "geq=r='r(X,Y)':g='g(X,H-1-Y)':b='b(X,Y)':a=0:interpolation=n", 0},
    // A chroma plane alone; one clip less another about the middle grey.
    {"src.UToY8()", "yuv", "extractplanes=u", 0},
    {"src.VToY8()", "yv16", "extractplanes=v", 0},
    {"Subtract(src, src.FlipVertical())", "yuv",
     "geq=lum='clip(126+lum(X,Y)-lum(X,H-1-Y),0,255)':cb='clip(128+cb(X,Y)-cb(X,H-1-Y),0,255)':"
     "cr='clip(128+cr(X,Y)-cr(X,H-1-Y),0,255)':interpolation=n", 0},
    {"Subtract(src, src.FlipHorizontal())", "rgb",
     "geq=r='clip(128+r(X,Y)-r(W-1-X,Y),0,255)':g='clip(128+g(X,Y)-g(W-1-X,Y),0,255)':"
     "b='clip(128+b(X,Y)-b(W-1-X,Y),0,255)':a='clip(128+alpha(X,Y)-alpha(W-1-X,Y),0,255)':interpolation=n", 0},
    // Alpha masks: every pixel made opaque; a colour key within its
    // tolerance of B, G and R made transparent.
    {"src.Mask(src.FlipVertical()).ResetMask()", "rgb", "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a=255:interpolation=n", 0},
    {"src.ColorKeyMask($806040, 40, 30, 50)", "rgb",
     "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lte(abs(b(X,Y)-64),40)*lte(abs(g(X,Y)-96),30)*lte(abs(r(X,Y)-128),50),"
     "0,alpha(X,Y))':interpolation=n",
     0},
    // MaskHS: the hue of each chroma pair against the range (through 360
    // when endHue is the lower), its saturation over 1.19 against minSat
    // and maxSat.
#define TOLVANA_HUE_SAT(test, in, out)                                                                          \
  "geq=lum='st(0,atan2(cr(X,Y)-128,cb(X,Y)-128)*180/PI);st(0,if(lt(ld(0),0),ld(0)+360,ld(0)));"                \
  "st(1,sqrt((cb(X,Y)-128)*(cb(X,Y)-128)+(cr(X,Y)-128)*(cr(X,Y)-128))/1.19);if(" test "," in "," out ")':cb=128:" \
  "cr=128:interpolation=n,extractplanes=y"
    {"src.MaskHS(75, 115, minSat=20)", "yv24", TOLVANA_HUE_SAT("between(ld(0),75,115)*between(ld(1),20,150)", "235", "16"),
     0},
    {"src.MaskHS(300, 60, maxSat=80, coring=false)", "yv24",
     TOLVANA_HUE_SAT("(gte(ld(0),300)+lte(ld(0),60))*between(ld(1),0,80)", "255", "0"), 0},
    // On 4:1:1 the mask has the size of the chroma planes, one pixel a chroma
    // pair (U as blend's A, V as its B; written out in full, as blend's
    // slices would share the variables of st and ld).
    {"src.MaskHS(190, 260, minSat=10)", "yv411",
     "extractplanes=u+v[u][v];[u][v]blend=all_expr='if(between(atan2(B-128,A-128)*180/PI+360*lt(atan2(B-128,A-128),0),"
     "190,260)*between(hypot(A-128,B-128)/1.19,10,150),235,16)'",
     0},
#undef TOLVANA_HUE_SAT
    // Layer on YUY2 (4:2:2 here), the picture upside down laid on itself:
    // FFmpeg's blend has the overlay on top (A) and the base below (B).
    // Its normal mode at half opacity rounds where Add takes the lower value.
#define TOLVANA_LAYER(op) "Layer(src.ConvertToYUY2(), src.FlipVertical().ConvertToYUY2()" op ").ConvertToYV16()"
#define TOLVANA_BLEND(how) "split[a][b];[b]vflip[c];[c][a]blend=" how
    {TOLVANA_LAYER(", level=128"), "yv16", TOLVANA_BLEND("all_mode=normal:all_opacity=0.5"), 45},
    {TOLVANA_LAYER(""), "yv16", TOLVANA_BLEND("all_mode=normal"), 0},
    {TOLVANA_LAYER(", level=64"), "yv16", TOLVANA_BLEND("all_expr='B+floor((A-B)*64/256)'"), 0},
    {TOLVANA_LAYER(", \"Subtract\", level=200"), "yv16", TOLVANA_BLEND("all_expr='B+floor((255-A-B)*200/256)'"), 0},
    {TOLVANA_LAYER(", \"Fast\""), "yv16", TOLVANA_BLEND("all_expr='floor((A+B+1)/2)'"), 0},
    {TOLVANA_LAYER(", \"Mul\", level=160"), "yv16",
     TOLVANA_BLEND("c0_expr='B+floor((floor(A*B/256)-B)*160/256)':c1_expr='B+floor((A-B)*160/256)':"
                   "c2_expr='B+floor((A-B)*160/256)'"),
     0},
#undef TOLVANA_BLEND
#undef TOLVANA_LAYER
    // GeneralConvolution's examples against convolution on planar RGB, two
    // pixels of each edge left out: FFmpeg mirrors the picture beyond its
    // edges where the edge pixels are repeated here. FFmpeg's convolution
    // divides by the matrix's sum (1 when it is 0) whatever its rdiv, so the
    // Sobel matrices go undivided here (divided by 8 in the pixel cases).
#define TOLVANA_CONVOLUTION(m, rdiv, bias)                                                                      \
  "convolution=0m='" m "':1m='" m "':2m='" m "':0rdiv=" rdiv ":1rdiv=" rdiv ":2rdiv=" rdiv ":0bias=" bias \
  ":1bias=" bias ":2bias=" bias ",crop=iw-4:ih-4:2:2"
#define TOLVANA_BLUR "10 10 10 10 10 10 10 10 10 10 10 10 16 10 10 10 10 10 10 10 10 10 10 10 10"
    {"src.GeneralConvolution(0, \"" TOLVANA_BLUR "\", 256, False).Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION(TOLVANA_BLUR, "0.00390625", "0"), 0},
#undef TOLVANA_BLUR
    {"src.GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\").Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION("1 2 1 0 0 0 -1 -2 -1", "1", "128"), 0},
    {"src.GeneralConvolution(128, \"1 0 -1 2 0 -2 1 0 -1\").Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION("1 0 -1 2 0 -2 1 0 -1", "1", "128"), 0},
    {"src.GeneralConvolution(0, \"0 1 0 0 0 0 0 0 0\").Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION("0 1 0 0 0 0 0 0 0", "1", "0"), 0},
    {"src.GeneralConvolution(0, \"0 1 0 0 1 0 0 0 0\").Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION("0 1 0 0 1 0 0 0 0", "0.5", "0"), 0},
    {"src.GeneralConvolution(0, \"0 0 0 0 128 128 0 0 0\", 256, False).Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION("0 0 0 0 128 128 0 0 0", "0.00390625", "0"), 0},
    {"src.GeneralConvolution(0, \"0 -1 0 -1 5 -1 0 -1 0\", 1, True).Crop(2, 2, -2, -2)", "rgb",
     TOLVANA_CONVOLUTION("0 -1 0 -1 5 -1 0 -1 0", "1", "0"), 0},
#undef TOLVANA_CONVOLUTION
    // SincResize with ten taps against swscale's sinc, which reaches ten
    // source pixels either side: swscale's weights are rounded more coarsely
    // (about 42 dB here, 44 inside the edges).
    {"src.SincResize(96, 72, taps=10)", "yv24", "scale=96:72:flags=sinc+accurate_rnd", 40},
    {"src.SincResize(48, 36, taps=10)", "yv24", "scale=48:36:flags=sinc+accurate_rnd", 40},
    {"src.SincResize(96, 72, taps=10).ConvertToY8()", "yuv",
     "scale=96:72:flags=sinc+accurate_rnd,format=yuv420p,extractplanes=y", 39},
    // The old repairs of YUY2 captures, on 4:2:2: the chroma of the middle
    // rows of each four swapped; the top rows darkened; the top rows taken
    // from the next frame and blended into this one's down to the cutoff.
    {"src.ConvertToYUY2().FixBrokenChromaUpsampling().ConvertToYV16()", "yv16",
     "geq=lum='lum(X,Y)':cb='cb(X,Y+eq(mod(Y,4),1)-eq(mod(Y,4),2))':cr='cr(X,Y+eq(mod(Y,4),1)-eq(mod(Y,4),2))':"
     "interpolation=n",
     0},
    {"src.ConvertToYUY2().FixLuminance(40, 3).ConvertToYV16()", "yv16",
     "geq=lum='if(lt(Y,40),max(lum(X,Y)-floor((40-Y)/3),0),lum(X,Y))':cb='cb(X,Y)':cr='cr(X,Y)':interpolation=n", 0},
    {"src.ConvertToYUY2().PeculiarBlend(40).ConvertToYV16()", "yv16",
     "split[a][b];[b]trim=start_frame=1,setpts=PTS-STARTPTS,tpad=stop=1:stop_mode=clone[c];"
     "[a][c]blend=all_expr='floor((B*min(max(40-Y,0),31)+A*(31-min(max(40-Y,0),31))+15)/31)'",
     0},
    // Values.
    // geq (nearest samples, not interpolated), not lutyuv, which keeps YUV
    // values in studio range.
    {"src.Invert()", "yuv", "geq=lum='255-lum(X,Y)':cb='255-cb(X,Y)':cr='255-cr(X,Y)':interpolation=n", 0},
    {"src.Invert(\"Y\")", "yuv", "geq=lum='255-lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':interpolation=n", 0},
    {"src.Invert(\"UV\")", "yuv", "geq=lum='lum(X,Y)':cb='255-cb(X,Y)':cr='255-cr(X,Y)':interpolation=n", 0},
    {"src.Invert(\"Y\")", "yv16", "geq=lum='255-lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':interpolation=n", 0},
    {"src.Invert()", "rgb", "geq=r='255-r(X,Y)':g='255-g(X,Y)':b='255-b(X,Y)':a='255-alpha(X,Y)':interpolation=n", 0},
    {"src.Invert(\"G\")", "rgb", "geq=r='r(X,Y)':g='255-g(X,Y)':b='b(X,Y)':a='alpha(X,Y)':interpolation=n", 0},
    {"src.Levels(16, 1.0, 235, 0, 255, coring=false)", "yuv",
     "geq=lum='clip(floor((lum(X,Y)-16)*255/219+0.5),0,255)':cb='clip(floor((cb(X,Y)-128)*255/219+128.5),0,255)':"
     "cr='clip(floor((cr(X,Y)-128)*255/219+128.5),0,255)':interpolation=n",
     0},
    {"src.Levels(0, 1.6, 255, 0, 255, coring=false)", "yuv",
     "geq=lum='floor(255*pow(lum(X,Y)/255,1/1.6)+0.5)':cb='cb(X,Y)':cr='cr(X,Y)':interpolation=n", 0},
    {"src.Levels(0, 0.7, 255, 20, 200)", "rgb",
     "geq=r='floor(pow(r(X,Y)/255,1/0.7)*180+20.5)':g='floor(pow(g(X,Y)/255,1/0.7)*180+20.5)':"
     "b='floor(pow(b(X,Y)/255,1/0.7)*180+20.5)':a='alpha(X,Y)':interpolation=n",
     0},
    {"src.ColorYUV(levels=\"TV->PC\")", "yuv",
     "geq=lum='clip(floor((lum(X,Y)-16)*255/219+0.5),0,255)':cb='clip(floor((cb(X,Y)-128)*255/224+128.5),0,255)':"
     "cr='clip(floor((cr(X,Y)-128)*255/224+128.5),0,255)':interpolation=n",
     0},
    {"src.ColorYUV(off_y=-20, gain_u=64)", "yuv",
     "geq=lum='clip(lum(X,Y)-20,0,255)':cb='clip(floor(cb(X,Y)*1.25+0.5),0,255)':cr='cr(X,Y)':interpolation=n", 0},
    {"src.RGBAdjust(r=0.5, gb=20, bg=1.4)", "rgb",
     "geq=r='floor(r(X,Y)*0.5+0.5)':g='min(g(X,Y)+20,255)':b='floor(255*pow(b(X,Y)/255,1/1.4)+0.5)':a='alpha(X,Y)':interpolation=n",
     0},
    // Histogram's luma mode: luma times 16 folded back at every 256.
    {"src.Histogram(\"luma\")", "yuv",
     "geq=lum='if(gte(mod(lum(X,Y)*16,512),256),511-mod(lum(X,Y)*16,512),mod(lum(X,Y)*16,512))':cb=128:cr=128:"
     "interpolation=n",
     0},
    // Compositing.
    {"Overlay(src, src.Crop(0, 0, 32, 24).FlipVertical(), x=8, y=6)", "yuv",
     "split[a][b];[b]crop=32:24:0:0,vflip[c];[a][c]overlay=8:6", 0},
    {"Overlay(src, src.Crop(0, 0, 32, 24).FlipVertical(), x=-8, y=30)", "yuv",
     "split[a][b];[b]crop=32:24:0:0,vflip[c];[a][c]overlay=-8:30", 0},
    {"Overlay(src, src.Crop(0, 0, 32, 24).FlipVertical(), x=8, y=6)", "rgb",
     "split[a][b];[b]crop=32:24:0:0,vflip[c];[a][c]overlay=8:6:format=rgb", 0},
    // Overlay's modes on 4:4:4, against FFmpeg's geq over the base and the
    // overlay side by side (b: the base's value, o: the overlay's).
#define TOLVANA_MODE_GRAPH(y, u, v)                                                                       \
  "split[a][b];[b]vflip[c];[a][c]hstack,geq=lum='" y "':cb='" u "':cr='" v "':interpolation=n,crop=iw/2:ih:0:0"
#define YB "lum(X,Y)"
#define YO "lum(X+W/2,Y)"
    {"Overlay(src, src.FlipVertical(), mode=\"Add\")", "yv24",
     TOLVANA_MODE_GRAPH("min(" YB "+" YO ",255)",
                        "clip(floor((cb(X,Y)+cb(X+W/2,Y)-128)+(256-cb(X,Y)-cb(X+W/2,Y))*max(0," YB "+" YO "-255)/255+0.5),0,255)",
                        "clip(floor((cr(X,Y)+cr(X+W/2,Y)-128)+(256-cr(X,Y)-cr(X+W/2,Y))*max(0," YB "+" YO "-255)/255+0.5),0,255)"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"Subtract\")", "yv24",
     TOLVANA_MODE_GRAPH("max(" YB "-" YO ",0)",
                        "clip(floor((cb(X,Y)-cb(X+W/2,Y)+128)+(cb(X+W/2,Y)-cb(X,Y))*max(0," YO "-" YB ")/255+0.5),0,255)",
                        "clip(floor((cr(X,Y)-cr(X+W/2,Y)+128)+(cr(X+W/2,Y)-cr(X,Y))*max(0," YO "-" YB ")/255+0.5),0,255)"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"Multiply\")", "yv24",
     TOLVANA_MODE_GRAPH("floor(" YB "*" YO "/255+0.5)", "clip(floor(128+(cb(X,Y)-128)*" YO "/255+0.5),0,255)",
                        "clip(floor(128+(cr(X,Y)-128)*" YO "/255+0.5),0,255)"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"Lighten\")", "yv24",
     TOLVANA_MODE_GRAPH("max(" YB "," YO ")", "if(gt(" YO "," YB "),cb(X+W/2,Y),cb(X,Y))",
                        "if(gt(" YO "," YB "),cr(X+W/2,Y),cr(X,Y))"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"Darken\")", "yv24",
     TOLVANA_MODE_GRAPH("min(" YB "," YO ")", "if(lt(" YO "," YB "),cb(X+W/2,Y),cb(X,Y))",
                        "if(lt(" YO "," YB "),cr(X+W/2,Y),cr(X,Y))"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"SoftLight\")", "yv24",
     TOLVANA_MODE_GRAPH("clip(floor(255*((1-2*" YO "/255)*pow(" YB "/255,2)+2*" YO "/255*" YB "/255)+0.5),0,255)",
                        "cb(X,Y)", "cr(X,Y)"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"HardLight\")", "yv24",
     TOLVANA_MODE_GRAPH("if(lt(" YO ",128),floor(2*" YO "*" YB "/255+0.5),floor(255-2*(255-" YO ")*(255-" YB ")/255+0.5))",
                        "cb(X,Y)", "cr(X,Y)"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"Difference\")", "yv24",
     TOLVANA_MODE_GRAPH("clip(" YB "-" YO "+128,0,255)", "clip(cb(X,Y)-cb(X+W/2,Y)+128,0,255)",
                        "clip(cr(X,Y)-cr(X+W/2,Y)+128,0,255)"),
     0},
    {"Overlay(src, src.FlipVertical(), mode=\"Exclusion\")", "yv24",
     TOLVANA_MODE_GRAPH("floor(" YB "+" YO "-2*" YB "*" YO "/255+0.5)",
                        "clip(floor(128+(cb(X,Y)-128)*(1-2*" YO "/255)+0.5),0,255)",
                        "clip(floor(128+(cr(X,Y)-128)*(1-2*" YO "/255)+0.5),0,255)"),
     0},
#undef YB
#undef YO
#undef TOLVANA_MODE_GRAPH

    // 4:1:1: its planes moved, mirrored, cut and stacked as FFmpeg's
    // yuv411p; values as geq's.
    {"src.FlipVertical()", "yv411", "vflip", 0},
    {"src.FlipHorizontal()", "yv411", "hflip", 0},
    {"src.Turn180()", "yv411", "hflip,vflip", 0},
    {"src.Crop(8, 4, -16, -8)", "yv411", "crop=40:36:8:4", 0},
    {"src.AddBorders(8, 4, 16, 8)", "yv411", "pad=88:60:8:4:black", 0},
    {"src.Letterbox(8, 6)", "yv411",
     "drawbox=x=0:y=0:w=iw:h=8:color=black:t=fill,drawbox=x=0:y=ih-6:w=iw:h=6:color=black:t=fill", 0},
    {"StackHorizontal(src, src.FlipVertical())", "yv411", "split[a][b];[b]vflip[c];[a][c]hstack", 0},
    {"StackVertical(src, src.FlipHorizontal())", "yv411", "split[a][b];[b]hflip[c];[a][c]vstack", 0},
    // (shuffleplanes takes no yuv411p.)
    {"src.SwapUV()", "yv411", "extractplanes=y+u+v[y][u][v];[y][v][u]mergeplanes=0x001020:yuv411p", 0},
    {"src.UToY().ConvertToY8()", "yv411", "extractplanes=u", 0},
    {"src.VToY().ConvertToY8()", "yv411", "extractplanes=v", 0},
    {"src.ConvertToY8()", "yv411", "extractplanes=y", 0},
    {"src.Greyscale()", "yv411", "geq=lum='lum(X,Y)':cb=128:cr=128:interpolation=n", 0},
    {"src.Invert()", "yv411", "geq=lum='255-lum(X,Y)':cb='255-cb(X,Y)':cr='255-cr(X,Y)':interpolation=n", 0},
    {"src.Levels(16, 1.0, 235, 0, 255, coring=false)", "yv411",
     "geq=lum='clip(floor((lum(X,Y)-16)*255/219+0.5),0,255)':cb='clip(floor((cb(X,Y)-128)*255/219+128.5),0,255)':"
     "cr='clip(floor((cr(X,Y)-128)*255/219+128.5),0,255)':interpolation=n",
     0},
    {"Merge(src, src.FlipVertical())", "yv411", "split[a][b];[b]vflip[c];[a][c]blend=all_expr='(A+B+1)/2'", 0},
    {"MergeChroma(src, src.FlipHorizontal())", "yv411",
     "split[a][b];[b]hflip[c];[a][c]blend=c0_expr=A:c1_expr=B:c2_expr=B", 0},
    // 4:1:1 to and from the other formats, against swscale's bicubic: the
    // luma as FFmpeg's; the chroma within what the two resamplers differ by
    // on chroma that is noise at every frequency.
    {"src.ConvertToYV411()", "yuv", "format=yuv411p", 27},
    {"src.ConvertToYV411()", "yv16", "format=yuv411p", 28},
    {"src.ConvertToYV411()", "yv24", "format=yuv411p", 25},
    {"src.ConvertToYV411()", "rgb", "format=yuv411p", 26},
    {"src.ConvertToYV12()", "yv411", "format=yuv420p", 27},
    {"src.ConvertToYV16()", "yv411", "format=yuv422p", 30},
    {"src.ConvertToYV24()", "yv411", "format=yuv444p", 26},
    {"src.ConvertToYUY2()", "yv411", "format=yuyv422", 30},
    {"src.ConvertToRGB32()", "yv411", "format=bgra", 22},
    {"src.ConvertToRGB24()", "yv411", "format=bgr24", 21},
    {"src.BilinearResize(128, 96)", "yv411", "scale=128:96:flags=bilinear", 30},

    // Modes of one kind of plane on 4:2:0, against FFmpeg's blend; the
    // difference of the luma against its grain extract.
    {"Overlay(src, src.FlipVertical(), mode=\"Luma\")", "yuv", "split[a][b];[b]vflip[c];[a][c]blend=c0_expr=B:c1_expr=A:c2_expr=A", 0},
    {"Overlay(src, src.FlipVertical(), mode=\"Chroma\")", "yuv", "split[a][b];[b]vflip[c];[a][c]blend=c0_expr=A:c1_expr=B:c2_expr=B", 0},
    {"Overlay(src, src.FlipVertical(), mode=\"Difference\")", "yuv", "split[a][b];[b]vflip[c];[a][c]blend=all_mode=grainextract", 0},
    {"Overlay(src, src.FlipHorizontal(), mode=\"Subtract\").Greyscale()", "yuv",
     "split[a][b];[b]hflip[c];[a][c]blend=c0_mode=subtract,geq=lum='lum(X,Y)':cb=128:cr=128:interpolation=n", 0},
    {"Overlay(src, src.FlipHorizontal(), mode=\"Add\").Greyscale()", "yuv",
     "split[a][b];[b]hflip[c];[a][c]blend=c0_mode=addition,geq=lum='lum(X,Y)':cb=128:cr=128:interpolation=n", 0},
    {"Merge(src, src.FlipVertical())", "yuv", "split[a][b];[b]vflip[c];[a][c]blend=all_expr='(A+B+1)/2'", 0},
    {"MergeLuma(src, src.FlipVertical(), 0.25)", "yuv",
     "split[a][b];[b]vflip[c];[a][c]blend=c0_expr='floor((A*24576+B*8192+16384)/32768)':c1_expr=A:c2_expr=A", 0},
    {"MergeChroma(src, src.FlipHorizontal())", "yuv", "split[a][b];[b]hflip[c];[a][c]blend=c0_expr=A:c1_expr=B:c2_expr=B",
     0},
    {"src.Letterbox(8, 6)", "yuv",
     "drawbox=x=0:y=0:w=iw:h=8:color=black:t=fill,drawbox=x=0:y=ih-6:w=iw:h=6:color=black:t=fill", 0},
    // Fades: one frame of black first, then the picture coming up over the
    // frames that FFmpeg's fade takes.
    {"src.FadeIn(5)", "yuv", "tpad=start=1:color=black,fade=in:0:6", 45},
    {"src.FadeIn0(5)", "yuv", "tpad=start=1:color=black,fade=in:0:6,trim=start_frame=1,setpts=PTS-STARTPTS", 45},
};

// The frames of a clip as FFmpeg's raw video of the same format lays them
// out: the planes one after the other, rows from the top.
std::vector<std::uint8_t> RawFrame(const Frame& f) {
  std::vector<std::uint8_t> out;
  const bool rgb = f.pixel_type() == PixelType::RGB32 || f.pixel_type() == PixelType::RGB24;
  for (int p = 0; p < f.plane_count(); ++p)
    for (int y = 0; y < f.plane_height(p); ++y) {
      const int row = rgb ? f.plane_height(p) - 1 - y : y;
      const std::uint8_t* s = f.read_ptr(p) + row * f.pitch(p);
      out.insert(out.end(), s, s + f.row_size(p));
    }
  return out;
}

const char* RawFormat(PixelType t) {
  switch (t) {
    case PixelType::YV12:
      return "yuv420p";
    case PixelType::YV16:
      return "yuv422p";
    case PixelType::YV24:
      return "yuv444p";
    case PixelType::YV411:
      return "yuv411p";
    case PixelType::YUY2:
      return "yuyv422";
    case PixelType::RGB24:
      return "bgr24";
    case PixelType::RGB32:
      return "bgra";
    default:
      return "gray";
  }
}

double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double error = 0;
  for (std::size_t i = 0; i < a.size(); ++i) error += double(a[i] - b[i]) * double(a[i] - b[i]);
  return error == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / error);
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.script << " (" << row.source << ")"; }

class FfmpegEquivalentTest : public ::testing::TestWithParam<Row> {};

TEST_P(FfmpegEquivalentTest, GivesFfmpegsPixels) {
  const Row& row = GetParam();
  const std::string source = Media() + "/" + row.source + ".mkv";
  std::unique_ptr<Environment> env = CreateScriptEnvironment();
  ClipPtr clip;
  try {
    clip = env->EvaluateText(OpenSource(row.source) + "\n" + row.script + "\n", "row.avs").as_clip();
  } catch (const ScriptError& e) {
    FAIL() << e.what();
  }
  const VideoInfo& vi = clip->GetVideoInfo();
  testing::TempFolder out;
  // RGB rows keep their alpha byte in both.
  testing::Ffmpeg({"-i", source, "-filter_complex", std::string("[0:v]") + row.graph + ",format=" +
                   RawFormat(vi.pixel_type) + "[out]", "-map", "[out]", "-f", "rawvideo", out / "ffmpeg.raw"});
  const std::string theirs = testing::ReadFile(out / "ffmpeg.raw");
  const std::size_t frame_bytes = RawFrame(*clip->GetFrame(0)).size();
  ASSERT_GT(frame_bytes, 0u);
  ASSERT_EQ(theirs.size() % frame_bytes, 0u) << "FFmpeg's frames are of another size";
  EXPECT_EQ(static_cast<std::size_t>(vi.num_frames), theirs.size() / frame_bytes) << "frame count";
  const int frames = std::min<int>(vi.num_frames, static_cast<int>(theirs.size() / frame_bytes));
  for (int n = 0; n < frames; ++n) {
    const std::vector<std::uint8_t> ours = RawFrame(*clip->GetFrame(n));
    const std::vector<std::uint8_t> ffmpeg(theirs.begin() + n * frame_bytes, theirs.begin() + (n + 1) * frame_bytes);
    if (row.min_psnr == 0) {
      std::size_t first = 0;
      while (first < ours.size() && ours[first] == ffmpeg[first]) ++first;
      ASSERT_EQ(first, ours.size()) << "frame " << n << " differs first at byte " << first << ": " << int(ours[first])
                                    << " against FFmpeg's " << int(ffmpeg[first]);
    } else {
      EXPECT_GE(Psnr(ours, ffmpeg), row.min_psnr) << "frame " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FfmpegEquivalentTest, ::testing::ValuesIn(kRows), [](const auto& i) {
  return RowName(i.index, std::string(i.param.script) + "_" + i.param.source);
});

}  // namespace
}  // namespace tolvana::fs::test
