#pragma once
// Small text operations on the paths the window holds: folder and file parts,
// extensions, and the check that keeps a path out of scripts and batch files
// when it holds a character that would change what a line does.
#include <string>

namespace tolvana {

// The folder part of `path` up to and including its last "/"; "" when the
// path holds none.
std::string FolderOfPath(const std::string& path);
// The part after the last "/" (the whole path when it holds none).
std::string FileOfPath(const std::string& path);
// The text after the last "." of the file part; "" when the file part has none.
std::string ExtensionOfPath(const std::string& path);
// The file part without its extension and the dot before it; a name without
// extension is taken whole.
std::string NameWithoutExtension(const std::string& path);

// True when `path` can go into a script or batch file as it is: it holds no
// double quote and no control character (line breaks, tabs, ...).
bool IsSafePathText(const std::string& path);
// Checks `path`; when it is not safe shows a message naming `what` ("source
// file", "audio file", "output folder") and returns false.
bool AcceptPathText(const std::string& path, const std::string& what);

}  // namespace tolvana
