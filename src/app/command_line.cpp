#include "app/command_line.h"

#include <iterator>

#include "app/state/globals.h"
#include "app/state/queue_job_names.h"
#include "platform/files/ascii_case.h"
#include "platform/gui/gui.h"

namespace tolvana {

void ReadCommandLine(int argc, char** argv) {
  commandLineFile = argc > 1 ? argv[1] : "";
  commandLineStart = argc > 2 ? argv[2] : "";
  commandLineAfter = argc > 3 ? argv[3] : "";
}

bool IsQueueFileArgument(const std::string& argument) {
  return argument.size() > 4 && EqualsIgnoringCase(std::string_view(argument).substr(argument.size() - 4), ".bat");
}

bool IsUnattendedCommandLine(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "";
  return IsQueueFileArgument(file) ||
         IsQueuedJobCommandLine(file, argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
}

bool IsHelpSwitch(const std::string& argument) {
  for (const char* help : {"/?", "?", "--?", "-?", "--help", "-help"})
    if (argument == help) return true;
  return false;
}

std::string CommandLineHelpText() {
  static const char* const kLines[] = {
      "There are 8 parameters and all must be valorized",
      "First parameter is ini file where is stored audio/video/codec configuration",
      "Second parameter is file name of input file, must be enclosed by quotes \"\" if name or folder have space "
      "in name",
      "Third parameter is first audio track to process, 0 mean no audio to process, all mean All Audio Tracks to be "
      "processed",
      "Fourth parameter is second audio track",
      "Fifth parameter is first subtitle track, 0 mean no processing",
      "The Sixth parameter is the second subtitle track",
      "The Seventh parameter is start And allow Tolvana To auto start encoding",
      "The Eight parameter is kill Or wait And tell If Tolvana will kill itself Or wait For input",
      "",
      "Example: Tolvana050e.exe Tolvana.ini file.vob 1 0 0 0 start wait",
      "Example2: Tolvana050e.exe Tolvana.ini file.vob all 0 0 0 start kill",
      "",
      "For creating Tolvana.ini file, simply configure video codec, audio codec And bitrate, container And "
      "Profile... then click save Setting",
  };
  std::string text = kLines[0];
  for (std::size_t i = 1; i < std::size(kLines); ++i) text += std::string("\r\n") + kLines[i];
  return text;
}

void ShowCommandLineHelp() {
  gui::MessageBox("Tolvana Command line parameters", CommandLineHelpText(), gui::MessageOk | gui::IconInfo);
}

}  // namespace tolvana
