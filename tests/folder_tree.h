#pragma once
// What a folder holds, for the tests that must find it unchanged after a run:
// every entry below it, links not followed, with its kind and, for a file,
// a fingerprint of its bytes, for a link its target. And a folder laid out
// by links to another one, but for one path left out.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace tolvana::testing {

using FolderTree = std::map<std::string, std::string>;

inline FolderTree FolderTreeOf(const std::string& folder) {
  FolderTree tree;
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      tree[path] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[path] = "folder";
    } else {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      tree[path] =
          "file of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return tree;
}

// `from` laid out in `to` by links, but for `left` (a path under `from`):
// the folders on the way to it are made anew, and it is left out.
inline void LinkTreeWithout(const std::filesystem::path& from, const std::filesystem::path& to,
                            const std::filesystem::path& left) {
  std::filesystem::create_directory(to);
  const std::filesystem::path first = *left.begin();
  const std::filesystem::path rest = left.lexically_relative(first);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
    const std::filesystem::path name = entry.path().filename();
    if (name != first)
      std::filesystem::create_symlink(entry.path(), to / name);
    else if (rest != ".")
      LinkTreeWithout(entry.path(), to / name, rest);
  }
}

}  // namespace tolvana::testing
