// The translation of the old ffmpeg dialect, rule by rule, and the old
// decoder names in ffmpeg's report on its inputs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "option_rules.h"
#include "probe_report.h"

namespace tolvana {
namespace {

using ffmpeg::Translation;

// Runs tables of command lines in the old dialect through ffmpeg::TranslateArguments and compares
// what it leaves in a Translation: the new argument list, the AviSynth script among the inputs and
// the probe flag. Refused lines are checked by their error text instead. Each case is written as
// one line of text, which Words splits at white space and Joined puts together again, so no case
// can hold an argument with a blank inside. The last test needs no Translation: it gives single
// report lines to ffmpeg::OldProbeLine.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The blank goes in only once the text holds something, so there is none at either end and an
// empty list gives "", which the row named "nothing" relies on.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Compares the whole translated line, so an option that is lost, added or moved fails its row even
// when every other word is right.
TEST(OptionRules, OldCommandLinesAndTheirNewForm) {
  struct Case {
    // Printed with a failure only; it plays no part in the translation.
    const char* rule;
    const char* old_line;
    // Order counts here as much as spelling: "-an -i in out" has to come back with its input
    // first, while -hide_banner keeps its place before -i.
    const char* new_line;
  };
  // Rows pair a rewritten form with a near one that must stay. The crop sides 8, 72, 6 and 70
  // (left, top, right, bottom) give crop=iw-8-6:ih-72-70:8:72: the width less left and right, the
  // height less top and bottom, then the left and top offsets. A side not given counts as 0, as
  // does the missing half of -deblock alpha:beta. With several inputs and no -map, one -map is
  // added for each input; a -map already there keeps others out. A bare target gets pal- at rate
  // 25 and ntsc- at 30000/1001 or 24000/1001, but stays bare at 30.
  const Case cases[] = {
      {"valid as written", "-i in.avi -acodec pcm_s32le -vcodec huffyuv -y -r 25.000 out.avi",
       "-i in.avi -acodec pcm_s32le -vcodec huffyuv -y -r 25.000 out.avi"},
      {"an NTSC rate as its fraction, whatever its decimals", "-i in -r 23.976 a.avi -r 29.970 b.avi -r 23.976025 c.avi",
       "-i in -r 24000/1001 a.avi -r 30000/1001 b.avi -r 24000/1001 c.avi"},
      {"other rates as written", "-i in -r 12.5 a.avi -r 24 b.avi -r 30000/1001 c.avi",
       "-i in -r 12.5 a.avi -r 24 b.avi -r 30000/1001 c.avi"},
      {"crop, size and deinterlace",
       "-i in -vcodec libxvid -b 800000 -cropleft 8 -croptop 72 -cropright 6 -cropbottom 70 -s 640x352 -deinterlace -y "
       "out",
       "-i in -vcodec libxvid -b:v 800000 -vf yadif,crop=iw-8-6:ih-72-70:8:72 -s 640x352 -y out"},
      {"crop sides not given are 0", "-i in -croptop 8 out", "-i in -vf crop=iw-0-0:ih-8-0:0:8 out"},
      {"deinterlace alone", "-i in -b 900 -deinterlace out", "-i in -b:v 900 -vf yadif out"},
      {"own filter after ours", "-i in -deinterlace -vf scale=10:10 out", "-i in -vf yadif,scale=10:10 out"},
      {"output options before the input move behind it",
       "-pass 1 -an -r 25.000 -threads 4 -i in -vcodec libxvid -bf 2 -y out",
       "-i in -pass 1 -an -r 25.000 -threads 4 -vcodec libxvid -bf 2 -y out"},
      {"-threads without a number is dropped alone", "-an -threads -i in -threads 0 -threads auto out",
       "-i in -an -threads 0 -threads auto out"},
      {"x264 switches",
       "-i in -vcodec libx264 -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -subq 7 -mixed_refs -dct8x8 -o -y "
       "o.mp4",
       "-i in -vcodec libx264 -deblock -2:-1 -direct-pred 2 -refs 3 -subq 7 -mixed-refs 1 -8x8dct 1 -y o.mp4"},
      {"one deblock value", "-i in -deblockbeta -1 out", "-i in -deblock 0:-1 out"},
      {"quantizer", "-i in -qscale 2.5 out", "-i in -q:v 2.5 out"},
      {"snow switches", "-i in -vcodec snow -pass 1 -cmp 2 -qpel -vstrict=-2 -strict -2 -vstrict 1 out",
       "-i in -vcodec snow -pass 1 -cmp 2 -flags:v +qpel -strict:v -2 -strict -2 -strict:v 1 out"},
      {"old encoder names", "-i in -acodec libfaac -ac 2 -ab 128000 a.aac -acodec vorbis b.ogg -vcodec mpeg4 c.avi",
       "-i in -acodec aac -ac 2 -ab 128000 a.aac -acodec libvorbis b.ogg -vcodec mpeg4 c.avi"},
      {"old stream map", "-i in -vn -map [2,0] -acodec copy out.mp3", "-i in -vn -map 0:2 -acodec copy out.mp3"},
      {"new stream map", "-i in -map 0:1 out", "-i in -map 0:1 out"},
      {"several inputs without a map",
       "-i movie.avi -vcodec copy -i a1.ac3 -acodec copy -i a2.mp3 -acodec copy out.avi",
       "-i movie.avi -i a1.ac3 -i a2.mp3 -map 0 -map 1 -map 2 -vcodec copy -acodec copy -acodec copy out.avi"},
      {"several inputs with a map", "-i a -i b -map 1:0 out", "-i a -i b -map 1:0 out"},
      {"script input", "-vn -acodec copy -i mkvmaudio.avs -f wav -", "-f nut -i pipe:0 -vn -acodec copy -f wav -"},
      {"input format stays before its input", "-f wav -i in out", "-f wav -i in out"},
      {"other options stay where they are", "-hide_banner -i in -foo bar out", "-hide_banner -i in -foo bar out"},
      {"PAL target from the rate", "-i in -target dv -r 25 -acodec pcm_s16le o.dv",
       "-i in -target pal-dv -r 25 -acodec pcm_s16le o.dv"},
      {"NTSC target from the rate", "-i in -target dv -r 29.970 o.dv", "-i in -target ntsc-dv -r 30000/1001 o.dv"},
      {"NTSC target from a film rate", "-i in -r 24000/1001 -target vcd o.mpg",
       "-i in -r 24000/1001 -target ntsc-vcd o.mpg"},
      {"target norm as written", "-i in -target film-dv -r 25 o.dv", "-i in -target film-dv -r 25 o.dv"},
      {"target of another rate", "-i in -target dv -r 30 o.dv", "-i in -target dv -r 30 o.dv"},
      {"a known option without its value", "-i in out -b", "-i in out -b"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    // A new Translation for each row, so that arguments left by one line cannot show up in the
    // next.
    Translation t;
    std::string error;
    // Stops the test at the first line refused, since its arguments would mean nothing; a wrong
    // translation below only fails its own row and the loop goes on.
    ASSERT_TRUE(ffmpeg::TranslateArguments(Words(c.old_line), t, error)) << c.rule << ": " << error;
    EXPECT_EQ(Joined(t.args), c.new_line) << c.rule;
  }
}

// The two results are independent: "-i script.avs" sets both, "-version" neither. The script name
// comes back as written, path and capitals included, though its extension is recognised in either
// case (work/Audio.AVS).
TEST(OptionRules, ScriptsAndInputReports) {
  struct Case {
    const char* old_line;
    const char* script;
    // True where the line names at least one input and no output, which is when ffmpeg only
    // reports on its inputs.
    bool probe;
  };
  const Case cases[] = {
      {"-i movie.mkv", "", true},
      {"-hide_banner -i a.avi -i b.avi", "", true},
      {"-i movie.mkv out.avi", "", false},
      {"-vn -acodec copy -i work/Audio.AVS -f wav -", "work/Audio.AVS", false},
      {"-i script.avs", "script.avs", true},
      {"", "", false},
      {"-version", "", false},
  };
  for (const Case& c : cases) {
    Translation t;
    std::string error;
    ASSERT_TRUE(ffmpeg::TranslateArguments(Words(c.old_line), t, error)) << c.old_line << ": " << error;
    EXPECT_EQ(t.script, c.script) << c.old_line;
    EXPECT_EQ(t.probe, c.probe) << c.old_line;
  }
}

// A crop value must be digits to its end: "x", the signed "-8" and "8movie.yuv", which merely
// starts with a digit, are all refused. A second script is refused too; the table above shows a
// script input turned into pipe:0, and a Translation has one script field.
TEST(OptionRules, RefusedCommandLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"-i in -cropleft x out", "-cropleft needs a whole number"},
      {"-i in -cropright -8 out", "-cropright needs a whole number"},
      {"-i in -cropbottom 8movie.yuv", "-cropbottom needs a whole number"},
      {"-i a.avs -i b.avs out", "only one AviSynth script"},
  };
  for (const auto& [line, message] : cases) {
    Translation t;
    std::string error;
    EXPECT_FALSE(ffmpeg::TranslateArguments(Words(line), t, error)) << line;
    // Looks for the message anywhere in the error, so text around it may change without touching
    // this table.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// The name changes only as a whole word in the codec's place after "Audio:". It may end at a
// blank, a comma or the end of the text, so a last line without its newline is covered. aac_latm
// merely begins with the name, and the aac in the Video line stands elsewhere; both must stay.
TEST(ProbeReport, TheAacDecoderGetsItsOldName) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)\n",
       "  Stream #0:1(eng): Audio: libfaad (LC), 48000 Hz, stereo, fltp (default)\n"},
      {"  Stream #0:1: Audio: aac, 44100 Hz\n", "  Stream #0:1: Audio: libfaad, 44100 Hz\n"},
      {"  Stream #0:1: Audio: aac", "  Stream #0:1: Audio: libfaad"},
      {"  Stream #0:2: Audio: ac3, 48000 Hz, 5.1(side)\n", "  Stream #0:2: Audio: ac3, 48000 Hz, 5.1(side)\n"},
      {"  Stream #0:2: Audio: aac_latm, 48000 Hz\n", "  Stream #0:2: Audio: aac_latm, 48000 Hz\n"},
      {"  Stream #0:0: Video: h264, yuv420p, aac\n", "  Stream #0:0: Video: h264, yuv420p, aac\n"},
      {"", ""},
  };
  for (const auto& [line, old] : cases) EXPECT_EQ(ffmpeg::OldProbeLine(line), old) << line;
}

}  // namespace
}  // namespace tolvana
