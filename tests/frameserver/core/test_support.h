#pragma once
// Helpers of the frameserver core tests: a generated pattern clip, frame
// checksums, temporary folders and running script text.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "frameserver/core/clip.h"
#include "frameserver/core/environment.h"

namespace tolvana::fs::test {

// The value the pattern clip has at (x, y) of plane p in frame n; RGB
// channels count as planes 0 (B), 1 (G), 2 (R), 3 (A).
int PatternValue(int x, int y, int plane, int n);

// A clip of the pattern: TestPattern(width, height, pixel_type, length, fps)
// in scripts (registered as a module), or made directly here.
ClipPtr MakePattern(int width, int height, PixelType type, int length = 30, unsigned fps = 25);

// The environment with the test module registered.
std::unique_ptr<Environment> NewEnvironment();

// FNV-1a over the visible bytes of every plane, rows from the top of the picture.
std::uint64_t Checksum(const Frame& frame);
std::string Hex(std::uint64_t v);

// The byte at picture position (x, y) of a plane (for RGB: channel c of pixel x).
int PixelAt(const Frame& frame, int plane, int x, int y, int channel = 0);

// A test name for row `index` of a table: "r<index>_" and the text's
// letters and digits (others as "_"), at most 40 characters of them.
std::string RowName(std::size_t index, const std::string& text);

// A fresh, empty folder for one test, removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const;  // full path of the file
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs `fn` with the working folder set to `folder`.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();

 private:
  std::filesystem::path old_;
};

}  // namespace tolvana::fs::test
