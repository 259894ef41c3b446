// bbSummary stand-in: bbSummary <stream> [<packets>]
// Surveys an MPEG stream and prints one line per stream (survey_lines.h):
// its PID, its kind and what is known of it. At most <packets> transport
// packets (188 bytes) are read for the survey, 10000 when not given.
// Errors go to standard error with a non-zero exit and nothing printed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mpeg_input.h"
#include "survey_lines.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "bbSummary: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana;
  if (argc < 2 || argc > 3) return Fail("usage: bbSummary <stream> [<packets>]");
  long packets = 10000;
  if (argc == 3) {
    char* end = nullptr;
    packets = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || packets <= 0 || packets > 100000000)
      return Fail(std::string("the packets to read are a whole number above 0, not \"") + argv[2] + "\"");
  }
  mpeg::MpegInput input;
  std::string error;
  if (!input.Open(argv[1], static_cast<std::int64_t>(packets) * 188, error)) return Fail(error);
  if (input.Streams().empty()) return Fail(std::string("no stream found in ") + argv[1]);
  for (const std::string& line : bbsummary::SurveyLines(input.Streams())) std::printf("%s\n", line.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
