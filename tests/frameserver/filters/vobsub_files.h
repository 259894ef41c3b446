#pragma once
// A VobSub pair as a DVD rip holds it, for the tests: name.idx (160x120,
// palette colour 1 white) and name.sub with one subpicture, a white opaque
// bar shown from 1 s for about 1 s.
#include <filesystem>
#include <string>

namespace tolvana::fs::test {

struct VobSubBar {
  int x1, x2, y1, y2;  // inclusive, in the 160x120 picture
};
constexpr VobSubBar kVobSubBar = {16, 79, 80, 95};

// Writes the pair into `folder`; returns the path of the .idx.
std::string WriteVobSubPair(const std::filesystem::path& folder, const std::string& name);

}  // namespace tolvana::fs::test
