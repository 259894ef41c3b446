// Scripts in the forms the program writes (video scripts, analysis and
// preview scripts, audio tails) give the clip they describe: its video
// info and, for chosen frames, golden checksums. Frames that pass through
// zimg get no golden checksum: its SIMD paths may differ in the last bit
// between processors.
#include <gtest/gtest.h>

#include "frameserver/io/io_test_support.h"
#include "test_support.h"

namespace tolvana::fs::test {
namespace {

// Holds one script per row with what its clip has to look like. The test puts kFrame before the
// row's script, fills the placeholders with Expand, turns the line ends into CR LF, writes the
// text to a file and evaluates that file. It then compares size, length, rate and format, fetches
// one frame and compares its checksum if the row has one. Two further tests evaluate text directly
// and cover index projects and dubbed sound.
struct Form {
  const char* name;
  const char* script;  // CR LF line ends are added
  int width, height, frames;
  unsigned fps_num, fps_den;
  const char* pixel_type;
  int frame;             // the frame whose checksum is checked
  const char* checksum;  // "" when not checked
};

// Stands before the script of every row. The test puts none of these libraries in place, so the
// load lines have to pass without them, and the # lines have to be skipped as comments.
const char* const kFrame =
    "LoadPlugin(\"C:/Tolvana/filters/dgdecode.dll\")\n"
    "LoadCPlugin(\"C:/Tolvana/exe/Cfilter/avsfilter.dll\")\n"
    "LoadVirtualDubPlugin(\"C:/Tolvana/exe/VirtualDubPlugins/Logo.vdf\",\"Logo\")\n"
    "#loadpluginstart from base.avs\n"
    "#importstart\n";

// Put in for %GETORDER%. The rows define the function but do not call it, so this checks that it
// parses, with its spaces before the line ends and its capital Return. The final newline is needed
// because the next statement follows the placeholder directly.
const char* const kGetOrder =
    "function getOrder(clip c) { \n"
    "order = GetParity(c) ? 1 : 0 \n"
    "Return order } \n";

// Put in for %COMPTEST%. At 5 percent frange is floor(14 / 0.05) = 280, so 3000 frames give 11
// ranges, starting at 0, 280 and so on to 2800, or 11 * 14 = 154 frames. Frame 14 of the result is
// frame 280 of the source.
const char* const kComptest =
    "function Comptest(clip c, float percent)\n"
    "{\n"
    "frange=floor(14./(percent/100.))\n"
    "Return SelectRangeEvery(c, frange, 14)\n"
    "}\n";

// Where some numbers come from: filter_tail turns 100 frames at 25 into 200 at 50, and Trim(0,149)
// keeps 150. resizers_by_choice joins five clips of 5 frames, so frame 12 comes from the third.
// deinterlace_helpers splits 10 frames into 20 fields of 24 lines and keeps every other one, back
// at 25 per second. audio_script_downmix_frame has one second of sound, so addvideo makes 100
// frames and Trim(0,50) keeps 51, in BlankClip's default 640x480 RGB32.
const Form kForms[] = {
    {"common_case",
     "movie = TestPattern(720,576,\"YV12\",100)\n"
     "%GETORDER%#filter1start\n"
     "last=movie.Crop(8,72,704,432)\n"
     "fixed_aspect = 2.317695\n"
     "out_width = 640\n"
     "#Aspect_Error = 1.399%\n"
     "out_height = 280\n"
     "#resizestart\n"
     "SimpleResize(out_width,out_height)\n"
     "#filter2start\n"
     "ColorMatrix(mode=\"Rec.709->Rec.601\")\n",
     640, 280, 100, 25, 1, "YV12", 10, ""},
    {"rgb_source_interlaced_pair",
     "movie = TestPattern(64,48,\"RGB32\",10)\n"
     "movie = isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie\n"
     "movie = isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie\n"
     "%GETORDER%last=movie\n",
     64, 48, 10, 25, 1, "YV12", 3, ""},
    {"yuy2_source_plain_pair_and_rate_line",
     "movie = TestPattern(64,48,\"YUY2\",10)\n"
     "movie = isRGB(movie) ? ConvertToYV12(movie) : movie\n"
     "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie\n"
     "movie = AssumeFPS(movie,24000,1001)\n"
     "%GETORDER%last=movie\n",
     64, 48, 10, 24000, 1001, "YV12", 0, ""},
    {"manual_crop_and_bicubic",
     "movie = TestPattern(720,576,\"YV12\",20)\n"
     "last = movie\n"
     "crop(8,72,-8,-72)\n"
     "out_width = 640\n"
     "out_height = 368\n"
     "BicubicResize(out_width,out_height,0,0.333)\n",
     640, 368, 20, 25, 1, "YV12", 5, ""},
    {"resizers_by_choice",
     "movie = TestPattern(320,240,\"YV12\",5)\n"
     "last=movie\n"
     "out_width = 160\n"
     "out_height = 120\n"
     "a = BilinearResize(out_width,out_height)\n"
     "b = BicubicResize(out_width,out_height,0,0.50)\n"
     "c = Spline36Resize(out_width,out_height)\n"
     "d = LanczosResize(out_width,out_height)\n"
     "e = Lanczosmtplus(out_width,out_height)\n"
     "a + b + c + d + e\n",
     160, 120, 25, 25, 1, "YV12", 12, ""},
    {"sample_selection_comptest",
     "movie = TestPattern(64,48,\"YV12\",3000)\n"
     "last=movie\n"
     "%COMPTEST%Comptest(last,5)\n",
     64, 48, 154, 25, 1, "YV12", 14, ""},
    {"filter_tail",
     "movie = TestPattern(64,48,\"YV12\",100)\n"
     "last = movie\n"
     "Greyscale()\n"
     "Limiter()\n"
     "ChangeFPS(50,1)\n"
     "Trim(0,149)\n"
     "Tweak(hue=0.0,sat=1.0,bright=10.0,cont=1.0)\n"
     "return last\n",
     64, 48, 150, 50, 1, "YV12", 33, "ce64f984f9ec9f71"},
    {"script_source_restart",
     "Import(\"%INNER%\")\n"
     "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last\n"
     "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last\n"
     "AssumeFPS(25,1)\n"
     "return last\n",
     48, 32, 12, 25, 1, "YV12", 2, ""},
    {"wmv_audio_dub",
     "movie = TestPattern(64,48,\"YV12\",50)\n"
     "last=movie\n"
     "audio=BlankClip(length=50, fps=25, audio_rate=48000, channels=2).KillVideo()\n"
     "audio=DelayAudio(audio,-0.1200)\n"
     "HasAudio(audio) ? AudioDub(audio,last) : last\n",
     64, 48, 50, 25, 1, "YV12", 0, ""},
    {"wmv_audio_dub_of_a_source_without_sound",
     "movie = TestPattern(64,48,\"YV12\",50)\n"
     "last=movie\n"
     "audio=TestPattern(64,48,\"YV12\",50).KillAudio()\n"
     "HasAudio(audio) ? AudioDub(audio,last) : last\n",
     64, 48, 50, 25, 1, "YV12", 0, ""},
    {"preview_script",
     "movie = import(\"%INNER%\").KillAudio()\n"
     "movie = isRGB(movie) ? ConvertToYV12(movie) : movie\n"
     "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie\n"
     "last = movie\n"
     "Reduceby2()\n"
     "return last\n",
     24, 16, 12, 24, 1, "YV12", 0, ""},
    {"preview_resized",
     "movie = TestPattern(720,576,\"YV12\",4)\n"
     "last = movie\n"
     "LanczosResize(640,360,8,72,-8,-72)\n"
     "Tweak(hue=0.0,sat=1.0,bright=0.0,cont=1.0)\n",
     640, 360, 4, 25, 1, "YV12", 1, ""},
    {"deinterlace_helpers",
     "movie = TestPattern(64,48,\"YV12\",10)\n"
     "edeintted = movie.AssumeTFF().SeparateFields().SelectEven()\n"
     "last = edeintted\n",
     64, 24, 10, 25, 1, "YV12", 1, ""},
    {"audio_script_downmix_frame",
     "audio = BlankClip(length=25, fps=25, audio_rate=48000, channels=2)\n"
     "last = audio\n"
     "#Applying DPL downmixing routines\n"
     "function DPL(clip a)\n{\nfl = GetChannel(a, 1)\nfr = GetChannel(a, 2)\n"
     "ssl = MixAudio(fl, fr, 0.2818, 0.1627).Amplify(-1.0)\nReturn MergeChannels(fl, fr)\n}\n#\n"
     "6==Audiochannels() ? DPL() : last\n"
     "function addvideo(clip c) {\n"
     "blankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)\n"
     "Return audiodub(last,c)\n}\n"
     "addvideo()\n"
     "Trim(0,50)\n",
     640, 480, 51, 100, 1, "RGB32", 0, ""},
};

// Replaces every occurrence of key. Each search starts at the front again, so value must not
// contain key, and key must not be empty, or the loop would never end.
std::string Expand(std::string s, const std::string& key, const std::string& value) {
  for (std::size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), value);
  return s;
}

class ScriptFormTest : public ::testing::TestWithParam<Form> {};

TEST_P(ScriptFormTest, GivesTheClipItDescribes) {
  const Form& f = GetParam();
  TempFolder dir;
  // The script behind %INNER%, written first because its path goes into the text below. Its RGB24
  // clip gives the isRGB line of the rows that import it something to convert.
  const std::string inner = dir.Write("source.avs", "TestPattern(48,32,\"RGB24\",12,24)\r\n");
  std::string text = std::string(kFrame) + f.script;
  text = Expand(text, "%GETORDER%", kGetOrder);
  text = Expand(text, "%COMPTEST%", kComptest);
  text = Expand(text, "%INNER%", inner);
  text = Expand(text, "%DIR%", dir.path().string() + "/");
  // The line ends are changed after the expansion, so the inserted functions get CR LF as well.
  const std::string path = dir.Write("movie.avs", tolvana::testing::WithCrLf(text));
  auto env = NewEnvironment();
  ClipPtr clip;
  // FAIL leaves the test with the script's own error text, so the checks below are not reached
  // with an empty clip.
  try {
    clip = env->EvaluateClipFile(path);
  } catch (const ScriptError& e) {
    FAIL() << e.what();
  }
  const VideoInfo& vi = clip->GetVideoInfo();
  EXPECT_EQ(vi.width, f.width);
  EXPECT_EQ(vi.height, f.height);
  EXPECT_EQ(vi.num_frames, f.frames);
  EXPECT_EQ(vi.fps_numerator, f.fps_num);
  EXPECT_EQ(vi.fps_denominator, f.fps_den);
  // Both sides are C strings, so the text has to be compared; EXPECT_EQ would compare addresses.
  EXPECT_STREQ(PixelTypeName(vi.pixel_type), f.pixel_type);
  FramePtr frame = clip->GetFrame(f.frame);
  // Stops on a null frame, which the next lines would dereference.
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), f.width);
  if (*f.checksum) {
    EXPECT_EQ(Hex(Checksum(*frame)), f.checksum) << f.name;
  }
}

