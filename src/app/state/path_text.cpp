#include "app/state/path_text.h"

#include "platform/gui/gui.h"

namespace tolvana {

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOfPath(const std::string& path) {
  const std::string file = FileOfPath(path);
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

std::string NameWithoutExtension(const std::string& path) {
  const std::string file = FileOfPath(path);
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

bool IsSafePathText(const std::string& path) {
  for (const char ch : path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool AcceptPathText(const std::string& path, const std::string& what) {
  if (IsSafePathText(path)) return true;
  gui::MessageBox("Tolvana - Attention",
                  "The " + what + " cannot be used:\n" + path +
                      "\nIts name holds a double quote or a control character, which would break the scripts "
                      "and batch files of the job. Please rename it.",
                  gui::MessageOk | gui::IconWarning);
  return false;
}

bool HoldsTooLongName(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start > MaxFileNameBytes) return true;
    start = end + 1;
  }
  return false;
}

std::string FolderWithSeparator(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string OutputFolderTextProblem(const std::string& folder) {
  if (folder.empty()) return "no output folder is set";
  if (!IsSafePathText(folder)) return "the output folder's name holds a double quote or a control character: " + folder;
  if (folder[0] != '/') return "the output folder is not a full path: " + folder;
  if (HoldsTooLongName(folder))
    return "the output folder holds a name longer than a file name can be (" + std::to_string(MaxFileNameBytes) +
           " bytes): " + folder;
  return "";
}

}  // namespace tolvana
