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

}  // namespace tolvana
