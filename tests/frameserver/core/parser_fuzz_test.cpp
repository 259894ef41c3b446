// Random, mutated and truncated scripts from a fixed seed: the parser and
// the evaluator answer every one with a value or a ScriptError, never a
// crash, another exception or a hang. The scripts of a real job, mutated,
// opened and played in child processes with limits of time and memory, are
// the fuzz run of tests/frameserver/robust/.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frameserver/script/parser.h"
#include "test_support.h"

namespace tolvana::fs::test {
namespace {

// Checks that random scripts end in a value or a ScriptError. Four generators share one random
// engine: loose tokens from this table, edited and cut copies of kSeeds, and raw bytes. The first
// test feeds them in turn to EvaluateText, the second builds filter chains from templates and
// fetches frames and audio, and the third gives texts and recursions that go too deep. Minimum
// counts at the end of the first two keep them from passing when little was exercised. The newline
// stands here three times, which makes statement ends more frequent.
const char* const kVocabulary[] = {
    "\n",
    "\n",
    "\n",
    " ",
    "(",
    ")",
    "{",
    "}",
    ",",
    ".",
    "=",
    "==",
    "!=",
    "<>",
    "<",
    ">",
    "<=",
    ">=",
    "+",
    "++",
    "-",
    "*",
    "/",
    "%",
    "!",
    "?",
    ":",
    "&&",
    "||",
    "\\",
    "#",
    "/*",
    "*/",
    "[*",
    "*]",
    "\"",
    "\"\"\"",
    "$",
    "$FF",
    "0",
    "1",
    "-1",
    "2",
    "14.",
    ".5",
    "3.25",
    "1000000",
    "\"s\"",
    "\"YV12\"",
    "\"Framecount\"",
    "true",
    "false",
    "last",
    "function",
    "global",
    "Global",
    "return",
    "Return",
    "try",
    "catch",
    "clip",
    "int",
    "float",
    "string",
    "bool",
    "val",
    "\"x\"",
    "x",
    "y",
    "f",
    "c",
    "movie",
    "BlankClip",
    "Trim",
    "Crop",
    "AddBorders",
    "SelectRangeEvery",
    "AssumeFPS",
    "ChangeFPS",
    "ConvertToYV12",
    "ConvertToRGB32",
    "Spline36Resize",
    "SeparateFields",
    "Weave",
    "Loop",
    "Reverse",
    "Tweak",
    "Greyscale",
    "Limiter",
    "KillAudio",
    "AudioDub",
    "Eval",
    "Apply",
    "Default",
    "Select",
    "String",
    "Value",
    "MidStr",
    "FillStr",
    "Min",
    "Max",
    "Round",
    "Framecount",
    "Width",
    "IsRGB",
    "FrameEvaluate",
    "ScriptClip",
    "interlaced=true",
    "length=",
    "width=8",
    "fps=",
    "__END__",
};

// Starting points for Mutated and Truncated. They mix CR LF and LF line ends and hold forms that a
// cut can leave open: triple quotes, nested comments, a line continuation and a try block.
const char* const kSeeds[] = {
    "movie = BlankClip(length=100, width=720, height=576, pixel_type=\"YV12\")\r\n"
    "function getOrder(clip c) { \r\norder = GetParity(c) ? 1 : 0 \r\nReturn order } \r\n"
    "last=movie.Crop(8,72,704,432)\r\nout_width = 640\r\nout_height = 280\r\nSimpleResize(out_width,out_height)\r\n",
    "function Comptest(clip c, float percent)\r\n{\r\nfrange=floor(14./(percent/100.))\r\n"
    "Return SelectRangeEvery(c, frange, 14)\r\n}\r\nBlankClip(length=300)\r\nComptest(last,5)\r\n",
    "Global sep=\"-\"\nGlobal diff=1.0\nfunction IsMoving() {\nGlobal b = (diff < 1.0) ? false : true}\n"
    "c = BlankClip()\nc = FrameEvaluate(c,\"IsMoving\")\ncrop(c,0,0,32,32)\n",
    "function addvideo(clip c) {\nblankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)\n"
    "Return audiodub(last,c)\n}\nBlankClip(audio_rate=8000)\naddvideo()\nTrim(0,6000)\n",
    "try { x = 1 / 0 } catch (e) { x = StrLen(e) }\ns = \"\"\"a \"quoted\" b\"\"\" + String(x, \"%5.2f\")\n"
    "[* a [* nested *] comment *] /* block */ y = $FF + .5 - 14. \\\n + 3\nEval(\"y * 2\")\n",
};

// Joins 1 to 40 tokens. About one in three gets no space after it, so neighbours can fuse into
// another token: "<" and "=" become "<=".
std::string RandomTokens(std::mt19937& rng) {
  std::uniform_int_distribution<int> len(1, 40);
  // Both bounds of the distribution are inclusive, so without the subtraction pick could read past
  // the table.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kVocabulary) - 1);
  std::string s;
  for (int i = len(rng); i > 0; --i) {
    s += kVocabulary[pick(rng)];
    if (rng() % 3) s += ' ';
  }
  return s;
}

std::string Mutated(std::mt19937& rng) {
  std::string s = kSeeds[rng() % std::size(kSeeds)];
  const int edits = 1 + static_cast<int>(rng() % 4);
  // Erasing can empty the text, and the position below is taken modulo its size, so the loop has
  // to stop before a division by zero.
  for (int i = 0; i < edits && !s.empty(); ++i) {
    const std::size_t at = rng() % s.size();
    switch (rng() % 3) {
      case 0:
        // Asks for one to five characters; erase stops at the end of the string, so a place near
        // the end needs no check.
        s.erase(at, 1 + rng() % 5);
        break;
      case 1:
        s.insert(at, kVocabulary[rng() % std::size(kVocabulary)]);
        break;
      default:
        s[at] = static_cast<char>(rng() % 256);
        break;
    }
  }
  return s;
}

// The size plus one makes both extremes possible: length 0 gives an empty script and the full
// length gives the seed unchanged.
std::string Truncated(std::mt19937& rng) {
  const std::string s = kSeeds[rng() % std::size(kSeeds)];
  return s.substr(0, rng() % (s.size() + 1));
}

std::string RandomBytes(std::mt19937& rng) {
  std::string s(rng() % 60, '\0');
  for (char& c : s) c = static_cast<char>(rng() % 256);
  return s;
}

TEST(ParserFuzz, TwentyThousandScriptsGiveAValueOrAScriptError) {
  TempFolder dir;
  WorkingFolder cwd(dir.path());  // anything a script writes stays in here
  std::mt19937 rng(20261216);
  std::unique_ptr<Environment> env;
  int errors = 0, values = 0;
  for (int i = 0; i < 20000; ++i) {
    // One environment serves 200 scripts, so globals set by one can still be there for the next. A
    // failing script may therefore need the earlier ones of its batch to fail again. At i = 0 this
    // also makes the first environment.
    if (i % 200 == 0) env = NewEnvironment();
    std::string script;
    switch (i % 4) {
      case 0:
        script = RandomTokens(rng);
        break;
      case 1:
        script = Mutated(rng);
        break;
      case 2:
        script = Truncated(rng);
        break;
      default:
        script = RandomBytes(rng);
        break;
    }
    try {
      env->EvaluateText(script, "fuzz.avs");
      ++values;
    } catch (const ScriptError& e) {
      ++errors;
      // A refusal has to tell something: a position in the script or, failing that, a message.
      EXPECT_TRUE(e.pos().known() || !e.message().empty()) << script;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected " << e.what() << " for:\n" << script;
    }
  }
  // Guards against a run that proves little, such as an evaluator that refuses every script. The
  // bounds are low: 1000 is 5 percent of the scripts, 100 is half a percent.
  EXPECT_GT(errors, 1000);
  EXPECT_GT(values, 100);
}

// Random chains of filters with random small arguments on small clips of
// every format; the frames they give are fetched. Each call is refused with
// a ScriptError or works; none may crash.
TEST(ParserFuzz, RandomFilterChainsGiveFramesOrScriptErrors) {
  const char* const kSources[] = {"TestPattern(%W,%H,\"YV12\",%N)",
                                  "TestPattern(%W,%H,\"YUY2\",%N)",
                                  "TestPattern(%W,%H,\"RGB32\",%N)",
                                  "TestPattern(%W,%H,\"RGB24\",%N)",
                                  "TestPattern(%W,%H,\"Y8\",%N)",
                                  "TestPattern(%W,%H,\"YV24\",%N)",
                                  "BlankClip(width=%W,height=%H,length=%N,pixel_type=\"YV16\")"};
  // Signs and digits around a placeholder stay in the text: 0.%a with 25 gives 0.25, and -%c with
  // -3 gives --3. The decimal digits put in for %x are valid after the hex sign too.
  const char* const kFilters[] = {
      "Crop(%a,%b,%c,%d)",
      "Crop(%a,%b,-%c,-%d,align=true)",
      "AddBorders(%a,%b,%c,%d,$%x)",
      "Trim(%a,%b)",
      "Trim(%a,-%b)",
      "SelectRangeEvery(%a,%b,%c)",
      "SelectEven()",
      "SelectOdd()",
      "SelectEvery(%a,%b)",
      "SeparateFields()",
      "Weave()",
      "AssumeTFF()",
      "AssumeBFF()",
      "DoubleWeave()",
      "AssumeFieldBased()",
      "Loop(%a,%b,%c)",
      "Reverse()",
      "ChangeFPS(%a)",
      "AssumeFPS(%a,%b)",
      "ConvertToYV12()",
      "ConvertToYV12(interlaced=true)",
      "ConvertToYUY2()",
      "ConvertToRGB32()",
      "ConvertToRGB24()",
      "ConvertToY8()",
      "ConvertToYV24()",
      "BilinearResize(%a,%b)",
      "BicubicResize(%a,%b,%c,%d)",
      "LanczosResize(%a,%b,taps=%c)",
      "Spline36Resize(%a,%b,%c,%d,-%a,-%b)",
      "PointResize(%a,%b,%c.5,%d.5,%a.25,%b.25)",
      "ReduceBy2()",
      "Greyscale()",
      "Limiter(%a,%b,%c,%d)",
      "Tweak(hue=%a,sat=1.%b,bright=%c,cont=0.%d)",
      "Invert()",
      "Blur(1.%a)",
      "Sharpen(0.%a)",
      "ColorMatrix()",
      "KillAudio()",
      "DelayAudio(-%a.5)",
      "FrameEvaluate(\"x = current_frame * %a\")",
      "ScriptClip(\"last\")",
      "autocrop(mode=%a,wmultof=%b,hmultof=%c)",
  };
  TempFolder dir;
  WorkingFolder cwd(dir.path());  // autocrop writes AutoCrop.log here
  std::mt19937 rng(7);
  // Gives 0 to max, less 3 in about one of eight draws, so number(40) ranges from -3 to 40 and
  // small negative arguments are tried as well.
  auto number = [&](int max) {
    return std::to_string(static_cast<int>(rng() % static_cast<unsigned>(max + 1)) - (rng() % 8 == 0 ? 3 : 0));
  };
  // Draws a new number for each occurrence, so the two %a in one Spline36Resize call can differ.
  // The loop ends because the numbers hold no percent sign.
  auto fill = [&](std::string s) {
    for (const char* key : {"%W", "%H", "%N", "%a", "%b", "%c", "%d", "%x"}) {
      for (std::size_t p; (p = s.find(key)) != std::string::npos;) {
        std::string v;
        switch (key[1]) {
          case 'W':
            // Even sizes, here 2 to 48, suit the formats in which two neighbouring pixels share
            // their chroma.
            v = std::to_string(2 + 2 * (rng() % 24));
            break;
          case 'H':
            v = std::to_string(2 + 2 * (rng() % 16));
            break;
          case 'N':
            v = std::to_string(1 + rng() % 12);
            break;
          case 'x':
            v = std::to_string(rng() % 1000000);
            break;
          default:
            v = number(40);
            break;
        }
        s.replace(p, 2, v);
      }
    }
    return s;
  };
  auto env = NewEnvironment();
  int frames = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string script = fill(kSources[rng() % std::size(kSources)]);
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < steps; ++k) script += std::string(".") + fill(kFilters[rng() % std::size(kFilters)]);
    try {
      ClipPtr c = env->EvaluateText(script, "chain.avs").as_clip();
      const VideoInfo& vi = c->GetVideoInfo();
      if (!vi.has_video()) continue;
      // For 5 frames this asks for 0, 2, 4 and 10; the last lies past the end and still has to
      // give a frame of the clip's size and format.
      for (int n : {0, vi.num_frames / 2, vi.num_frames - 1, vi.num_frames + 5}) {
        FramePtr f = c->GetFrame(n);
        ASSERT_EQ(f->width(), vi.width) << script;
        ASSERT_EQ(f->height(), vi.height) << script;
        ASSERT_EQ(f->pixel_type(), vi.pixel_type) << script;
        ++frames;
      }
      // At least one byte per sample keeps the buffer from being empty for a clip without sound.
      // The request starts 32 samples before the end and asks for 64, so half of it lies past the
      // end.
      std::vector<std::uint8_t> audio(static_cast<std::size_t>(std::max(vi.bytes_per_audio_sample(), 1)) * 64);
      c->GetAudio(audio.data(), vi.num_audio_samples - 32, 64);
    } catch (const ScriptError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected " << e.what() << " for " << script;
    }
  }
  // A chain that works adds four frames, so it takes over 250 such chains to get here.
  EXPECT_GT(frames, 1000);
}

