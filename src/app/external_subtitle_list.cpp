#include "app/external_subtitle_list.h"

namespace tolvana {

std::string LastFileOfSubtitleList(const std::string& list) {
  const std::size_t close = list.rfind('"');
  if (close == std::string::npos || close == 0) return "";
  const std::size_t open = list.rfind('"', close - 1);
  if (open == std::string::npos) return "";
  return list.substr(open + 1, close - open - 1);
}

}  // namespace tolvana
