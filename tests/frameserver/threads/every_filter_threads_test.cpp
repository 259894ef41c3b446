// Every function of the frameserver that makes a clip gives the same frames,
// the same sound and the same files when its frames are read with eight
// threads as with one: the table names a script for each function that
// needs arguments or other clips; a function that makes a clip of the
// source alone is played as it is. A function that makes clips and is in
// neither fails the check of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/capi/engine.h"
#include "frameserver/core/read_ahead.h"
#include "frameserver/core/test_support.h"
#include "frameserver/filters/core_functions.h"
#include "frameserver/io/io_test_support.h"
#include "tools/dvd_standins/test_dvd.h"

namespace tolvana::fs::test {
namespace {

// At most this many frames of each clip are read (a Loop without an end
// lasts for ever).
constexpr int kFramesRead = 48;

// The media every script starts from, made once for the build: {media} in
// the scripts.
const std::string& Media() {
  // A static local, so the folder is asked for once in a process, at the first script that needs
  // it. The files clip.d2v, clip.dga, source.avs and para.lst hold the path `m` in their text and
  // are good only while the media stay there. clip.mp4 has to be made first, since the AVI
  // segments further down are cut from it.
  static const std::string folder = testing::SharedMediaFolder("threads-test-media-v1", [](const std::string& m) {
    // A picture that changes everywhere from frame to frame, H.264 with
    // B-frames and short GOPs, and stereo sound.
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25,noise=alls=24:allf=t", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000", "-frames:v", "60", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                     "-preset", "ultrafast", "-g", "12", "-bf", "3", "-c:a", "aac", "-ac", "2", "-shortest",
                     m + "/clip.mp4"});
    // Three seconds outlast the 60 frames of the clip (2.4 s at 25 fps), so the rows that dub a
    // tone onto the source have sound under every frame that is read.
    const std::vector<std::string> tone = {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=3",
                                           "-ac", "2"};
    // The arguments given here are the ones that differ from file to file. tone.lpcm is raw
    // samples without a header, which is why its row has to tell NicLPCMSource the rate, the bits
    // and the channels (48000, 16, 2). ffmpeg counts its DTS encoder as experimental and runs it
    // only with "-strict -2".
    for (const auto& [name, codec] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"tone.wav", {"-c:a", "pcm_s16le"}},
             {"tone.ac3", {"-c:a", "ac3"}},
             {"tone.dts", {"-c:a", "dca", "-strict", "-2"}},
             {"tone.mp3", {"-c:a", "libmp3lame"}},
             {"tone.lpcm", {"-f", "s16be", "-c:a", "pcm_s16be"}}}) {
      // A fresh copy for each file, so that the codec of one does not carry over to the next.
      // ffmpeg applies options to the file that follows them, so the codec has to stand after the
      // input and before the output name.
      std::vector<std::string> args = tone;
      args.insert(args.end(), codec.begin(), codec.end());
      args.push_back(m + "/" + name);
      testing::Ffmpeg(args);
    }
    // An index written by hand that names the H.264 clip; the real one, mpeg2.d2v, is made by the
    // indexer below, and the table has an mpeg2source row for each. The stream is a temporary that
    // closes at the end of its statement, here and in the lines like it, so each file is complete
    // before anything reads it.
    std::ofstream(m + "/clip.d2v") << "DGIndexProjectFile16\r\n1\r\n" << m << "/clip.mp4\r\n\r\nField_Operation=0\r\n";
    // MPEG-2 video with the project our indexer makes of it.
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25,noise=alls=24:allf=t", "-frames:v", "60",
                     "-pix_fmt", "yuv420p", "-c:v", "mpeg2video", "-g", "12", "-bf", "2", m + "/clip.m2v"});
    // The output is named without an extension; the row that plays the result opens mpeg2.d2v.
    const testing::RunOutput indexed = testing::RunProgram(
        {testing::DistPath("exe/dgindex/dgindex.exe"), "-FO=0", "-OM=0", "-AIF=[" + m + "/clip.m2v]",
         "-OF=[" + m + "/mpeg2]", "-exit"});
    // An EXPECT, so the rest of the media is still made when the indexer fails. The failure is
    // recorded against whichever test asked for the media first.
    EXPECT_EQ(indexed.exit_code, 0) << indexed.err;
    std::ofstream(m + "/clip.dga") << "DGAVCIndexFileNV1\r\n" << m << "/clip.mp4\r\n\r\nFieldOperation=0\r\n";
    // At 25 fps the first text covers about frames 13 to 37 and the second begins at frame 40, so
    // both texts and the gaps round them fall within the 48 frames that are read.
    std::ofstream(m + "/clip.srt") << "1\n00:00:00,500 --> 00:00:01,500\nHELLO\n\n2\n00:00:01,600 --> 00:00:02,000\nWORLD\n";
    // ffmpeg numbers the pictures from 1, giving pic01.png to pic05.png, which the image rows rely
    // on with their start=1 and end=5.
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", "5", m + "/pic%02d.png"});
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", "12", m + "/anim.gif"});
    // Two AVI segments of the clip, seg.00.avi and seg.01.avi.
    for (const auto& [start, name] : std::vector<std::pair<std::string, std::string>>{{"0", "seg.00.avi"}, {"1", "seg.01.avi"}})
      testing::Ffmpeg({"-ss", start, "-i", m + "/clip.mp4", "-t", "1", "-c:v", "ffv1", "-c:a", "pcm_s16le", m + "/" + name});
    // One gain on each line. Despite the name the curve is not flat: four of the values differ
    // from zero, so the equaliser has something to do to the sound.
    std::ofstream(m + "/flat.feq") << "3\r\n0\r\n-3\r\n0\r\n6\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-6\r\n0\r\n";
    // Read by ConditionalReader. Frames 3 to 9 get 2.5, frames 10 to 30 climb in a straight line
    // from 0 to 20 (frame 20 gets 10), and the others keep the default of 1.5. All three cases
    // come up within the frames that are read.
    std::ofstream(m + "/values.txt") << "Type float\r\nDefault 1.5\r\nR 3 9 2.5\r\nI 10 30 0.0 20.0\r\n";
    // Opened by a DirectShowSource row, so that a script played inside another script is compared
    // as well.
    std::ofstream(m + "/source.avs") << "FFVideoSource(\"" << m << "/clip.mp4\").Blur(0.5)\r\n";
    // The subtitles of the test DVD, ripped by our VSRip: "ONE" from 1 s.
    testing::TestDvd dvd;
    testing::SharedTestDvd({}, dvd);
    // The second line is the path of the result without an extension: the ripper leaves subs.idx
    // there, which the VobSub row opens. The text from 1 s starts at frame 25, well inside the 48
    // frames read.
    std::ofstream(m + "/para.lst") << dvd.ifo << "\r\n" << m << "/subs\r\n1\r\n1\r\n0 cc\r\nCLOSE\r\n";
    const testing::RunOutput ripped = testing::RunProgram({testing::DistPath("exe/subs/vsrip.exe"), m + "/para.lst"});
    EXPECT_EQ(ripped.exit_code, 0) << ripped.err;
  });
  return folder;
}

