#include "app/state/chapter_list_path.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/state/globals.h"
#include "platform/system/user_config.h"

namespace tolvana {

std::string ChapterListPath() {
  if (!toolsDir.empty() && ::faccessat(AT_FDCWD, toolsDir.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
    return toolsDir + "chapters.txt";
  return UserConfigFolder() + "/chapters.txt";
}

}  // namespace tolvana
