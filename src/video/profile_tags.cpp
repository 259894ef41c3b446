#include "video/profile_tags.h"

#include <cstdio>

#include "app/state/globals.h"
#include "job/services/profile_working_copy.h"
#include "platform/files/files.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

enum class MatchKept { First, Last };

// The working copies and library folders are those the job start writes
// (ProfileWorkingCopies); here is what only the readers add.
struct ProfileReader {
  const char* codec;        // GadgetEncoder text
  const char* defaultTest;  // the library's default profile, whose presence enables the reader
  MatchKept match;
};

// The readers test default.xml under the spellings they always used; the
// file system finds the folder whatever its case.
constexpr ProfileReader profileReaders[] = {
    {"X264", "profiles/X264-profiles/default.xml", MatchKept::First},
    {"XviD", "profiles/xvid-profiles/default.xml", MatchKept::Last},
    {"DivX", "profiles/DivX-profiles/default.xml", MatchKept::Last},
    {"DivXH264", "profiles/DivXH264-profiles/default.xml", MatchKept::First},
    {"WMV", "profiles/WMV-profiles/default.xml", MatchKept::First},
};

std::string WorkingCopyOf(const std::string& codec) {
  for (const ProfileWorkingCopy& row : ProfileWorkingCopies())
    if (codec == row.encoder) return row.workingCopy;
  return "";
}

void ReadProfileTag(const ProfileReader& reader, const std::string& tag) {
  if (!FileExists(appDir + reader.defaultTest)) return;
  const std::string workingCopy = WorkingCopyOf(reader.codec);
  if (workingCopy.empty()) return;
  // A missing working copy is created empty and holds no tag.
  std::FILE* file = OpenFileReadWrite(appDir + workingCopy);
  if (!file) return;
  std::string line;
  std::string value;
  while (ReadTextLine(file, line)) {
    if (!ProfileLineValue(line, tag, value)) continue;
    ThisJob().profileTagValue = value;
    if (reader.match == MatchKept::First) break;
  }
  std::fclose(file);
}

}  // namespace

bool ProfileLineValue(const std::string& line, const std::string& tag, std::string& value) {
  if (line.find("<" + tag + ">") == std::string::npos) return false;
  const std::size_t start = line.find('>') + 1;
  const std::size_t end = line.find_first_of("<>", start);
  value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

void ReadX264ProfileTag(const std::string& tag) { ReadProfileTag(profileReaders[0], tag); }
void ReadXvidProfileTag(const std::string& tag) { ReadProfileTag(profileReaders[1], tag); }
void ReadDivxProfileTag(const std::string& tag) { ReadProfileTag(profileReaders[2], tag); }
void ReadDivx264ProfileTag(const std::string& tag) { ReadProfileTag(profileReaders[3], tag); }
void ReadWmvProfileTag(const std::string& tag) { ReadProfileTag(profileReaders[4], tag); }

}  // namespace tolvana