// The row names become test names, so they have to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Generated, ScriptFormTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

TEST(ScriptForms, IndexProjectsOpenTheFilesTheyList) {
  TempFolder dir;
  // The files are filler, and the expected frame counts equal their sizes in bytes: 30 + 12 = 42
  // for movie.d2v, 12 for film.d2v and 30 for movie.dga. A count therefore shows which of the
  // listed files were opened.
  dir.Write("VTS_01_1.VOB", std::string(30, 'x'));
  dir.Write("VTS_01_2.VOB", std::string(12, 'x'));
  // The first name is a full path, the second a bare one in lower case, which has to be found
  // beside the project as VTS_01_2.VOB.
  dir.Write("movie.d2v", "DGIndexProjectFile16\r\n2\r\n" + dir.path().string() +
                             "/VTS_01_1.VOB\r\nvts_01_2.vob\r\n\r\n"
                             "Stream_Type=1\r\nAspect_Ratio=16:9\r\nPicture_Size=720x576\r\nField_Operation=0\r\n"
                             "Frame_Rate=25000 (25/1)\r\n\r\n900 1 0 2048 0 0 0 32 92 b2 a2 b2\r\nFINISHED\r\n");
  // Differs from movie.d2v in its LF line ends, in Field_Operation=1 and in having no Frame_Rate
  // line; its row expects a frame rate with the denominator 1001.
  dir.Write("film.d2v", "DGIndexProjectFile16\n1\nVTS_01_2.VOB\n\nField_Operation=1\n");
  dir.Write("movie.dga", "DGAVCIndexFile\n" + dir.path().string() + "/VTS_01_1.VOB\n\nSomething=1\n");
  dir.Write("broken.d2v", "not a project\n");
  const std::string w = dir.path().string() + "/";
  auto env = NewEnvironment();
  struct Row {
    std::string line;
    int frames;
    unsigned fps_den;
    int rffmode;
  };
  const Row rows[] = {
      {"movie = mpeg2source(\"" + w + "movie.d2v\")", 42, 1, -1},
      {"movie = mpeg2source(\"" + w + "movie.d2v\",cpu=3)", 42, 1, -1},
      {"movie = mpeg2source(\"" + w + "film.d2v\")", 12, 1001, -1},
      {"movie = AVCSource(\"" + w + "movie.dga\")", 30, 1, -1},
  };
  for (const Row& r : rows) {
    // Set back to -1 before each row, so a value left by the row before cannot pass for this
    // one's.
    env->SetGlobal("opened_rffmode", Value(-1));
    ClipPtr c = env->EvaluateText(r.line + "\nmovie").as_clip();
    EXPECT_EQ(c->GetVideoInfo().num_frames, r.frames) << r.line;
    EXPECT_EQ(c->GetVideoInfo().fps_denominator, r.fps_den) << r.line;
    Value rff;
    ASSERT_TRUE(env->GetVar("opened_rffmode", rff));
    EXPECT_EQ(rff.as_int(), r.rffmode) << r.line;
  }
  // A file that is no index project and, below, one that does not exist: both have to end in a
  // ScriptError.
  EXPECT_THROW(env->EvaluateText("mpeg2source(\"" + w + "broken.d2v\")"), ScriptError);
  EXPECT_THROW(env->EvaluateText("mpeg2source(\"" + w + "missing.d2v\")"), ScriptError);
}

TEST(ScriptForms, AudioDubCarriesTheSoundWithTheDelay) {
  auto env = NewEnvironment();
  // The first clip given to AudioDub has sound and no picture, the second brings the picture; the
  // result has to keep the rate and channels of the sound.
  Value v = env->EvaluateText(
      "movie = TestPattern(64,48,\"YV12\",50)\n"
      "audio=BlankClip(length=50, fps=25, audio_rate=48000, channels=2).KillVideo()\n"
      "audio=DelayAudio(audio,-0.1200)\n"
      "AudioDub(audio,movie)\n");
  const VideoInfo& vi = v.as_clip()->GetVideoInfo();
  EXPECT_TRUE(vi.has_audio());
  EXPECT_EQ(vi.audio_rate, 48000);
  EXPECT_EQ(vi.audio_channels, 2);
  // 50 frames at 25 per second are 2 seconds, or 96000 samples; the delay of -0.12 seconds cuts
  // 0.12 * 48000 = 5760 of them.
  EXPECT_EQ(vi.num_audio_samples, 96000 - 5760);
}

}  // namespace
}  // namespace tolvana::fs::test
