// The video script being written and the blocks it copies from base.avs.
#include "avisynth/video_script_file.h"

#include <cstdio>

#include "app/state/globals.h"
#include "platform/files/files.h"

namespace tolvana {

namespace {

std::FILE* videoScript = nullptr;

}  // namespace

bool CreateVideoScript(const std::string& path) {
  CloseVideoScript();
  videoScript = CreateFileAnew(path);
  return videoScript != nullptr;
}

void WriteVideoScriptLine(const std::string& text) {
  if (videoScript) WriteTextLine(videoScript, text);
}

void WriteVideoScriptLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) WriteVideoScriptLine(line);
}

void CloseVideoScript() {
  if (videoScript) std::fclose(videoScript);
  videoScript = nullptr;
}

std::vector<std::string> BaseAvsBlockLines(const std::vector<std::string>& baseLines, const std::string& startTag,
                                           const std::string& endTag) {
  std::vector<std::string> block;
  bool inside = false;
  for (const std::string& line : baseLines) {
    if (inside) {
      if (line == endTag) {
        inside = false;
        continue;
      }
      block.push_back(line);
    } else if (line.find(startTag) != std::string::npos) {
      inside = true;
      block.push_back(line);
    }
  }
  return block;
}

std::string BaseAvsPath() { return filterDir + "base.avs"; }

void EnsureBaseAvs() {
  if (std::FILE* base = OpenFileReadWrite(BaseAvsPath())) std::fclose(base);
}

void CopyBaseAvsBlock(const std::string& startTag, const std::string& endTag) {
  WriteVideoScriptLines(BaseAvsBlockLines(ReadTextLines(BaseAvsPath()), startTag, endTag));
}

}  // namespace tolvana