// Every script has the source as `src` (YV12 with stereo sound) and its
// files in {run}, the folder of the run (the working folder too).
const char kPrelude[] = "src = DirectShowSource(\"{media}/clip.mp4\")\n";

// One test of the table. The pointers are to string literals, so a Row can be copied freely and
// stays good for the whole run.
struct Row {
  // Nothing compares these names with the script. A name listed here takes its function out of the
  // last test of the file, so one that the script does not call would go unplayed. The lookup is
  // exact: the spelling, capitals included, has to be the one the registry gives.
  const char* covers;  // the functions it plays, blank-separated
  const char* script;  // its last clip is played
};

// A function may have several rows, for other arguments, modes or pixel formats that take another
// path through it. Each script runs behind the prelude, so `src` is already set. A script that
// writes files has to put them in {run}, as that folder alone is compared. Clips longer than 48
// frames are cut off there, so whatever a row is meant to show must happen before that.
const Row kRows[] = {
    // Sources.
    {"FFVideoSource", "FFVideoSource(\"{media}/clip.mp4\")"},
    {"DirectShowSource", "DirectShowSource(\"{media}/clip.mp4\", fps=50, convertfps=true)"},
    {"DirectShowSource", "DirectShowSource(\"{media}/source.avs\")"},
    {"AviSource", "AviSource(\"{media}/clip.mp4\")"},
    {"AviFileSource", "AviFileSource(\"{media}/clip.mp4\")"},
    {"mpeg2source", "mpeg2source(\"{media}/clip.d2v\")"},
    {"mpeg2source", "mpeg2source(\"{media}/mpeg2.d2v\")"},
    {"AVCSource", "AVCSource(\"{media}/clip.dga\")"},
    {"ColorBars", "ColorBars(96, 64, \"YV12\")"},
    {"ColorBarsHD", "ColorBarsHD(96, 64)"},
    {"SegmentedAviSource", "SegmentedAviSource(\"{media}/seg.avi\")"},
    {"SegmentedDirectShowSource", "SegmentedDirectShowSource(\"{media}/seg.avi\", fps=50, convertfps=true)"},
    {"OpenDMLSource", "OpenDMLSource(\"{media}/seg.01.avi\", \"{media}/seg.00.avi\")"},
    {"Tone", "AudioDub(src, Tone(3.0, 1000, 48000, 2, \"noise\", 0.5))"},
    {"Tone", "AudioDub(src, Tone(3.0, 700, 44100, 1, \"Triangle\"))"},
    {"SuperEQ", "SuperEQ(src, 3, -3, 0, 6, band17=-12)"},
    {"SuperEQ", "SuperEQ(src, \"{media}/flat.feq\")"},
    {"ImageWriter", "ImageWriter(src.ConvertToRGB24(), \"{run}/shot\", 2, 20, \"png\")"},
    {"ImageWriter", "ImageWriter(src.ConvertToY8(), \"{run}/%03d.%s\", end=-10, type=\"bmp\", info=true)"},
    {"ShowFiveVersions", "ShowFiveVersions(src, src.Reverse(), src.Invert(), src.FlipVertical(), src.Trim(5, 0))"},
    {"ShowSMPTE ShowTime", "src.ShowSMPTE(offset=\"00:00:59:20\", size=12).ShowTime(offset_f=5, y=20, size=10)"},
    {"ShowSMPTE", "src.AssumeFPS(30000, 1001).ShowSMPTE(offset_f=1795, x=20, y=60, text_color=$80FF0000)"},
    {"BlankClip", "BlankClip(src, color=$2040C0)"},
    {"WavSource", "AudioDub(src, WavSource(\"{media}/tone.wav\"))"},
    {"NicAC3Source", "AudioDub(src, NicAC3Source(\"{media}/tone.ac3\"))"},
    {"NicDTSSource", "AudioDub(src, NicDTSSource(\"{media}/tone.dts\"))"},
    {"NicMPG123Source", "AudioDub(src, NicMPG123Source(\"{media}/tone.mp3\"))"},
    {"bassAudioSource", "AudioDub(src, bassAudioSource(\"{media}/tone.mp3\"))"},
    {"NicLPCMSource", "AudioDub(src, NicLPCMSource(\"{media}/tone.lpcm\", 48000, 16, 2))"},
    // Frames chosen, joined and retimed.
    {"Trim", "Trim(src, 5, 40)"},
    {"SelectRangeEvery", "SelectRangeEvery(src, 10, 3, 1)"},
    {"SelectEvery", "SelectEvery(src, 4, 0, 3)"},
    {"Loop", "Loop(src, 3, 10, 20)"},
    {"AlignedSplice UnalignedSplice", "AlignedSplice(src.Trim(0, 20), src.Reverse()) + UnalignedSplice(src, src)"},
    {"AssumeFPS", "AssumeFPS(src, 30, 1, true)"},
    {"ChangeFPS", "ChangeFPS(src, 50)"},
    {"AudioDub", "AudioDub(src.KillAudio(), src.Reverse())"},
    {"DelayAudio", "DelayAudio(src, 0.25)"},
    // Fields.
    {"LeakKernelDeint", "LeakKernelDeint(src, order=1, threshold=8)"},
    {"LeakKernelDeint", "LeakKernelDeint(src, order=0, threshold=0, sharp=true, twoway=true)"},
    {"Weave", "src.SeparateFields().Weave()"},
    {"TDeint EEDI2",
     "e = src.AssumeTFF().SeparateFields().SelectEven().EEDI2(field=-1)\n"
     "TDeint(src.AssumeTFF(), edeint=e, order=1)"},
    {"TDeint", "TDeint(src, mode=1, type=3, full=false, tryWeave=true, expand=2)"},
    {"EEDI2", "EEDI2(src.SeparateFields(), field=3, maxd=8)"},
    {"tfm tdecimate", "tfm(src, mode=5, PP=7).tdecimate(mode=1, hybrid=1)"},
    {"tfm tdecimate", "tfm(src, order=1, clip2=src.Blur(1.0)).tdecimate(hybrid=2, cycle=10, cycleR=2)"},
    {"DoubleWeave", "src.AssumeTFF().SeparateFields().DoubleWeave()"},
    {"Pulldown", "src.AssumeTFF().DoubleWeave().Pulldown(0, 3)"},
    // Colour.
    {"Tweak", "Tweak(src, hue=20, sat=1.3, bright=8, cont=1.1)"},
    {"Tweak", "Tweak(src, hue=-30, sat=1.6, startHue=300, endHue=60, minSat=10, maxSat=60, interp=20)"},
    {"MaskHS", "StackVertical(src.MaskHS(75, 115, minSat=10), src.ConvertToYUY2().MaskHS(300, 60, coring=false))"},
    {"MaskHS", "src.ConvertToYV411().MaskHS(190, 260, minSat=5)"},
    {"ResetMask ColorKeyMask", "src.ConvertToRGB32().ResetMask().ColorKeyMask($808080, 40).ColorKeyMask($204060, 20, 30, 40)"},
    {"GeneralConvolution", "src.ConvertToRGB32().GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\", 8)"},
    {"GeneralConvolution",
     "src.ConvertToRGB32().GeneralConvolution(0, \"1 1 1 1 1 1 2 2 2 1 1 2 4 2 1 1 2 2 2 1 1 1 1 1 1\", 2)"},
    {"FixLuminance FixBrokenChromaUpsampling PeculiarBlend",
     "src.ConvertToYUY2().FixLuminance(40, 2).FixBrokenChromaUpsampling().PeculiarBlend(50)"},
    {"Greyscale", "src.ConvertToRGB32().Greyscale()"},
    // Sizes.
    {"Crop", "Crop(src, 4, 2, -8, -6)"},
    {"Crop", "Crop(src.ConvertToRGB24(), 3, 5, 40, 30, align=true)"},
    {"CropBottom", "CropBottom(src, 8)"},
    {"AddBorders", "AddBorders(src, 4, 2, 6, 8, $FF0000)"},
    {"BicubicResize", "BicubicResize(src, 80, 48, 0, 0.5)"},
    {"BilinearResize", "BilinearResize(src, 120, 80)"},
    {"BlackmanResize", "BlackmanResize(src, 64, 48, taps=3)"},
    {"GaussResize", "GaussResize(src, 64, 48)"},
    {"Lanczos4Resize", "Lanczos4Resize(src, 64, 48)"},
    {"LanczosResize", "LanczosResize(src, 128, 96, taps=4)"},
    {"SincResize", "StackVertical(SincResize(src, 128, 96), SincResize(src.ConvertToRGB32(), 128, 96, 2.5, 3, -4, 40, taps=8)"
                   ".ConvertToYV12())"},
    {"PointResize", "PointResize(src, 192, 128)"},
    {"Spline16Resize", "Spline16Resize(src, 64, 48)"},
    {"Spline36Resize", "Spline36Resize(src, 80, 64, 2, 2, -2, -2)"},
    {"Spline64Resize", "Spline64Resize(src, 64, 48)"},
    {"SimpleResize", "SimpleResize(src, 48, 32)"},
    {"Lanczosmtplus", "Lanczosmtplus(src, 64, 48)"},
    // Denoising.
    {"RemoveGrain", "RemoveGrain(src, 1)"},
    {"RemoveGrain", "RemoveGrain(src, 2, 3, 4)"},
    {"RemoveGrain", "RemoveGrain(src, 5, 0)"},
    {"Blur", "Blur(src, 1.0)"},
    {"Blur", "src.ConvertToYUY2().Blur(0.5, 1.0)"},
    {"Sharpen", "Sharpen(src.ConvertToRGB32(), 0.7)"},
    {"Hqdn3d", "Hqdn3d(src, 4, 3, 6, 4.5)"},
    {"FFT3DFilter", "FFT3DFilter(src, sigma=3)"},
    {"FFT3DFilter", "FFT3DFilter(src, sigma=2, bt=1, plane=4)"},
    {"Gradfun2db", "Gradfun2db(src, 2.0)"},
    {"TBilateral", "TBilateral(src)"},
    {"FRFun7", "FRFun7(src, 1.1, 6.0, 2.0)"},
    {"MCTemporalDenoise", "MCTemporalDenoise(src, settings=\"medium\", GPU=false)"},
    {"Undot", "Undot(src)"},
    {"FluxSmoothT", "FluxSmoothT(src, 14)"},
    {"FluxSmoothST", "FluxSmoothST(src, 7, 7)"},
    {"TTempSmooth", "TTempSmooth(src, maxr=5, strength=3)"},
    {"DeGrainMedian", "DeGrainMedian(src, limitY=5, limitUV=5, mode=3)"},
    {"Convolution3d", "Convolution3d(src, preset=\"vhsBQ\")"},
    {"Convolution3d", "Convolution3d(src, 1, 8, 16, 8, 16)"},
    {"Deen", "Deen(src)"},
    {"Deen", "Deen(src, \"a2d\", 2, 9, 11)"},
    {"MipSmooth", "MipSmooth(src, preset=\"VHS\")"},
    {"Cnr2", "Cnr2(src, \"xxx\", 4, 5, 255)"},
    {"DctFilter", "DctFilter(src, 1, 1, 1, 1, 1, 1, .5, 0)"},
    {"Spresso", "Spresso(src)"},
    {"SeeSaw", "SeeSaw(src)"},
    {"BlindDeHalo3", "BlindDeHalo3(src, 2.00, 2.00, 100, ppmode=-3)"},
    // Subtitles.
    {"TextSub", "TextSub(src, \"{media}/clip.srt\")"},
    // Motion.
    {"MVAnalyse MVDegrain2",
     "b1 = src.MVAnalyse(isb = true, delta = 1, pel = 2, overlap=4, sharp=1, idx = 1)\n"
     "f1 = src.MVAnalyse(isb = false, delta = 1, pel = 2, overlap=4, sharp=1, idx = 1)\n"
     "b2 = src.MVAnalyse(isb = true, delta = 2, pel = 2, overlap=4, sharp=1, idx = 1)\n"
     "f2 = src.MVAnalyse(isb = false, delta = 2, pel = 2, overlap=4, sharp=1, idx = 1)\n"
     "src.MVDegrain2(b1, f1, b2, f2, thSAD=400, idx=1)"},
    {"MVDegrain1 MVDegrain3",
     "b1 = src.MVAnalyse(isb = true, delta = 1)\nf1 = src.MVAnalyse(isb = false, delta = 1)\n"
     "b3 = src.MVAnalyse(isb = true, delta = 3)\nf3 = src.MVAnalyse(isb = false, delta = 3)\n"
     "src.MVDegrain1(b1, f1).MVDegrain3(b1, f1, b1, f1, b3, f3, thSAD=300)"},
    {"MVDenoise",
     "b = src.MVAnalyse(isb = true, lambda = 1000)\nf = src.MVAnalyse(isb = false, lambda = 1000)\n"
     "src.MVDenoise(b, f, tht=10, thSAD=300)"},
    {"MVFlowFps MVFlowFps2",
     "b = src.MVAnalyse(isb = true, truemotion=true)\nf = src.MVAnalyse(isb = false, truemotion=true)\n"
     "src.MVFlowFps(b, f, num=60, den=1) + src.MVFlowFps2(b, f, b, f, num=5000, den=100).AssumeFPS(60)"},
    {"LEM", "LEM(src, ff=\"\"\"HQDN3D(3)\"\"\", flem=\"\"\"Removegrain(mode=2)\"\"\")"},
    // Per-frame scripting and the measurements, whose lines keep frame order.
    {"WriteFile AverageLuma AverageChromaU AverageChromaV YDifferenceFromPrevious UDifferenceFromPrevious "
     "VDifferenceFromPrevious YDifferenceToNext UDifferenceToNext VDifferenceToNext IsCombedTIVTC",
     "sep = \" \"\n"
     "WriteFile(src, \"{run}/log.txt\", \"current_frame\", \"sep\", \"AverageLuma\", \"sep\", \"AverageChromaU\", "
     "\"sep\", \"AverageChromaV\", \"sep\", \"YDifferenceFromPrevious\", \"sep\", \"UDifferenceFromPrevious\", "
     "\"sep\", \"VDifferenceFromPrevious\", \"sep\", \"YDifferenceToNext\", \"sep\", \"UDifferenceToNext\", \"sep\", "
     "\"VDifferenceToNext\", \"sep\", \"IsCombedTIVTC(last, cthresh=4, MI=8)\")"},
    {"QMwritefile", "QMwritefile(src, \"{run}/statfile.txt\",chroma=true,Ysc=255,thSCD1=600,thSCD2=130)"},
    {"WriteFileIf", "WriteFileIf(src, \"{run}/if.txt\", \"current_frame % 3 == 0\", \"current_frame\")"},
    {"WriteFileStart WriteFileEnd",
     "c = WriteFileStart(src, \"{run}/ends.txt\", \"Framecount\")\n"
     "WriteFileEnd(c, \"{run}/ends.txt\", \"current_frame\")"},
    {"FrameEvaluate",
     "Global total = 0.0\n"
     "c = WriteFile(src, \"{run}/total.txt\", \"total\")\n"
     "FrameEvaluate(c, \"Global total = total + AverageLuma(src)\")"},
    {"ScriptClip", "ScriptClip(src, \"Blur(current_frame % 3 * 0.4)\")"},
    // Subtitles burnt in.
    {"VobSub", "VobSub(src, \"{media}/subs.idx\")"},
    // The two interlace analysis scripts, as a job writes them.
    {"FrameEvaluate WriteFile IsCombedTIVTC YDifferenceFromPrevious",
     "last = src\n"
     "Global sep=\"-\"\nGlobal diff=1.0\nGlobal a=true\n"
     "function IsMoving() {\nGlobal b = (diff < 1.0) ? false : true}\n"
     "c = last\nGlobal clip = last\n"
     "c = WriteFile(c, \"{run}/interlaced.log\", \"a\", \"sep\", \"b\")\n"
     "c = FrameEvaluate(c,\"Global a = IsCombedTIVTC(clip, cthresh=9)\")\n"
     "c = FrameEvaluate(c,\"IsMoving\")\n"
     "c = FrameEvaluate(c,\"Global diff = YDifferenceFromPrevious(clip)\")\n"
     "crop(c,0,0,32,32)\n"
     "SelectRangeEvery(15,5)"},
    {"FrameEvaluate WriteFile YDifferenceFromPrevious UDifferenceFromPrevious VDifferenceFromPrevious",
     "d = src\n"
     "Global sep=\"-\"\n"
     "Global abff = d.assumebff().separatefields()\n"
     "Global atff = d.assumetff().separatefields()\n"
     "c = d.loop(2)\n"
     "c = WriteFile(c, \"{run}/ff_interlace.log\", \"diffa\", \"sep\", \"diffb\")\n"
     "c = FrameEvaluate(c,\"Global diffa = 0.50*YDifferenceFromPrevious(abff) + 0.25*UDifferenceFromPrevious(abff) "
     "+ 0.25*VDifferenceFromPrevious(abff)\")\n"
     "c = FrameEvaluate(c,\"Global diffb = 0.50*YDifferenceFromPrevious(atff) + 0.25*UDifferenceFromPrevious(atff) "
     "+ 0.25*VDifferenceFromPrevious(atff)\")\n"
     "crop(c,0,0,32,32)\n"
     "SelectRangeEvery(c, 20, 15)"},
    {"autocrop", "autocrop(src, mode=0, samples=4)"},
    // Sound.
    {"Amplify", "Amplify(src, 0.5)"},
    {"AmplifydB", "AmplifydB(src, -3)"},
    {"GetChannel", "GetChannel(src, 1)"},
    {"GetChannels", "GetChannels(src, 2, 1)"},
    {"MergeChannels", "MergeChannels(src.GetChannel(1), src.GetChannel(2))"},
    {"MixAudio", "MixAudio(src, src.Reverse(), 0.5, 0.5)"},
    {"ResampleAudio", "ResampleAudio(src, 32000)"},
    {"SSRC", "SSRC(src, 32000)"},
    {"TimeStretch", "TimeStretch(src, tempo=110)"},
    {"Soundout", "Soundout(src, output=\"wav\", filename=\"{run}/sound.wav\")"},
    // The internal filters users' own scripts call.
    {"FFAudioSource", "AudioDub(src, FFAudioSource(\"{media}/clip.mp4\"))"},
    {"AssumeSampleRate", "AssumeSampleRate(src, 44100)"},
    {"AudioDubEx", "AudioDubEx(src.KillAudio(), src.Reverse())"},
    {"MonoToStereo", "MonoToStereo(src.GetRightChannel(), src.GetLeftChannel())"},
    {"FreezeFrame DeleteFrame DuplicateFrame",
     "src.FreezeFrame(3, 9, 20).DeleteFrame(2, 4, 30).DuplicateFrame(0, 10, 10)"},
    {"Dissolve", "Dissolve(src.Trim(0, 29), src.Reverse(), 12)"},
    {"FadeIn FadeOut FadeIO", "src.FadeIn(10).FadeOut(8, $FF0000) + src.FadeIO(5)"},
    {"FadeIn0 FadeOut0 FadeIO0", "src.FadeIn0(10).FadeOut0(8) + src.FadeIO0(5)"},
    {"FadeIn2 FadeOut2 FadeIO2", "src.FadeIn2(10).FadeOut2(8) + src.FadeIO2(5)"},
    {"Letterbox", "Letterbox(src, 8, 6, 4, 4, $00FF00)"},
    {"Levels", "Levels(src, 10, 1.3, 230, 16, 235)"},
    {"RGBAdjust", "RGBAdjust(src.ConvertToRGB32(), 1.1, 0.9, 1.0, rb=5, gg=1.2)"},
    {"Merge MergeLuma MergeChroma",
     "Merge(src, src.Reverse(), 0.3).MergeLuma(src.Blur(1.0), 0.5).MergeChroma(src.Reverse())"},
    {"Overlay", "Overlay(src, src.Reverse().Crop(0, 0, 48, 32), x=20, y=-6, mask=src.Crop(8, 8, 48, 32), opacity=0.7)"},
    {"Overlay", "Overlay(src.ConvertToRGB32(), src.Reverse().ConvertToRGB32().Crop(0, 0, 40, 30), x=7, y=9)"},
    {"Overlay", "Overlay(src, src.Reverse().Crop(0, 0, 48, 32), x=20, y=-6, mask=src.Crop(8, 8, 48, 32), mode=\"Add\")"},
    {"Overlay", "Overlay(src.ConvertToRGB24(), src.Reverse(), mode=\"SoftLight\", opacity=0.6)"},
    {"Histogram", "StackVertical(src.Histogram(\"levels\").Crop(0, 0, 0, 64), src.Histogram(\"color\").Crop(0, 0, 0, 64), "
                  "src.Histogram(\"color2\").Crop(0, 0, 0, 64), src.Histogram(\"luma\").AddBorders(0, 0, 256, 0))"},
    {"YToUV", "YToUV(src.UToY(), src.VToY(), src)"},
    {"UToY8 VToY8", "StackHorizontal(src.UToY8(), src.VToY8())"},
    {"Subtract", "Subtract(src, src.Reverse())"},
    {"Echo", "Echo(src, src.Reverse(), src.Blur(1.0))"},
    {"Preroll", "src.Preroll(video=5, audio=1.0)"},
    {"Blackness", "Subtract(src, Blackness(src))"},
    {"ConvertToYV411",
     "StackHorizontal(src.ConvertToYV411().ConvertToYV12(), src.ConvertToRGB32().ConvertToYV411().ConvertToYUY2().ConvertToYV12())"},
    {"ConvertToYV411", "src.ConvertToYV411().TurnLeft().ConvertToRGB24()"},
    {"SeparateColumns WeaveColumns", "src.SeparateColumns(4).Reverse().WeaveColumns(4)"},
    {"SeparateRows WeaveRows", "src.ConvertToRGB24().SeparateRows(2).Reverse().WeaveRows(3)"},
    {"SkewRows", "StackVertical(src.ConvertToYUY2().SkewRows(6).ConvertToRGB32(), src.ConvertToRGB32().SkewRows(6))"},
    {"SkewRows", "src.ConvertToY8().SkewRows(-5)"},
    {"ShowRed ShowGreen", "StackHorizontal(src.ConvertToRGB32().ShowRed(), src.ConvertToRGB24().ShowGreen(\"RGB32\"))"},
    {"ShowBlue ShowAlpha", "StackHorizontal(src.ConvertToRGB32().ShowBlue(\"YV12\"), src.ConvertToRGB32().ShowAlpha(\"YV12\"))"},
    {"MergeRGB", "MergeRGB(src, src.Reverse().ConvertToRGB24(), src.ConvertToRGB32().Invert(), \"RGB24\")"},
    {"MergeARGB", "r = src.ConvertToRGB32()\nMergeARGB(src.Reverse(), r.ShowBlue(\"Y8\"), r, r.ShowRed(\"YUY2\"))"},
    {"TemporalSoften", "TemporalSoften(src, 2, 12, 16, scenechange=20)"},
    {"SpatialSoften", "SpatialSoften(src.ConvertToYUY2(), 1, 10, 12)"},
    {"ConvertFPS", "ConvertFPS(src, 60)"},
    {"ApplyRange", "ApplyRange(src, 10, 30, \"Blur\", 1.0)"},
    {"Animate", "Animate(src, 5, 40, \"Levels\", 0, 1.0, 255, 0, 255, 40, 1.5, 220, 16, 235)"},
    {"AudioTrim", "AudioTrim(src, 0.3, 1.7)"},
    {"AudioTrim", "AudioTrim(src.KillVideo(), 0.25, length=1.1)"},
    {"MessageClip", "MessageClip(\"Hello\", 96, 64)"},
    {"ColorYUV", "ColorYUV(src, gain_y=20, off_u=-4, cont_v=30, gamma_y=40, levels=\"PC->TV\", opt=\"coring\")"},
    {"Compare", "Compare(src.Blur(1.0), src, \"YV\", \"{run}/compare.log\")"},
    {"ColorYUV", "ColorYUV(src, autowhite=true, autogain=true, analyze=true)"},
    {"ColorYUV", "src.ColorYUV(conditional=true, gain_u=10).ConditionalReader(\"{media}/values.txt\", \"coloryuv_off_y\")"},
    {"ColorYUV", "ColorYUV(src, showyuv=true, cont_u=40)"},
    {"ConditionalFilter", "ConditionalFilter(src, src, src.Reverse(), \"YDifferenceFromPrevious()\", \">\", \"4\")"},
    {"ConditionalFilter", "ConditionalFilter(src, src.Blur(1.0), src, \"AverageLuma() < 120\")"},
    {"ImageSource", "ImageSource(\"{media}/pic%02d.png\", start=1, end=5, fps=25, pixel_type=\"RGB32\")"},
    {"ImageReader", "ImageReader(\"{media}/pic%02d.png\", 1, 5, 25)"},
    {"ImageSourceAnim", "ImageSourceAnim(\"{media}/anim.gif\", fps=25, pixel_type=\"RGB32\")"},
    {"ImageSource", "Overlay(src, ImageSource(\"{media}/pic03.png\", end=59, fps=25).ConvertToYV12(), x=4, y=4, opacity=0.5)"},
    {"Mask Layer",
     "r = src.ConvertToRGB32()\n"
     "Layer(r, r.Reverse().Mask(r.Blur(1.0)), \"Add\", 200, 8, -4).Layer(r.Invert(), \"Lighten\", threshold=10)"},
    {"Layer",
     "y = src.ConvertToYUY2()\n"
     "Layer(y, y.Reverse(), \"Add\", 200, 7, -4).Layer(y.Invert(), \"Darken\", threshold=10).Layer(y.Blur(1.0), \"Mul\")"},
    {"ConditionalReader",
     "WriteFile(src, \"{run}/read.txt\", \"v\").ConditionalReader(\"{media}/values.txt\", \"v\")"},
    {"ConditionalSelect", "ConditionalSelect(src, \"current_frame % 3\", src, src.Reverse(), src.Invert(), show=true)"},
    {"ConditionalFilter", "ConditionalFilter(src, src, src.Reverse(), \"AverageLuma()\", \">\", \"100\", show=true)"},
    {"ScriptClip", "ScriptClip(src, \"Levels(0, 1.0 + current_frame / 50.0, 255, 0, 255)\", show=true)"},
    {"ConditionalSelect", "ConditionalSelect(src, \"current_frame % 3\", src, src.Reverse(), src.Invert())"},
    {"Subtitle", "Subtitle(src, \"Frame\", x=-1, y=-1, first_frame=5, last_frame=30, align=5, size=14)"},
    {"YPlaneMax YPlaneMin YPlaneMedian YPlaneMinMaxDifference UPlaneMax UPlaneMin UPlaneMedian "
     "UPlaneMinMaxDifference VPlaneMax VPlaneMin VPlaneMedian VPlaneMinMaxDifference LumaDifference",
     "sep = \" \"\n"
     "WriteFile(src, \"{run}/planes.txt\", \"YPlaneMax\", \"sep\", \"YPlaneMin(threshold=5)\", \"sep\", "
     "\"YPlaneMedian\", \"sep\", \"YPlaneMinMaxDifference\", \"sep\", \"UPlaneMax\", \"sep\", \"UPlaneMin\", "
     "\"sep\", \"UPlaneMedian\", \"sep\", \"UPlaneMinMaxDifference\", \"sep\", \"VPlaneMax\", \"sep\", "
     "\"VPlaneMin\", \"sep\", \"VPlaneMedian\", \"sep\", \"VPlaneMinMaxDifference(threshold=2)\", \"sep\", "
     "\"LumaDifference(src, src.Reverse())\")"},
    {"ChromaUDifference ChromaVDifference RGBDifference RGBDifferenceFromPrevious RGBDifferenceToNext",
     "sep = \" \"\n"
     "r = src.ConvertToRGB32()\n"
     "WriteFile(r, \"{run}/differences.txt\", \"ChromaUDifference(src, src.Reverse())\", \"sep\", "
     "\"ChromaVDifference(src, src.Blur(1.0))\", \"sep\", \"RGBDifference(r, r.Reverse())\", \"sep\", "
     "\"RGBDifferenceFromPrevious\", \"sep\", \"RGBDifferenceToNext\")"},
};

