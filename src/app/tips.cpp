#include "app/tips.h"

#include <random>

#include "app/state/globals.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

void ReadTips(const std::string& path) {
  tipLines.fill("");
  tipCount = 0;
  std::FILE* file = OpenFileRead(path);
  if (!file) return;
  std::string line;
  while (tipCount < TipSlotLast && ReadTextLine(file, line)) tipLines[++tipCount] = line;
  std::fclose(file);
}

int PickTipIndex() {
  if (tipCount < 1) return 0;
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, tipCount)(generator);
}

std::string TipText(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "//") == 0) {
      text += '\n';
      ++i;
    } else {
      text += line[i];
    }
  }
  return text;
}

bool ShowRandomTip() {
  const std::string path = appDir + "tips.txt";
  if (FileSize(path) <= 10) return false;
  ReadTips(path);
  tipIndex = PickTipIndex();
  if (tipIndex == 0) return false;
  gui::MessageBox("Tips!", TipText(tipLines[tipIndex]), gui::MessageOk | gui::IconInfo);
  return true;
}

}  // namespace tolvana
