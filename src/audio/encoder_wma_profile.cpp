// The WMA audio profile audio.prx: the template copied line by line as
// UTF-16LE text, lines ended by CR LF, with the replacements of
// PatchWmaProfileLine.
#include <cstdio>
#include <string>
#include <vector>

#include "app/state/globals.h"
#include "audio/encoder_section.h"
#include "audio/track_encoders.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"

namespace tolvana {

namespace {

// The template's UTF-16LE code units ("" when it cannot be read).
std::u16string ReadUtf16File(const std::string& path) {
  std::u16string text;
  std::FILE* file = OpenFileRead(path);
  if (!file) return text;
  int low = 0;
  while ((low = std::fgetc(file)) != EOF) {
    const int high = std::fgetc(file);
    if (high == EOF) break;
    text.push_back(char16_t(low | (high << 8)));
  }
  std::fclose(file);
  return text;
}

void PutUtf16(std::string& bytes, const std::u16string& text) {
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xff));
    bytes.push_back(char(c >> 8));
  }
}

}  // namespace

void WriteWmaAudioProfile(const std::string& channelMode, const std::string& quality) {
  const bool original = channelMode == "Original";
  const std::u16string text =
      ReadUtf16File(appDir + "profiles/WMV-profiles/" + (original ? "Audio_Q_6ch.xml" : "Audio_Q_2ch.xml"));
  std::string bytes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    const bool last = end == std::u16string::npos;
    if (last) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    PutUtf16(bytes, PatchWmaProfileLine(line, quality, original) + u"\r\n");
    start = end + 1;
  }
  std::FILE* out = CreateFileAnew(ThisJob().workDir + "audio.prx");
  if (!out) return;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

}  // namespace tolvana
