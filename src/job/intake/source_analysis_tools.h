#pragma once
// How the source analysis starts its outside programs: hidden, with the
// console output piped and read line by line while the program runs. No exit
// code is read; a program that cannot be started gives no output.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tolvana {

// The text with the letters A-Z made lower case (extensions, file names).
std::string AsciiLowerCase(std::string text);
// Is the text one of the texts?
bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> texts);

// '"' + text + '"'.
std::string QuotedText(const std::string& text);
// Runs the program and returns its console lines once it has ended.
std::vector<std::string> RunToolForLines(const std::string& program, const std::string& parameters,
                                         const std::string& workingFolder);
// The same lines, each followed by LF.
std::string RunToolForOutput(const std::string& program, const std::string& parameters,
                             const std::string& workingFolder);
// What a program started with its console output piped said last (its last
// line that is not empty, "" none) and its exit code, once it has ended.
struct ToolEnd {
  int exitCode = -1;
  std::string lastLine;
};
// Reads the started program's output to its end, waits for it and closes it.
ToolEnd ReadToolToItsEnd(int started);
// Runs the program hidden and waits for its end.
void RunToolAndWait(const std::string& program, const std::string& parameters, const std::string& workingFolder);

}  // namespace tolvana
