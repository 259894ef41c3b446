#pragma once
// Where the chapter file chapters.txt lies, for everyone who writes or reads
// it (the chapter editor, the DVD analysis, the muxer): in the tools folder,
// where the DVD's chapter tool leaves it, when the program may write there;
// else in the user's own folder (UserConfigFolder), as the program folder
// may be installed where its user cannot write.
#include <string>

namespace tolvana {

std::string ChapterListPath();

}  // namespace tolvana
