// Starts a program with a console window and ends at once, as the program
// does when its window is closed while a job's outside program runs:
//   console_starter PROGRAM ARGUMENTS...
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process/process.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  const int started = tolvana::StartProgramWithArguments(argv[1], arguments, "", 0);
  _exit(started == 0 ? 1 : 0);
}
