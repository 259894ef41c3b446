/*
 * Cuts a script into tokens, changes the token list at random and joins the texts again. The cut
 * loses nothing, so whatever the changes leave alone comes out byte for byte as it went in. Every
 * choice is drawn from the one generator seeded in the constructor, so the same seed with the same
 * calls in the same order gives the same texts. One more draw, or a new entry in a list below,
 * changes what an old seed yields.
 */
#include "script_mutator.h"

#include <cctype>
#include <iterator>

namespace tolvana::fs::test {

namespace {

// Each entry is script text, not a value. INT_MIN is written as a subtraction, and NaN and the
// infinities as divisions, with brackets so that they stay one operand wherever they are put. The
// last two plain floats are the largest finite float and a number beyond it.
const char* const kNumbers[] = {
    "0",
    "-1",
    "1",
    "2",
    "3",
    "-7",
    "255",
    "256",
    "16384",
    "16385",
    "65536",
    "100000",
    "2147483647",
    "2147483646",
    "-2147483647",
    "(-2147483647-1)",
    "0.0",
    "-0.5",
    "0.001",
    "1000000000.0",
    "340282346638528859811704183484516925440.0",
    "99999999999999999999999999999999999999999.0",
    "(0.0/0.0)",
    "(1.0/0.0)",
    "(-1.0/0.0)",
};

// Held without quotes, which MutateOnce adds. No entry may contain a quote itself, as that would
// end the script string early.
const char* const kStrings[] = {
    "",
    "YV12",
    "YUY2",
    "RGB24",
    "RGB32",
    "Y8",
    "YV24",
    "YV16",
    "x",
    "%d",
    "%.6f%%",
    "Rec.709->Rec.601",
    "rec601",
    "last",
    "ntsc_film",
    "frame.txt",
    "source.avs",
    "movie.avs",
    "/nonexistent/folder/x.avs",
    "BlankClip(length=-1)",
    "Crop(0,0,-2147483647,0)",
};

// Lines a job script may hold, %n standing for a number of the list above.
const char* const kFilterLines[] = {
    "Trim(%n,%n)",
    "Trim(%n,length=%n)",
    "Loop(%n,%n,%n)",
    "SelectEvery(%n,%n)",
    "SelectRangeEvery(%n,%n,%n)",
    "AssumeFPS(%n,%n)",
    "AssumeFPS(%n)",
    "ChangeFPS(%n,%n)",
    "AssumeScaledFPS(%n,%n)",
    "Crop(%n,%n,%n,%n)",
    "CropBottom(%n)",
    "AddBorders(%n,%n,%n,%n)",
    "Spline36Resize(%n,%n)",
    "BilinearResize(%n,%n,%n,%n,%n,%n)",
    "LanczosResize(%n,%n,taps=%n)",
    "SeparateFields()",
    "Weave()",
    "DoubleWeave()",
    "AssumeFieldBased()",
    "Reverse()",
    "ReduceBy2()",
    "ConvertToRGB32()",
    "ConvertToYUY2()",
    "ConvertToY8()",
    "tdecimate()",
    "Blur(%n)",
    "Sharpen(%n)",
    "Tweak(hue=%n,sat=%n,bright=%n,cont=%n)",
    "Limiter(%n,%n,%n,%n)",
    "LeakKernelDeint(order=1,threshold=%n)",
    "autocrop(mode=0,samples=%n,leftAdd=%n,topAdd=%n)",
    "BlankClip(length=%n,width=%n,height=%n,fps=%n,audio_rate=%n,channels=%n)",
    "BlankClip(last,length=%n,fps=%n,fps_denominator=%n)",
    "DelayAudio(%n)",
    "SSRC(%n)",
    "TimeStretch(tempo=%n,rate=%n,pitch=%n)",
    "Amplify(%n)",
    "AmplifydB(%n)",
    "GetChannel(%n)",
    "ConvertToMono()",
    "MixAudio(last,last,%n,%n)",
    "MergeChannels(last,last)",
    "last + last",
    "ScriptClip(\"last\")",
    "FrameEvaluate(\"x = current_frame / %n\")",
    "x = FillStr(%n, \"ab\")",
    "x = MulDiv(%n,%n,%n)",
    "x = %n / %n",
    "x = %n % %n",
    "x = Rand(%n)",
    "x = Round(%n) + Int(%n) + Ceil(%n) + Floor(%n)",
    "x = Sqrt(%n) + Pow(%n,%n) + Log(%n) + Fmod(%n,%n)",
    "x = String(%n, \"%.3f\") + LeftStr(\"abc\", %n) + MidStr(\"abcdef\", %n, %n)",
    "x = Select(%n, 1, 2)",
    "x = Chr(%n) + HexValue(\"FFFFFFFFF\")",
    "SetMemoryMax(%n)",
    "DirectShowSource(\"source.avs\", fps=%n, convertfps=true)",
    "DirectShowSource(\"source.avs\", framecount=%n, audio=false)",
    "AviSource(\"source.avs\", pixel_type=\"RGB24\")",
    "Import(\"source.avs\")",
    "s = ScriptClip(last, \"s\")\r\ns",
    "Eval(\"last\" + FillStr(%n, \".KillAudio()\"))",
    "function r(clip c, int n) { return n <= 0 ? c : r(c.Blur(0.1), n - 1) }\r\nr(last, %n)",
    "WriteFile(last, \"out.txt\", \"current_frame\", \"current_frame / %n\")",
    "ConvertToYV12(interlaced=true)",
    "ColorMatrix(mode=\"Rec.601->Rec.709\", interlaced=true)",
    "RemoveGrain(mode=%n)",
    "FrameEvaluate(\"x = IsCombedTIVTC(last, cthresh=%n, MI=%n, blockx=%n, blocky=%n)\")",
    "FrameEvaluate(\"x = YDifferenceFromPrevious(last) + AverageLuma(last) + GetParity(last, %n)\")",
    "ResampleAudio(%n)",
    "ConvertAudioTo8bit()",
    "ConvertAudioTo24bit()",
    "MergeChannels(last, BlankClip(audio_rate=%n))",
    "AudioDub(last, BlankClip(length=%n, audio_rate=%n, channels=%n))",
    "KillVideo()",
    "KillAudio()",
    "AmplifydB(%n, %n)",
    "x = String(%n, \"%.6e\") + String(%n)",
    "x = Value(\"1e999\") + HexValue(\"$FFFFFFFF\")",
};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Each round takes at least one character, so the loop ends, and the token texts joined give `s`
// again. A sign is not part of a number: "-7" becomes Punct "-" and Number "7", so a new number
// can land behind an old minus.
std::vector<ScriptMutator::Token> ScriptMutator::Tokens(const std::string& s) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    Token::Kind kind;
    const char c = s[i];
    if (c == '\r' || c == '\n') {
      kind = Token::Kind::Newline;
      i += c == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    } else if (c == ' ' || c == '\t') {
      kind = Token::Kind::Blank;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    } else if (c == '"') {
      kind = Token::Kind::String;
      // A string may run over line ends, and one without a closing quote takes the rest of the
      // text.
      const std::size_t end = s.find('"', i + 1);
      i = end == std::string::npos ? s.size() : end + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
      kind = Token::Kind::Number;
      // Hex digits cover both $FF0000 and 1e5, but also take letters that merely follow: "25fps"
      // splits into "25f" and "ps".
      ++i;
      while (i < s.size() && (std::isxdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
    } else if (IsNameChar(c)) {
      kind = Token::Kind::Name;
      while (i < s.size() && IsNameChar(s[i])) ++i;
    } else {
      kind = Token::Kind::Punct;
      ++i;
    }
    out.push_back(Token{kind, s.substr(start, i - start)});
  }
  return out;
}

std::string ScriptMutator::ExtremeNumber() { return kNumbers[Pick(std::size(kNumbers))]; }

std::string ScriptMutator::OtherString() {
  // One time in sixteen the string is a run of 1 to 5000 letters instead of a list entry.
  if (rng_() % 16 == 0) return std::string(1 + rng_() % 5000, 'a');
  return kStrings[Pick(std::size(kStrings))];
}

std::string ScriptMutator::FilterLine() {
  std::string line = kFilterLines[Pick(std::size(kFilterLines))];
  // Every %n gets a draw of its own, so "Trim(%n,%n)" may become "Trim(-1,256)". The search
  // restarts from the front each time and ends because no number contains "%n"; other marks such
  // as "%.3f" stay.
  for (std::size_t at; (at = line.find("%n")) != std::string::npos;) line.replace(at, 2, ExtremeNumber());
  return line;
}

void ScriptMutator::MutateOnce(std::vector<Token>& tokens) {
  auto of_kind = [&](Token::Kind kind) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == kind) at.push_back(i);
    return at;
  };
  auto line_starts = [&] {
    // Starts with 0, so there is a line to pick even in an empty text. After a final newline the
    // last start equals tokens.size().
    std::vector<std::size_t> at = {0};
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == Token::Kind::Newline) at.push_back(i + 1);
    return at;
  };
  // Of sixteen values, 0-6 change a number, 7-8 a string, 9-11 add a line, and 12-15 take one
  // each. A text without numbers or strings is left as it is by the first two.
  const unsigned choice = rng_() % 16;
  if (choice < 7) {  // a number at an edge
    const std::vector<std::size_t> numbers = of_kind(Token::Kind::Number);
    if (!numbers.empty()) tokens[numbers[Pick(numbers.size())]].text = ExtremeNumber();
  } else if (choice < 9) {  // another string
    const std::vector<std::size_t> strings = of_kind(Token::Kind::String);
    if (!strings.empty()) {
      std::string& text = tokens[strings[Pick(strings.size())]].text;
      text.assign(1, '"').append(OtherString()).push_back('"');
    }
  } else if (choice < 12) {  // a filter line added
    const std::vector<std::size_t> starts = line_starts();
    const std::size_t at = starts[Pick(starts.size())];
    // The whole line goes in as one Name token, so later rounds can drop, double or move it but
    // not change the numbers inside it.
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(std::min(at, tokens.size())),
                  {Token{Token::Kind::Name, FilterLine()}, Token{Token::Kind::Newline, "\r\n"}});
  } else if (tokens.empty()) {
    // The branches below need a token: tokens.size() - 1 would wrap round at zero.
    return;
  } else if (choice == 12) {  // a token dropped
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(Pick(tokens.size())));
  } else if (choice == 13) {  // a token doubled
    const std::size_t at = Pick(tokens.size());
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens[at]);
  } else if (choice == 14) {  // two neighbours swapped
    // With a single token Pick(0) gives 0, and the check on the next line then skips the swap.
    const std::size_t at = Pick(tokens.size() - 1);
    if (at + 1 < tokens.size()) std::swap(tokens[at], tokens[at + 1]);
  } else {  // a line dropped or doubled
    const std::vector<std::size_t> starts = line_starts();
    const std::size_t k = Pick(starts.size());
    // A line includes its newline token. For the tokens a, newline, b the starts are 0 and 2, so
    // the lines are [0,2) and [2,3). Behind a final newline the line is empty, and nothing
    // changes.
    const std::size_t from = std::min(starts[k], tokens.size());
    const std::size_t to = k + 1 < starts.size() ? starts[k + 1] : tokens.size();
    // Copied first, because a vector may not insert a range of its own elements.
    std::vector<Token> line(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                            tokens.begin() + static_cast<std::ptrdiff_t>(to));
    if (rng_() % 2)
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                   tokens.begin() + static_cast<std::ptrdiff_t>(to));
    else
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(to), line.begin(), line.end());
  }
}

std::string ScriptMutator::Mutate(const std::string& text) {
  std::vector<Token> tokens = Tokens(text);
  const int count = 1 + static_cast<int>(rng_() % 4);
  for (int i = 0; i < count; ++i) MutateOnce(tokens);
  std::string out;
  for (const Token& t : tokens) out += t.text;
  return out;
}

}  // namespace tolvana::fs::test
