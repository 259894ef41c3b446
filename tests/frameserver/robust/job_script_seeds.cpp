/*
 * Holds the unmutated scripts that the fuzz run starts from, as constant text in AviSynth's script
 * language. FuzzJobScripts takes them in turn through JobScripts, changes the line ends, mutates
 * the text and writes it under the entry's name; the source script it writes unmutated, once per
 * run. Between them the scripts cover cropping, resizing, deinterlacing, per-frame evaluation, log
 * writing and sound. A longer clip or a slower chain of filters here can cost time in each case
 * that uses the script, which counts against the sandbox's CPU limit.
 */
#include "job_script_seeds.h"

namespace tolvana::fs::test {

// Trim(0,299) keeps 300 frames, numbered from 0, which at 25 frames a second last 12 seconds. Of
// the job scripts only resmovie.avs opens this one, by the bare name source.avs, so it has to be
// written beside them under that name. A const at namespace scope is internal to its file unless
// declared extern first, as the header does; without that include the fuzz run would not link.
const char* const kSourceScript =
    "ColorBars(width=320, height=240, pixel_type=\"YV12\").Trim(0,299)\n"
    "AssumeFPS(25,1)\n";

namespace {

// The name is no key: movie.avs stands twice, and the fuzz run picks by position. Some numbers
// depend on each other. The first script's crop needs 8+704=712 of 720 columns and 72+432=504 of
// 576 rows. In resmovie.avs, Comptest(last,5) works out floor(14/(5/100))=280 and keeps 14 frames
// of every 280, so the 300-frame source gives 28: 0 to 13 and 280 to 293. In audio1.avs, DPL runs
// only on six channels, so channels=6 brings the downmix into play; about 9.6 seconds of stretched
// sound then make a blank clip of some 960 frames.
const JobScript kScripts[] = {
    {"movie.avs",
     "LoadPlugin(\"C:/Tolvana/filters/dgdecode.dll\")\n"
     "LoadPlugin(\"C:/Tolvana/filters/autocrop.dll\")\n"
     "#loadpluginstart\n"
     "#importstart\n"
     "movie = BlankClip(length=250, width=720, height=576, pixel_type=\"YV12\", fps=25, color=$103050)\n"
     "movie = isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie\n"
     "movie = isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie\n"
     "function getOrder(clip c) { \n"
     "order = GetParity(c) ? 1 : 0 \n"
     "Return order } \n"
     "#filter1start\n"
     "movie = LeakKernelDeint(movie,order=getOrder(movie),sharp=true)\n"
     "last=movie.Crop(8,72,704,432)\n"
     "fixed_aspect = 2.317695\n"
     "out_width = 640\n"
     "#Aspect_Error = 1.399%\n"
     "out_height = 280\n"
     "#resizestart\n"
     "Spline36Resize(out_width,out_height)\n"
     "#filter2start\n"
     "RemoveGrain(mode=2)\n"
     "ColorMatrix(mode=\"Rec.709->Rec.601\")\n"
     "Tweak(hue=0.0,sat=1.0,bright=0.0,cont=1.0)\n"
     "Trim(0,249)\n"},
    {"movie.avs",
     "movie = ColorBars(width=640, height=480).Trim(0,119)\n"
     "movie = isRGB(movie) ? ConvertToYV12(movie) : movie\n"
     "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie\n"
     "movie = AssumeFPS(movie,24000,1001)\n"
     "edeintted = movie.AssumeTFF().SeparateFields().SelectEven()\n"
     "movie = tdecimate(movie)\n"
     "last = movie\n"
     "crop(8,0,-8,-0)\n"
     "out_width = 512\n"
     "out_height = 384\n"
     "BicubicResize(out_width,out_height,0,0.333)\n"
     "Greyscale()\n"
     "Limiter()\n"
     "ChangeFPS(25,1)\n"
     "audio=BlankClip(length=120, fps=25, audio_rate=48000, channels=2).KillVideo()\n"
     "audio=DelayAudio(audio,-0.1200)\n"
     "AudioDub(last,audio)\n"},
    {"resmovie.avs",
     "movie = Import(\"source.avs\")\n"
     "isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie\n"
     "isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie\n"
     "function Comptest(clip c, float percent)\n"
     "{\n"
     "frange=floor(14./(percent/100.))\n"
     "Return SelectRangeEvery(c, frange, 14)\n"
     "}\n"
     "audio=DirectShowSource(\"source.avs\")\n"
     "Comptest(last,5)\n"
     "LanczosResize(304,224,8,8,-8,-8)\n"},
    {"time1.avs",
     "LoadPlugin(\"C:/Tolvana/filters/autocrop.dll\")\n"
     "movie = BlankClip(length=100, width=704, height=432, pixel_type=\"YV12\", color=$808080)"
     ".AddBorders(8,72,8,72)\n"
     "function getOrder(clip c) { \n"
     "order = GetParity(c) ? 1 : 0 \n"
     "Return order } \n"
     "autocrop(movie,mode=2,wmultof=4,hmultof=4,samples=40,aspect=0,threshold=34,samplestartframe=0)\n"
     "Trim(0,10)\n"},
    {"time.avs",
     "movie = BlankClip(length=300, width=320, height=240, pixel_type=\"YUY2\", fps=29.97)\n"
     "filename=\"frame.txt\"\n"
     "sep=\" \"\n"
     "global CHANNELS = Audiochannels(movie)\n"
     "WriteFile(movie,filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\","
     "\"sep\",\"CHANNELS\")\n"
     "Trim(0,10)\n"},
    {"interlaced.avs",
     "movie = BlankClip(length=200, width=320, height=240, pixel_type=\"RGB32\", color=$204060)\n"
     "movie = isRGB(movie) ? ConvertToYV12(movie) : movie\n"
     "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie\n"
     "function Comptest(clip c, float percent)\n"
     "{\n"
     "frange=floor(15./(percent/100.))\n"
     "Return SelectRangeEvery(c, frange, 15)\n"
     "}\n"
     "last=movie\n"
     "file=\"interlaced.log\"\n"
     "Global sep=\"-\"\n"
     "Global diff=1.0\n"
     "Global a=true\n"
     "function IsMoving() {\n"
     "Global b = (diff < 1.0) ? false : true}\n"
     "c = last\n"
     "Global clip = last\n"
     "c = WriteFile(c, file, \"a\", \"sep\", \"b\")\n"
     "c = FrameEvaluate(c,\"Global a = IsCombedTIVTC(clip, cthresh=9)\")\n"
     "c = FrameEvaluate(c,\"IsMoving\")\n"
     "c = FrameEvaluate(c,\"Global diff = YDifferenceFromPrevious(clip)\")\n"
     "crop(c,0,0,32,32)\n"
     "SelectRangeEvery(15,15)\n"},
    {"ff_interlace.avs",
     "movie = ColorBars(width=320, height=240, pixel_type=\"YV12\").Trim(0,99)\n"
     "last=movie\n"
     "file=\"ff_interlace.log\"\n"
     "Global sep=\"-\"\n"
     "d = last\n"
     "Global abff = d.assumebff().separatefields()\n"
     "Global atff = d.assumetff().separatefields()\n"
     "c = d.loop(2)\n"
     "c = WriteFile(c, file, \"diffa\", \"sep\", \"diffb\")\n"
     "c = FrameEvaluate(c,\"Global diffa = 0.50*YDifferenceFromPrevious(abff) + "
     "0.25*UDifferenceFromPrevious(abff) + 0.25*VDifferenceFromPrevious(abff)\")\n"
     "c = FrameEvaluate(c,\"Global diffb = 0.50*YDifferenceFromPrevious(atff) + "
     "0.25*UDifferenceFromPrevious(atff) + 0.25*VDifferenceFromPrevious(atff)\")\n"
     "crop(c,0,0,32,32)\n"},
    {"audio1.avs",
     "audio = BlankClip(length=250, fps=25, audio_rate=48000, channels=6, sample_type=\"float\").KillVideo()\n"
     "last = audio\n"
     "Audiobits() == 8 ? ConvertAudioto16bit : last\n"
     "#Applying DPL downmixing routines\n"
     "function DPL(clip a)\n"
     "{\n"
     "fl = GetChannel(a, 1)\n"
     "fr = GetChannel(a, 2)\n"
     "c = GetChannel(a, 3)\n"
     "sl = GetChannel(a, 5)\n"
     "sr = GetChannel(a, 6)\n"
     "ssr = MixAudio(sl, sr, 0.2222, 0.2222)\n"
     "ssl = Amplify(ssr, -1.0)\n"
     "fl_c = MixAudio(fl, c, 0.3254, 0.2301)\n"
     "fr_c = MixAudio(fr, c, 0.3254, 0.2301)\n"
     "l = MixAudio(ssl, fl_c, 1.0, 1.0)\n"
     "r = MixAudio(ssr, fr_c, 1.0, 1.0)\n"
     "Return MergeChannels(l, r)\n"
     "}\n"
     "6==Audiochannels() ? DPL() : last\n"
     "SSRC(44100)\n"
     "audio=DelayAudio(last,0.0400)\n"
     "TimeStretch(audio, tempo=104.1666)\n"
     "ConvertAudioTo16bit()\n"
     "function addvideo(clip c) {\n"
     "blankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)\n"
     "Return audiodub(last,c)\n"
     "}\n"
     "addvideo()\n"
     "Trim(0,50)\n"},
};

}  // namespace

// The span points into the constant table above, so references to its entries stay valid while the
// program runs. Its length comes from the array's type, and a script added there joins the
// rotation with no count to update. The table must keep at least one entry, because the fuzz run
// takes the case number modulo this size.
std::span<const JobScript> JobScripts() { return kScripts; }

}  // namespace tolvana::fs::test