// What a clip gave: a checksum per frame and per frame's sound, and the
// files its run left.
struct Played {
  // The index is the frame number, so the first place where two plays differ tells the frame.
  // Empty for a clip without pictures.
  std::vector<std::string> frames;
  // One entry for each frame's share of the sound, or a single entry for a clip that has sound
  // only. Empty for a silent clip.
  std::vector<std::string> sound;
  // From the bare file name to the whole content. The folder is left out because each play has
  // another one.
  std::map<std::string, std::string> files;
};

std::string Script(const std::string& body, const std::string& run) {
  // The prelude has to be joined on before the replacing, as it contains {media} itself. The body
  // "Trim(src, 5, 40)" becomes two lines: one that opens clip.mp4 as `src`, and the Trim.
  return testing::Substituted(testing::Substituted(kPrelude + body + "\n", "{media}", Media()), "{run}", run);
}

// Plays the script's clip as a reader does, each frame with its sound,
// with `threads` threads reading ahead.
Played Play(const std::string& body, int threads) {
  // A new folder for each play, so that a log of the first cannot be found or added to by the
  // second. It stands outside the inner block because its files are read after that block has
  // ended.
  testing::TempFolder run;
  Played out;
  {
    // Declared first in the block and so destroyed last: the clips and the environment are gone
    // before the working folder is given up.
    const WorkingFolder in(run.path());
    // A new environment for each play, so globals that a script sets, such as `total` in the
    // FrameEvaluate row, do not reach the next one. It is declared before the clips, which are
    // therefore released before it.
    std::unique_ptr<Environment> env = CreateScriptEnvironment();
    ClipPtr clip;
    try {
      clip = env->EvaluateText(Script(body, run.path()), "row.avs").as_clip();
    } catch (const ScriptError& e) {
      // Only the evaluation is caught here. The caller still gets an empty result, which adds its
      // "gave nothing" failure when this was the play with one thread. An error thrown later by a
      // frame leaves the function and is reported by the test framework.
      ADD_FAILURE() << e.what();
      return out;
    }
    // From here on the frames and the sound are asked of the reader alone, so both go through the
    // same reading ahead that is under test.
    ClipPtr reader = ReadAhead(clip, threads);
    const VideoInfo& vi = reader->GetVideoInfo();
    // The source has 60 frames, so 48 of them are read; a clip of 12 frames is read whole; a clip
    // without pictures gives 0.
    const int frames = vi.has_video() ? std::min(vi.num_frames, kFramesRead) : 0;
    std::vector<std::uint8_t> samples;
    // At least one round, so that a clip with sound only, such as the AudioTrim row after
    // KillVideo, still has its sound read.
    for (int n = 0; n < std::max(frames, 1); ++n) {
      if (vi.has_video()) out.frames.push_back(Hex(Checksum(*reader->GetFrame(n))));
      if (!vi.has_audio()) continue;
      // The sound of frame n runs up to where frame n + 1 begins, so the pieces join without gap
      // or overlap even when a frame does not last a whole number of samples. At 48000 Hz and 25
      // fps a frame has 1920 samples, and frame 2 starts at 3840. Without pictures there is one
      // piece of 48000 samples from the start.
      const std::int64_t start = vi.has_video() ? vi.audio_samples_from_frames(n) : 0;
      const std::int64_t count = vi.has_video() ? vi.audio_samples_from_frames(n + 1) - start : 48000;
      // The count is in samples across all channels, and the size of one such sample depends on
      // the clip: 1920 samples of 4 bytes need 7680 bytes.
      samples.resize(static_cast<std::size_t>(count * vi.bytes_per_audio_sample()));
      reader->GetAudio(samples.data(), start, count);
      // Begins anew for every piece, so a difference in one frame's sound does not spread to the
      // entries after it. Each byte is mixed in before the multiplication, which makes the result
      // depend on the order of the bytes and not just on their values. The unsigned product is
      // meant to wrap.
      std::uint64_t h = 1469598103934665603ull;
      for (std::uint8_t b : samples) h = (h ^ b) * 1099511628211ull;
      out.sound.push_back(Hex(h));
    }
  }  // the clips, and the files they hold open, end here
  // Reading has to wait until the block has ended, as rows like WriteFileEnd and Soundout may
  // finish their files late. The map sorts by name, which matters because a directory is listed in
  // no fixed order.
  for (const auto& entry : std::filesystem::directory_iterator(run.path()))
    out.files[entry.path().filename().string()] = testing::ReadFile(entry.path().string());
  return out;
}