TEST(ParserFuzz, DeepNestingAndLongChainsAreRefusedNotOverflowed) {
  auto env = NewEnvironment();
  // Rows such as the open brackets are incomplete and would be refused at any length; they show
  // that the parser gets there without a crash. The sum 1+1+... is well formed, so its refusal
  // comes from its size alone. The last two recurse without an end and go too deep while running,
  // g through a new Eval text at each level.
  const std::string deep[] = {
      std::string(100000, '('),
      std::string(50000, '-') + "1",
      std::string(50000, '!') + "true",
      [] {
        std::string s = "1";
        for (int i = 0; i < 100000; ++i) s += "+1";
        return s;
      }(),
      [] {
        std::string s = "BlankClip()";
        for (int i = 0; i < 50000; ++i) s += ".KillAudio";
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "try {\n";
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 3000; ++i) s += "Max(";
        return s + "1";
      }(),
      "function f(int n) { return f(n + 1) + 1 }\nf(0)",
      "function g(int n) { return Eval(\"g(\" + String(n) + \")\") }\ng(0)",
  };
  for (const std::string& s : deep) EXPECT_THROW(env->EvaluateText(s), ScriptError) << s.substr(0, 40);
  // Long but shallow texts are fine.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "x = " + std::to_string(i) + "\n";
  // The same environment has just refused the deep texts, so this also shows that it still works
  // afterwards. The last assignment decides the value.
  EXPECT_EQ(env->EvaluateText(many + "x").as_int(), 19999);
}

}  // namespace
}  // namespace tolvana::fs::test
