#pragma once
// The program's command line: settings file, "start", and what the job does
// at its end; and the help box of the help switches.
#include <string>

namespace tolvana {

// Takes up to three arguments into commandLineFile, commandLineStart and
// commandLineAfter; further arguments are ignored.
void ReadCommandLine(int argc, char** argv);
// A queue file as the first argument: a name that ends in ".bat" (in any case).
bool IsQueueFileArgument(const std::string& argument);
// A command line that runs unattended, without a window and with nothing to
// answer: a line of queue.bat (a queue job file, "start" and "kill"), or a
// queue file.
bool IsUnattendedCommandLine(int argc, char** argv);
// "/?", "?", "--?", "-?", "--help" or "-help", compared byte for byte.
bool IsHelpSwitch(const std::string& argument);
// The text of the help box, its lines joined by CR LF.
std::string CommandLineHelpText();
void ShowCommandLineHelp();

}  // namespace tolvana