// Plays the script twice from nothing, one play after the other, and compares what is left of
// each. The play with one thread is the measure; neither is held against stored values, so a
// filter that is wrong in the same way both times passes.
void ExpectSamePlay(const std::string& body) {
  const Played one = Play(body, 1);
  const Played eight = Play(body, 8);
  // Two plays that both gave nothing would compare as equal, so an empty one has to fail here.
  // Either pictures or sound is enough.
  EXPECT_FALSE(one.frames.empty() && one.sound.empty()) << "the clip gave nothing";
  EXPECT_EQ(one.frames, eight.frames) << "frames differ";
  EXPECT_EQ(one.sound, eight.sound) << "sound differs";
  // For the logging rows this is the check of order: the frames can be equal while the lines of a
  // log were written in another sequence.
  EXPECT_EQ(one.files, eight.files) << "files differ";
}

// Found by googletest through the namespace of Row, so it has to stay in the same one. Without it
// a failing row would be printed as the raw bytes of its two pointers.
void PrintTo(const Row& row, std::ostream* out) { *out << row.script; }

class EveryFilterTest : public ::testing::TestWithParam<Row> {};

// Each row is a test of its own, so one can be run alone and a failure does not stop the others.
TEST_P(EveryFilterTest, GivesTheSameWithOneThreadAndWithEight) { ExpectSamePlay(GetParam().script); }

