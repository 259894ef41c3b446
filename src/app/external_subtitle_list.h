#pragma once
// The external subtitle files chosen for a job, as externalSubtitleList holds
// them: each file in double quotes, one blank between them, in the order they
// were picked.
#include <string>

namespace tolvana {

// The file picked last: the text between the list's last two double quotes;
// "" for a list without a quoted file.
std::string LastFileOfSubtitleList(const std::string& list);

}  // namespace tolvana
