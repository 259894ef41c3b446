#pragma once
// Small text operations on the paths the window holds: folder and file parts,
// extensions, the check that keeps a path out of scripts and batch files
// when it holds a character that would change what a line does, and the
// checks of an output folder's text.
#include <cstddef>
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

// The most bytes one name of a path (a file or folder name) can have.
constexpr std::size_t MaxFileNameBytes = 255;
// True when one of the names that make up `path` is longer than MaxFileNameBytes.
bool HoldsTooLongName(const std::string& path);
// `folder` ending with "/" ("" stays "").
std::string FolderWithSeparator(const std::string& folder);
// Why the text of an output folder cannot take a job ("" when it can): it is
// empty, not a full path, holds a double quote or a control character, or
// holds a name longer than a file name can be.
std::string OutputFolderTextProblem(const std::string& folder);

}  // namespace tolvana