// googletest wants names that are unique and made of letters, digits and underscores. Several rows
// start with the same function, so the index is handed over along with the script.
INSTANTIATE_TEST_SUITE_P(Rows, EveryFilterTest, ::testing::ValuesIn(kRows), [](const auto& i) {
  return RowName(i.index, i.param.script);
});

// The functions of the language and of the functions family (numbers,
// strings, types) make no clips of their own.
std::set<std::string> LanguageFunctions() {
  // A registry of its own, filled with these two groups only. The one inside an environment holds
  // the filters too and could not tell them apart.
  FunctionRegistry r;
  RegisterLanguageFunctions(r);
  for (FamilyEntry entry : FunctionsFamily()) entry(r);
  std::set<std::string> names;
  for (const std::string& n : r.Names()) names.insert(n);
  return names;
}

std::set<std::string> CoveredByRows() {
  std::set<std::string> names;
  for (const Row& row : kRows) {
    // Splits at blanks, so "ShowSMPTE ShowTime" gives two names. A function with several rows ends
    // up in the set once.
    std::istringstream words(row.covers);
    for (std::string w; words >> w;) names.insert(w);
  }
  return names;
}

// Functions that make a clip of the source alone, played without a row;
// functions that need a row and have none are failures.
TEST(EveryFilter, EachFunctionOfTheClipAloneGivesTheSameWithOneThreadAndWithEight) {
  // Sorts every registered function first and plays afterwards. Names of the language and names
  // with a row are passed over; each of the others is called with the source as its only argument,
  // and what comes back decides whether it is played, ignored or reported.
  const std::set<std::string> language = LanguageFunctions(), covered = CoveredByRows();
  std::unique_ptr<Environment> env = CreateScriptEnvironment();
  testing::TempFolder run;
  const WorkingFolder in(run.path());
  // The body is the bare word `src`, so the script's result is the clip the prelude has opened.
  ClipPtr src = env->EvaluateText(Script("src", run.path())).as_clip();
  std::vector<std::string> alone;
  for (const std::string& name : env->functions().Names()) {
    if (language.count(name) || covered.count(name)) continue;
    bool takes_clip = false;
    // A name may have several signatures; one that starts with a clip is enough.
    for (const FunctionDef& def : *env->functions().Find(name)) takes_clip = takes_clip || def.signature.first_is_clip();
    Value made;
    try {
      // This call only finds out what the function returns. Its clip is not read: the comparison
      // below evaluates the function again, in a new environment for each play.
      made = env->Invoke(name, {Value(src)});
    } catch (const ScriptError& e) {
      // Goes on with the next name, so that one run lists every function that lacks a row.
      ADD_FAILURE() << name << " needs a row of its own: " << e.what();
      continue;
    }
    // A function that takes a clip but returns something else, a number for example, has no frames
    // to compare and is passed over. One that takes no clip and returns none is neither a filter
    // nor a known language function, so it is reported.
    if (made.is_clip())
      alone.push_back(name);
    else if (!takes_clip)
      ADD_FAILURE() << name << " makes no clip of a clip and is not in the language: give it a row";
  }
  // If the sorting above went wrong and left the list nearly empty, the loop below would pass with
  // little or nothing compared. At least 21 names are asked for.
  EXPECT_GT(alone.size(), 20u);
  for (const std::string& name : alone) {
    // All these functions share one test, so the trace is what tells which of them a failure
    // belongs to.
    SCOPED_TRACE(name);
    ExpectSamePlay(name + "(src)");
  }
}

}  // namespace
}  // namespace tolvana::fs::test
