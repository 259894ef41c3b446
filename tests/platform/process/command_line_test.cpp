// Splitting Windows command-line texts, and parsing batch-file lines.
#include <gtest/gtest.h>

#include "platform/process/batch_line.h"
#include "platform/process/case_name.h"
#include "platform/process/process.h"

namespace tolvana {

// For comparing and printing in the tests (found by argument lookup).
bool operator==(const Redirection& a, const Redirection& b) {
  return a.handle == b.handle && a.path == b.path && a.append == b.append && a.duplicateOf == b.duplicateOf;
}

std::ostream& operator<<(std::ostream& out, const Redirection& r) {
  return out << "{" << r.handle << " '" << r.path << "' append=" << r.append << " dup=" << r.duplicateOf << "}";
}

namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* text;
  Args expected;
};

void PrintTo(const SplitCase& c, std::ostream* out) { testing::PrintCaseName(c.text, out); }

class SplitWindowsCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWindowsCommandLineTest, SplitsAsWindowsProgramsDo) {
  EXPECT_EQ(SplitWindowsCommandLine(GetParam().text), GetParam().expected) << "text: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitWindowsCommandLineTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"a b c", {"a", "b", "c"}},
                      SplitCase{"  a \t b  ", {"a", "b"}},
                      // Quotes keep blanks together and are dropped; they may sit inside a word.
                      SplitCase{"\"a b\" c", {"a b", "c"}}, SplitCase{"ab\"c d\"e", {"abc de"}},
                      SplitCase{" --output \"C:/out dir/m.264\" \"in.avs\"",
                                {"--output", "C:/out dir/m.264", "in.avs"}},
                      // Empty quoted arguments.
                      SplitCase{"\"\"", {""}}, SplitCase{"a \"\" b", {"a", "", "b"}},
                      // Backslashes are literal unless they stand before a quote.
                      SplitCase{"a\\b c\\\\d", {"a\\b", "c\\\\d"}}, SplitCase{"a\\", {"a\\"}},
                      // 2n+1 backslashes before a quote: n backslashes and a literal quote.
                      SplitCase{"a\\\"b", {"a\"b"}}, SplitCase{"a\\\\\\\"b", {"a\\\"b"}},
                      // 2n backslashes before a quote: n backslashes, the quote toggles.
                      SplitCase{"\"a\\\\\" b", {"a\\", "b"}}, SplitCase{"a\\\\\"b c\"", {"a\\b c"}},
                      // Inside quotes "" is one literal quote and quoting goes on.
                      SplitCase{"\"a\"\"b\" c", {"a\"b", "c"}}, SplitCase{"\"\"\"\"", {"\""}},
                      // An unclosed quote runs to the end.
                      SplitCase{"\"open to the end", {"open to the end"}},
                      // Nothing else is special.
                      SplitCase{"$HOME `x` %PATH% & ; | > <", {"$HOME", "`x`", "%PATH%", "&", ";", "|", ">", "<"}}));

// ---- Batch lines ----------------------------------------------------------

struct LineCase {
  const char* line;
  BatchLineKind kind;
  bool silent;
  std::vector<std::string> programs;  // one per command of the pipe ("echo:" + text for echo)
};

void PrintTo(const LineCase& c, std::ostream* out) { testing::PrintCaseName(c.line, out); }

class ParseBatchLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseBatchLineTest, TellsWhatTheLineDoes) {
  const LineCase& c = GetParam();
  BatchLine parsed;
  std::string error;
  ASSERT_TRUE(ParseBatchLine(c.line, parsed, error)) << c.line << ": " << error;
  EXPECT_EQ(parsed.kind, c.kind) << c.line;
  EXPECT_EQ(parsed.silent, c.silent) << c.line;
  std::vector<std::string> programs;
  for (const BatchCommand& command : parsed.pipeline)
    programs.push_back(command.isEcho ? (command.echoState ? "echo?" : "echo:" + command.echoText) : command.program);
  if (c.kind == BatchLineKind::Commands) {
    EXPECT_EQ(programs, c.programs) << c.line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBatchLineTest,
    ::testing::Values(
        LineCase{"", BatchLineKind::Nothing, false, {}}, LineCase{"   ", BatchLineKind::Nothing, false, {}},
        LineCase{"@echo off", BatchLineKind::EchoOff, true, {}},
        LineCase{"ECHO Off\r", BatchLineKind::EchoOff, false, {}},
        LineCase{" @ @echo on", BatchLineKind::EchoOn, true, {}},
        LineCase{"echo hello  world", BatchLineKind::Commands, false, {"echo:hello  world"}},
        LineCase{"echo.", BatchLineKind::Commands, false, {"echo:"}},
        LineCase{"echo", BatchLineKind::Commands, false, {"echo?"}},
        LineCase{"echo 100% | here", BatchLineKind::Commands, false, {"echo:100% ", "here"}},
        LineCase{"rem if & | ^ anything", BatchLineKind::Nothing, false, {}},
        LineCase{"REM", BatchLineKind::Nothing, false, {}}, LineCase{":label", BatchLineKind::Nothing, false, {}},
        LineCase{":: a comment & |", BatchLineKind::Nothing, false, {}},
        LineCase{
            "\"C:/Program Files/x264.exe\" --crf 20", BatchLineKind::Commands, false, {"C:/Program Files/x264.exe"}},
        LineCase{"@x264.exe", BatchLineKind::Commands, true, {"x264.exe"}},
        LineCase{"%VAR% %1", BatchLineKind::Commands, false, {"%VAR%"}},
        LineCase{"remark.exe", BatchLineKind::Commands, false, {"remark.exe"}},
        LineCase{"\"if\" x", BatchLineKind::Commands, false, {"if"}},
        LineCase{"a | b|c", BatchLineKind::Commands, false, {"a", "b", "c"}},
        LineCase{"a \"x | y\"", BatchLineKind::Commands, false, {"a"}}));

TEST(ParseBatchLineEcho, ATrailingBlankBeforeARedirectionStaysInTheText) {
  BatchLine parsed;
  std::string error;
  ASSERT_TRUE(ParseBatchLine("echo a b > out.txt", parsed, error)) << error;
  ASSERT_EQ(parsed.pipeline.size(), 1u);
  EXPECT_EQ(parsed.pipeline[0].echoText, "a b ");
  ASSERT_EQ(parsed.pipeline[0].redirections.size(), 1u);
  EXPECT_EQ(parsed.pipeline[0].redirections[0].path, "out.txt");
}

struct RedirectionCase {
  const char* line;
  const char* argumentText;
  std::vector<Redirection> expected;
};

void PrintTo(const RedirectionCase& c, std::ostream* out) { testing::PrintCaseName(c.line, out); }

class RedirectionTest : public ::testing::TestWithParam<RedirectionCase> {};

TEST_P(RedirectionTest, TakesRedirectionsOutOfTheCommand) {
  const RedirectionCase& c = GetParam();
  BatchLine parsed;
  std::string error;
  ASSERT_TRUE(ParseBatchLine(c.line, parsed, error)) << c.line << ": " << error;
  ASSERT_EQ(parsed.pipeline.size(), 1u);
  EXPECT_EQ(parsed.pipeline[0].program, "prog") << c.line;
  EXPECT_EQ(SplitWindowsCommandLine(parsed.pipeline[0].argumentText), SplitWindowsCommandLine(c.argumentText))
      << c.line << " gave '" << parsed.pipeline[0].argumentText << "'";
  EXPECT_EQ(parsed.pipeline[0].redirections, c.expected) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectionTest,
    ::testing::Values(RedirectionCase{"prog a >out.txt", "a", {{1, "out.txt", false, -1}}},
                      RedirectionCase{"prog a > out.txt b", "a b", {{1, "out.txt", false, -1}}},
                      RedirectionCase{"prog>out.txt", "", {{1, "out.txt", false, -1}}},
                      RedirectionCase{"prog >>\"o u.txt\"", "", {{1, "o u.txt", true, -1}}},
                      RedirectionCase{"prog >> log.txt", "", {{1, "log.txt", true, -1}}},
                      RedirectionCase{"prog 2>err.txt", "", {{2, "err.txt", false, -1}}},
                      RedirectionCase{"prog 2> \"C:/w/crf.log\"", "", {{2, "C:/w/crf.log", false, -1}}},
                      RedirectionCase{"prog 2>>err.txt", "", {{2, "err.txt", true, -1}}},
                      RedirectionCase{"prog 1>out.txt", "", {{1, "out.txt", false, -1}}},
                      RedirectionCase{"prog >out.txt 2>&1", "", {{1, "out.txt", false, -1}, {2, "", false, 1}}},
                      RedirectionCase{"prog 1>&2", "", {{1, "", false, 2}}},
                      RedirectionCase{"prog <in.txt", "", {{0, "in.txt", false, -1}}},
                      RedirectionCase{"prog < \"in put.txt\" x", "x", {{0, "in put.txt", false, -1}}},
                      RedirectionCase{"prog > NUL", "", {{1, "NUL", false, -1}}},
                      // A digit glued to a word is part of the word.
                      RedirectionCase{"prog a2>x", "a2", {{1, "x", false, -1}}},
                      // Inside quotes nothing redirects.
                      RedirectionCase{"prog \"a > b\" \"2>c\"", "\"a > b\" \"2>c\"", {}}));

struct BadLineCase {
  const char* line;
  const char* message;  // a part of the error
};

void PrintTo(const BadLineCase& c, std::ostream* out) { testing::PrintCaseName(c.line, out); }

class UnknownConstructTest : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(UnknownConstructTest, IsRefusedNotGuessed) {
  BatchLine parsed;
  std::string error;
  EXPECT_FALSE(ParseBatchLine(GetParam().line, parsed, error)) << GetParam().line;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << GetParam().line << " gave: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownConstructTest,
    ::testing::Values(BadLineCase{"if exist a.txt prog", "unknown construct: if"},
                      BadLineCase{"IF errorlevel 1 goto end", "unknown construct: IF"},
                      BadLineCase{"for %%i in (*.avs) do prog %%i", "unknown construct: for"},
                      BadLineCase{"set PATH=x", "unknown construct: set"},
                      BadLineCase{"goto end", "unknown construct: goto"},
                      BadLineCase{"call other.bat", "unknown construct: call"},
                      BadLineCase{"cd /d C:/x", "unknown construct: cd"},
                      BadLineCase{"a && b", "unknown construct: &&"}, BadLineCase{"a & b", "unknown construct: &"},
                      BadLineCase{"a || b", "unknown construct: ||"}, BadLineCase{"a ^> b", "unknown construct: ^"},
                      BadLineCase{"(prog)", "unknown construct: ("}, BadLineCase{"prog 3>x", "handle 3"},
                      BadLineCase{"prog >", "without a file name"}, BadLineCase{"prog 2>&", "handle other than"},
                      BadLineCase{"| prog", "pipe without a command"}, BadLineCase{"prog |", "pipe without a command"},
                      BadLineCase{"> out.txt", "without a program"}));

TEST(ParseBatchArguments, TakesOutRedirectionsAndKeepsTheRest) {
  BatchCommand command;
  std::string error;
  ASSERT_TRUE(ParseBatchArguments(" a \"b c\" 2>\"w d/crf.log\"", command, error)) << error;
  EXPECT_EQ(SplitWindowsCommandLine(command.argumentText), (Args{"a", "b c"}));
  ASSERT_EQ(command.redirections.size(), 1u);
  EXPECT_EQ(command.redirections[0], (Redirection{2, "w d/crf.log", false, -1}));
  EXPECT_FALSE(ParseBatchArguments(" a | b", command, error));
  EXPECT_FALSE(ParseBatchArguments(" a & b", command, error));
}

}  // namespace
}  // namespace tolvana
