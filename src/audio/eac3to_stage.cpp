#include "audio/eac3to_stage.h"

#include <cstdio>

#include "app/state/globals.h"
#include "audio/tool_run.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

struct Trigger {
  const char* text;
  const char* word;
};

const Trigger track1Triggers[] = {
    {"DTS Hi-Res", "DTS"},
    {"DTS-ES", "DTS"},
    {"DTS-96/24", "DTS"},
    {"DTS-HD Master Audio", "DTS"},
    {"The RAW/PCM file seems to have a bitdepth of", "RAW/PCM"},
    {"E-AC3", "E-AC3"},
};
const Trigger track2Triggers[] = {
    {"DTS Hi-Res", "DTS"},          {"DTS-ES", "DTS"},  {"DTS-96/24", "DTS"},
    {"DTS-HD Master Audio", "DTS"}, {"E-AC3", "E-AC3"}, {"RAW/PCM", "RAW/PCM"},
};

constexpr const char* kUnknownParameters = "Please specify channel, bitdepth and endian parameters via command line";

}  // namespace

std::string Eac3toDecodeWord(int track, const std::string& line) {
  for (const Trigger& trigger : track == 1 ? track1Triggers : track2Triggers)
    if (line.find(trigger.text) != std::string::npos) return trigger.word;
  return "";
}

bool ProbeAndDecodeWithEac3to(const AudioTrackNames& names) {
  const std::string eac3to = toolsDir + "eac3/eac3to.exe";
  std::string& input = ThisJob().*names.input;
  const int probe =
      StartProgram(eac3to, QuotedText(ThisJob().workDir + input), ThisJob().workDir, programHide | programReadOutput);
  if (probe == 0) return false;
  // The first line that decides is taken; the decode waits for the survey's end.
  std::string word;
  bool unknownParameters = false;
  for (std::string line; ReadProgramLine(probe, line);) {
    if (!word.empty() || unknownParameters) continue;
    word = Eac3toDecodeWord(names.track, line);
    unknownParameters = word.empty() && line.find(kUnknownParameters) != std::string::npos;
  }
  WaitProgram(probe);
  CloseProgram(probe);
  if (unknownParameters) {
    LogLine("Unable to determine audio (" + ThisJob().workDir + input +
            ") properties. Audio tracks will be directly muxed");
    ThisJob().*names.output = input;
    return true;
  }
  if (word.empty()) return false;

  const std::string decode = QuotedText(ThisJob().workDir + input) + " " + names.decodedFlac + " -down6";
  LogLine("First decoding " + word + " track to flac using " + eac3to + " " + decode);
  // A record of the command; it is never run.
  if (std::FILE* record = CreateFileAnew(ThisJob().workDir + names.eac3toBatch)) {
    const std::string text = QuotedText(eac3to) + " " + decode;
    std::fwrite(text.data(), 1, text.size(), record);
    std::fclose(record);
  }
  DeleteFile(ThisJob().workDir + names.decodedFlac);
  const int code = RunAndWait(eac3to, decode, ThisJob().workDir, programWait);
  if (code < 0) return false;
  if (code != 0 || FileSize(ThisJob().workDir + names.decodedFlac) <= 0) {
    LogAndFailRunningJob("Audio track " + std::to_string(names.track) + " failed: eac3to left no " + names.decodedFlac +
                         " of " + input);
    return false;
  }
  ThisJob().*names.decodedFrom = input;
  input = names.decodedFlac;
  return false;
}

}  // namespace tolvana
