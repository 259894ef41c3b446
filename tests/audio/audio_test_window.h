#pragma once
// What the audio tests share: a headless window with the controls a track's
// conversion reads, a fixture with a unique program, work and output folder
// and the options at their defaults, and readers of what a track leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvana::testing {

class AudioTrackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The bytes of a file in the work folder ("" when missing).
  std::string WorkFile(const std::string& name) const;
  void MakeWorkFile(const std::string& name, std::size_t bytes) const;
  bool WorkFileExists(const std::string& name) const;
  // The job log so far.
  std::string LogText() const;
  // The lines of an audio script ("mkvmaudio.avs" by default), without their CR LF.
  std::vector<std::string> ScriptLines(const std::string& name = "mkvmaudio.avs") const;
  // The lines of the source section: after the plug-in lines, before the
  // downmix comment.
  std::vector<std::string> SourceSection(const std::string& name = "mkvmaudio.avs") const;
  // The lines from the downmix section's comment line up to the output
  // section (its Soundout line), or to the end.
  std::vector<std::string> LinesFromDownmix(const std::string& name = "mkvmaudio.avs") const;
  // Replaces {work}, {filter}, {besweet}, {src} and {fps} in a line.
  std::string Expand(const std::string& line) const;
  std::vector<std::string> Expand(const std::vector<std::string>& lines) const;

  std::string root;       // the test's own folder
  std::string sourceDir;  // where the sources of the tests lie ({src})
};

// The avsrender program of the laid-out program folder.
std::string RendererPath();
// Runs a program with arguments, waits; its exit code (-1 when it did not start).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder = "");
// Runs ffmpeg quietly with these arguments (after "-y -v error"); true on success.
bool RunFfmpeg(const std::vector<std::string>& arguments);

// What a WAV file holds.
struct WavInfo {
  bool ok = false;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  bool isFloat = false;
  std::int64_t frames = 0;     // samples per channel
  std::vector<float> samples;  // interleaved, as float
};
WavInfo ReadWav(const std::string& path);

}  // namespace tolvana::testing
