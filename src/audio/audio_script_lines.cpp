#include "audio/audio_script_lines.h"

#include <cstdio>

#include "job/services/job_record.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"

namespace tolvana {

void WriteScriptLine(const std::string& text) {
  if (ThisJob().audioScriptFile) WriteTextLine(ThisJob().audioScriptFile, text);
}

void CloseAudioScript() {
  if (ThisJob().audioScriptFile) std::fclose(ThisJob().audioScriptFile);
  ThisJob().audioScriptFile = nullptr;
}

std::string LowerCaseText(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

std::string UpperCaseText(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsOneScriptLine(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace tolvana
