// Bad scripts give a message that names the file and the line, never a
// crash or a hang.
#include <gtest/gtest.h>

#include "test_support.h"

namespace tolvana::fs::test {
namespace {

struct BadScript {
  const char* script;
  const char* message;  // a part of the message
  int line;
};

const BadScript kBad[] = {
    // syntax
    {"a = (1 +\nBlankClip()", "syntax error", 1},
    {"BlankClip()\nx = 1 @ 2", "unexpected character '@'", 2},
    {"\"unterminated", "unterminated string", 1},
    {"a = 1\n\n/* open comment", "unterminated comment", 3},
    {"function f( {\n}", "expected a parameter name", 1},
    {"function f() {\n return 1\n", "expected '}'", 3},
    {"true ? 1\n", "expected ':'", 1},
    {"BlankClip(\n", "syntax error", 1},
    {"BlankClip(1 2)", "expected ',' or ')'", 1},
    {"x = $", "bad hexadecimal", 1},
    {"x = 99999999999", "number too large", 1},
    {"a = 1 = 2", "syntax error", 1},
    {"BlankClip() \\ x", "unexpected character '\\'", 1},
    // names and arguments
    {"BlankClip()\nFoo(3)", "there is no function named \"Foo\"", 2},
    {"BlankClip()\nCrop(\"x\", 1, 2, 3)", "invalid arguments to function \"Crop\"", 2},
    {"Trim(0, 10)", "invalid arguments to function \"Trim\"", 1},
    {"x = y + 1", "I don't know what \"y\" means", 1},
    {"BlankClip(length=10, length=5)", "\"length\" is given twice", 1},
    {"BlankClip(colour=3)", "no parameter named \"colour\"", 1},
    {"BlankClip(length=\"ten\")", "\"length\" must be an int, not a string", 1},
    {"BlankClip(width=8, 4)", "positional argument follows a named one", 1},
    // values and operators
    {"x = 1 + \"a\"", "cannot combine an int and a string", 1},
    {"x = 1 / 0", "division by zero", 1},
    {"x = 1 ? 2 : 3", "must be a bool", 1},
    {"x = !3", "needs a bool", 1},
    {"f(1)\nfunction f(int x) { return f(x) }", "recursion too deep", 0},
    // filters refusing their arguments
    {"BlankClip(width=-4)", "is not possible", 1},
    {"BlankClip().Crop(0,0,2000,10)", "lies outside the picture", 1},
    {"BlankClip(pixel_type=\"YV12\").Crop(1,0,0,0)", "even numbers of columns", 1},
    {"BlankClip(pixel_type=\"YV13\")", "unknown pixel_type", 1},
    {"BlankClip().ConvertToYV12(matrix=\"Rec999\")", "unknown matrix", 1},
    {"BlankClip(pixel_type=\"YV12\").BilinearResize(641,480)", "multiple of the chroma subsampling", 1},
    {"BlankClip().AssumeFPS(\"pal_fast\")", "unknown frame-rate preset", 1},
    {"BlankClip(length=10).Trim(20,30)", "the range holds no frames", 1},
    {"BlankClip().Weave()", "field-based", 1},
    {"Import(\"/nonexistent/folder/x.avs\")", "couldn't open", 1},
    {"x = String(1.0, \"%s\")", "bad format", 1},
    {"x = String(1.0, \"%f %f\")", "only one conversion", 1},
    {"Assert(false, \"stop here\")", "stop here", 1},
    // the script's result
    {"", "the script is empty", 1},
    {"\n\n  # only a comment\n", "the script is empty", 1},
    {"a = 1\nb = 2", "not a video clip", 2},
    {"x = 5\nx", "not a video clip (it is an int)", 2},
    {"function f() { return 1 }", "not a video clip", 1},
};

class BadScriptMessageTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptMessageTest, NamesTheFileLineAndFault) {
  const BadScript& b = GetParam();
  TempFolder dir;
  const std::string path = dir.Write("bad.avs", b.script);
  auto env = NewEnvironment();
  try {
    env->EvaluateClipFile(path);
    FAIL() << "no error for: " << b.script;
  } catch (const ScriptError& e) {
    EXPECT_NE(e.message().find(b.message), std::string::npos) << e.what();
    if (b.line) {
      EXPECT_EQ(e.pos().line, b.line) << e.what();
      EXPECT_EQ(e.pos().file, path);
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(b.line)), std::string::npos);
    }
    EXPECT_EQ(env->last_error(), e.what());
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, BadScriptMessageTest, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadScript>& i) { return RowName(i.index, i.param.script); });

TEST(ScriptErrors, AnErrorInAnImportedFileNamesThatFile) {
  TempFolder dir;
  const std::string lib =
      dir.Write("lib.avsi", "function ok() { return 1 }\n\nfunction broken() {\n x = nothing_here\n}\n");
  const std::string main = dir.Write("main.avs", "Import(\"lib.avsi\")\nbroken()\n");
  auto env = NewEnvironment();
  try {
    env->EvaluateClipFile(main);
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.pos().file, lib);
    EXPECT_EQ(e.pos().line, 4);
  }
}

TEST(ScriptErrors, FrameErrorsOfRuntimeExpressionsAreThrownAsScriptErrors) {
  auto env = NewEnvironment();
  Value v = env->EvaluateText("BlankClip(length=3).FrameEvaluate(\"x = undefined_name\")");
  EXPECT_THROW(v.as_clip()->GetFrame(0), ScriptError);
}

TEST(ScriptErrors, TheEnvironmentStaysUsableAfterAnError) {
  auto env = NewEnvironment();
  EXPECT_THROW(env->EvaluateText("Foo()"), ScriptError);
  EXPECT_FALSE(env->last_error().empty());
  EXPECT_EQ(env->EvaluateText("1 + 1").as_int(), 2);
  EXPECT_TRUE(env->last_error().empty());
}

}  // namespace
}  // namespace tolvana::fs::test
