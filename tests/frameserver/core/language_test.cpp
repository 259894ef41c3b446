// The script language: literals, operators and precedence, variables,
// functions in every brace placement, implicit last, Import, Eval, Try.
#include <gtest/gtest.h>

#include <cstdio>

#include "test_support.h"

namespace tolvana::fs::test {
namespace {

std::string Show(const Value& v) {
  char buf[64];
  switch (v.type()) {
    case ValueType::Int:
      return "int:" + std::to_string(v.as_int());
    case ValueType::Float:
      std::snprintf(buf, sizeof buf, "float:%g", v.as_float());
      return buf;
    case ValueType::Bool:
      return std::string("bool:") + (v.as_bool() ? "true" : "false");
    case ValueType::String:
      return "string:" + v.as_string();
    case ValueType::Clip:
      return "clip";
    default:
      return ValueTypeName(v.type());
  }
}

struct Case {
  const char* script;
  const char* expected;
};

const Case kCases[] = {
    // literals
    {"42", "int:42"},
    {"$FF", "int:255"},
    {"$ff8000", "int:16744448"},
    {".5", "float:0.5"},
    {"14.", "float:14"},
    {"\"text\"", "string:text"},
    {"\"\"\"say \"hi\" \"\"\"", "string:say \"hi\" "},
    {"yes", "bool:true"},
    {"False", "bool:false"},
    // arithmetic and precedence
    {"1 + 2 * 3", "int:7"},
    {"(1 + 2) * 3", "int:9"},
    {"7 / 2", "int:3"},
    {"-7 / 2", "int:-3"},
    {"7 % 3", "int:1"},
    {"7. / 2", "float:3.5"},
    {"1 + 2.5", "float:3.5"},
    {"-2 * -3", "int:6"},
    {"- - 4", "int:4"},
    {"10 - 2 - 3", "int:5"},
    {"2 * 3 + 4 * 5", "int:26"},
    {"frange=floor(14./(5/100.))\nfrange", "int:280"},
    {"frange=floor(15./(3/100.))\nfrange", "int:500"},
    // comparison and logic
    {"1 < 2 && 2 < 3", "bool:true"},
    {"true || false && false", "bool:true"},
    {"(true || false) && false", "bool:false"},
    {"!true", "bool:false"},
    {"3 <> 4", "bool:true"},
    {"3 != 3", "bool:false"},
    {"2 >= 2.0", "bool:true"},
    {"1 + 1 == 2", "bool:true"},
    {"x = 4\n3 <= x <= 5", "bool:true"},
    {"x = 6\n3 <= x <= 5", "bool:false"},
    {"1 < 2 < 3 < 2", "bool:false"},
    {"(1 < 2) == true", "bool:true"},
    {"\"ABC\" == \"abc\"", "bool:true"},
    {"\"abc\" < \"abd\"", "bool:true"},
    {"1 == 1 ? 10 : 20", "int:10"},
    {"false ? 1 : true ? 2 : 3", "int:2"},
    {"diff = 0.5\n(diff < 1.0) ? false : true", "bool:false"},
    {"\"ab\" + \"cd\"", "string:abcd"},
    // variables, case, globals
    {"a = 5\nb = a * 2\nb", "int:10"},
    {"Foo = 3\nfoo + FOO", "int:6"},
    {"Global clip = 5\nclip", "int:5"},
    {"global g = 1\nfunction f() { global g = g + 6 }\nf()\ng", "int:7"},
    {"x = 1\nfunction f() { return Defined(x) }\nf()", "error"},
    // functions: brace placements, optional and named parameters, hoisting, redefinition
    {"function sq(int x)\n{\nreturn x * x\n}\nsq(4)", "int:16"},
    {"function sq(int x) {\nReturn x * x }\nsq(5)", "int:25"},
    {"function sq(int x){return x*x}\nsq(6)", "int:36"},
    {"function getOrder(clip c) { \norder = GetParity(c) ? 1 : 0 \nReturn order } \ngetOrder(BlankClip())", "int:0"},
    {"function f(int a, int \"b\") { b = Default(b, 10)\n return a + b }\nf(1) + f(1, b=2)", "int:14"},
    {"function f(int a, int \"b\") { return a + Default(b, 0) }\nf(1, b = 2)", "int:3"},
    {"function f(float p) { return p / 100 }\nf(5)", "float:0.05"},
    {"function f(int \"x\") { return Defined(x) }\nf()", "bool:false"},
    {"Max(1, 2, )", "int:2"},
    {"g(2)\nfunction g(int x) { return x + 1 }", "int:3"},
    {"function f() { return 1 }\nfunction f() { return 2 }\nf()", "int:2"},
    {"function f(val v) { return IsString(v) }\nf(\"s\")", "bool:true"},
    {"function IsMoving() {\nGlobal b = (0.5 < 1.0) ? false : true}\nIsMoving\nb", "bool:false"},
    {"function fact(int n) { return n <= 1 ? 1 : n * fact(n - 1) }\nfact(10)", "int:3628800"},
    // return at the top level and the script's value
    {"return 5\n6", "int:5"},
    {"a = 1", "void"},
    {"BlankClip()\na = 1", "clip"},
    {"Return last", "error"},
    // line continuation and comments
    {"a = 1 + \\\n 2\na", "int:3"},
    {"a = 1\n\\ + 2\na", "int:3"},
    {"a = 1 # comment\n/* block\n comment */ a", "int:1"},
    {"[* nested [* inner *] still *] 4", "int:4"},
    {"5\n__END__\nthis is not a script", "int:5"},
    // implicit last, method calls, calls without parentheses
    {"BlankClip(length=10)\nTrim(2,5)\nFramecount", "int:4"},
    {"BlankClip(length=10).Trim(0,4).Framecount()", "int:5"},
    {"c = BlankClip(length=10)\nc.Framecount", "int:10"},
    {"function half(clip c) { return c.Trim(0, -5) }\nBlankClip(length=10)\nhalf()\nFramecount", "int:5"},
    {"BlankClip(length=10)\nlast.KillAudio.HasAudio", "bool:false"},
    {"BlankClip(audio_rate=48000)\nAudiobits() == 8 ? KillAudio : last\nAudiorate", "int:48000"},
    {"function addvideo(clip c) {\nblankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)\n"
     "Return audiodub(last,c)\n}\nBlankClip(length=50, fps=25, audio_rate=8000)\naddvideo()\nFramecount",
     "int:200"},
    // Eval, Try, Apply
    {"Eval(\"1 + 2\")", "int:3"},
    {"Eval(\"q = 9\")\nq", "int:9"},
    {"try { x = undefined_thing } catch (err) { x = 42 }\nx", "int:42"},
    {"try\n{\n y = Crop(1)\n}\ncatch(msg)\n{\n y = FindStr(msg, \"Crop\") > 0\n}\ny", "bool:true"},
    {"Apply(\"Max\", 3, 9)", "int:9"},
    // numbers and strings
    {"String(5)", "string:5"},
    {"String(1.5)", "string:1.500000"},
    {"String(3.14159, \"%.2f\")", "string:3.14"},
    {"String(7, \"%03d frames\")", "string:007 frames"},
    {"String(true)", "string:true"},
    {"String(BlankClip()) + String(24, \"%05.0f\")", "string:00024"},
    {"LeftStr(\"hello\", 2) + RightStr(\"hello\", 2) + MidStr(\"hello\", 2, 3)", "string:heloell"},
    {"StrLen(\"hello\")", "int:5"},
    {"FindStr(\"hello\", \"ll\")", "int:3"},
    {"FindStr(\"hello\", \"x\")", "int:0"},
    {"UCase(\"aB\") + LCase(\"aB\")", "string:ABab"},
    {"Chr(65)", "string:A"},
    {"Value(\"2.5\")", "float:2.5"},
    {"HexValue(\"FF\")", "int:255"},
    {"Round(2.5)", "int:3"},
    {"Round(-1.6)", "int:-2"},
    {"Int(2.9) + Int(-2.9)", "int:0"},
    {"Floor(-2.5)", "int:-3"},
    {"Ceil(2.1)", "int:3"},
    {"Abs(-3)", "int:3"},
    {"Sqrt(16)", "float:4"},
    {"Min(3, 1, 2)", "int:1"},
    {"Max(1.5, 2)", "float:2"},
    {"Select(1, \"a\", \"b\")", "string:b"},
    {"IsInt(1) && IsFloat(1) && IsFloat(1.0) && !IsInt(1.0)", "bool:true"},
    {"IsString(\"\") && IsBool(true) && IsClip(BlankClip())", "bool:true"},
    {"VersionNumber() > 2.5", "bool:true"},
    {"LoadPlugin(\"C:/missing/autocrop.dll\")\nLoadCPlugin(\"x.dll\")\n"
     "LoadVirtualDubPlugin(\"x/Logo.vdf\",\"Logo\")\nLoad_Stdcall_Plugin(\"y.dll\")\n1",
     "int:1"},
};

class LanguageTest : public ::testing::TestWithParam<Case> {};

TEST_P(LanguageTest, EvaluatesToExpectedValue) {
  const Case& c = GetParam();
  auto env = NewEnvironment();
  std::string got;
  try {
    got = Show(env->EvaluateText(c.script, "case.avs"));
  } catch (const ScriptError& e) {
    got = "error";
    if (std::string(c.expected) != "error") ADD_FAILURE() << e.what();
  }
  EXPECT_EQ(got, c.expected) << c.script;
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return RowName(i.index, i.param.script); });

TEST(LanguageImport, RunsInTheCallersScopeAndFindsFilesBesideTheScript) {
  TempFolder dir;
  dir.Write("lib.avsi", "function twice(int x) { return 2 * x }\nshared = inherited + 1\n");
  const std::string main = dir.Write("main.avs", "inherited = 4\nImport(\"lib.avsi\")\ntwice(shared)\n");
  auto env = NewEnvironment();
  EXPECT_EQ(env->EvaluateFile(main).as_int(), 10);
}

TEST(LanguageImport, ImportGivesTheScriptsValueAndItsLast) {
  TempFolder dir;
  const std::string src = dir.Write("source.avs", "BlankClip(length=7)\r\n");
  auto env = NewEnvironment();
  Value v = env->EvaluateText("movie = Import(\"" + src + "\")\nmovie.Framecount\n");
  EXPECT_EQ(v.as_int(), 7);
  v = env->EvaluateText("Import(\"" + src + "\")\nisRGB(last) ? ConvertToYV12(last,interlaced=true) : last\nPixelType");
  EXPECT_EQ(v.as_string(), "YV12");
}

TEST(LanguageImport, PathsAreFoundWithoutRegardToCase) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path() / "Filters");
  dir.Write("Filters/LimitedSharpen.avsi", "function ls() { return 5 }\n");
  auto env = NewEnvironment();
  const std::string folder = dir.path().string();
  EXPECT_EQ(env->EvaluateText("Import(\"" + folder + "/filters/limitedsharpen.AVSI\")\nls()").as_int(), 5);
  EXPECT_TRUE(env->EvaluateText("Exist(\"" + folder + "/FILTERS/LimitedSharpen.avsi\")").as_bool());
  EXPECT_FALSE(env->EvaluateText("Exist(\"" + folder + "/filters/missing.avsi\")").as_bool());
}

TEST(LanguageImport, EnvironmentInvokeCallsByName) {
  TempFolder dir;
  const std::string src = dir.Write("s.avs", "BlankClip(length=3, width=32, height=16)");
  auto env = NewEnvironment();
  Value clip = env->Invoke("Import", {Value(src)});
  ASSERT_TRUE(clip.is_clip());
  Value cropped = env->Invoke("Crop", {clip, Value(0), Value(0), Value(-8), Value(0)});
  EXPECT_EQ(cropped.as_clip()->GetVideoInfo().width, 24);
  Value named = env->Invoke("BlankClip", {}, {{"length", Value(5)}});
  EXPECT_EQ(named.as_clip()->GetVideoInfo().num_frames, 5);
  EXPECT_THROW(env->Invoke("NoSuchFunction", {}), ScriptError);
  EXPECT_NE(env->last_error().find("NoSuchFunction"), std::string::npos);
}

}  // namespace
}  // namespace tolvana::fs::test
