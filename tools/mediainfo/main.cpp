// exe/encoder/MediaInfo.exe: the MediaInfo report the program reads, made
// from Debian's mediainfo. Takes the command lines the program writes: one or
// more file paths, with -f, -full or --full (any letter case) for the full
// report. The report goes to standard output; errors go to standard error and
// give a non-zero exit code.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_output.h"
#include "report_layout.h"

namespace {

constexpr const char* kMediainfo = "/usr/bin/mediainfo";

int Fail(const std::string& message) {
  std::fprintf(stderr, "MediaInfo.exe: %s\n", message.c_str());
  return 1;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

bool IsFullOption(const std::string& arg) {
  std::string lower = Lower(arg);
  return lower == "-f" || lower == "-full" || lower == "--full";
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana;
  mediainfo::ReportKind kind = mediainfo::ReportKind::Plain;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (IsFullOption(arg))
      kind = mediainfo::ReportKind::Full;
    else if (arg.size() > 1 && arg[0] == '-')
      return Fail("unknown option " + arg);
    else
      files.push_back(arg);
  }
  if (files.empty()) return Fail("no file given");

  for (size_t n = 0; n < files.size(); ++n) {
    const std::string& file = files[n];
    if (!IsRegularFile(file)) return Fail("cannot open " + file);
    // A path that mediainfo could take for an option is passed as ./path.
    std::string operand = file[0] == '-' ? "./" + file : file;
    std::string json_text;
    std::string error;
    int code = shim::RunReadingOutput(
        {kMediainfo, "--Full", "--Output=JSON", operand}, 1, [&](std::string_view line) { json_text += line; }, error);
    if (code < 0) return Fail(error);
    if (code != 0) return Fail("mediainfo failed on " + file + " (exit code " + std::to_string(code) + ")");
    std::string report;
    if (!mediainfo::FormatReport(json_text, kind, report, error)) return Fail(error + ": " + file);
    if (n > 0) std::fputs("\n", stdout);
    std::fputs(report.c_str(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the report");
}
