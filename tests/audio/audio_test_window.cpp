/*
 * Builds the surroundings that each audio track test runs in and reads back what a conversion
 * leaves there. SetUp makes a temporary folder tree, opens a headless window with the controls,
 * and resets the job record and the global settings; TearDown closes the window and deletes the
 * tree. The script helpers read a written script from the work folder, split it into lines and cut
 * out the part a test compares. For playback, ffmpeg and the renderer run as child processes, and
 * ReadWav turns the result into float samples. The settings outlive a single test, so a setting
 * that a test changes has to be reset in SetUp.
 */
#include "audio/audio_test_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/job_stages.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {

namespace {

// SetUp creates these with empty text and fills some of them afterwards. A control has to be
// listed here before a test can rely on its text.
constexpr int textControls[] = {
    GadgetSourceFile,   GadgetOutputName,         GadgetFfmpegEncoding,     GadgetAudioTrack1,
    GadgetAudioTrack2,  GadgetAudioCodec1,        GadgetAudioCodec2,        GadgetChannelMode1,
    GadgetChannelMode2, GadgetAudioBitrateValue1, GadgetAudioBitrateValue2,
};
constexpr int checkBoxes[] = {GadgetUseFfmpegSource, GadgetPreProcessLossless, GadgetDirectShowAudioOnly};

// A missing file gives an empty string and no error, so WorkFile, LogText and ReadWav all treat a
// missing file like an empty one.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only CR LF ends a line, and a break at the very end adds no empty line: "a\r\n\r\nb\r\n" gives
// "a", "" and "b". A lone line feed stays inside its line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The search goes on after the inserted text, so a replacement that contains the marker is not
// expanded again. The marker must not be empty, since an empty one is found at every position and
// the loop would not end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

void AudioTrackTest::SetUp() {
  // mkdtemp writes the unique name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/tolvana-audio-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // Each folder name ends with a slash, because the tests and helpers append file names directly.
  root = std::string(pattern) + "/";
  appDir = root + "app/";
  toolsDir = appDir + "exe/";
  filterDir = toolsDir + "filter/";
  beSweetDir = toolsDir + "BeSweet/";
  matroskaDir = toolsDir + "matroska/";
  ThisJob().workDir = root + "work/";
  outputDir = root + "out/";
  sourceDir = root + "src/";
  // create_directories also makes the parents, so app/ and app/exe/ need no entry of their own.
  for (const std::string& dir : {filterDir, beSweetDir, ThisJob().workDir, outputDir, sourceDir})
    std::filesystem::create_directories(dir);
  // The frameserver's source indexes stay in this test's folder.
  setenv("XDG_CACHE_HOME", (root + "cache").c_str(), 1);
  // Nero's encoder and FFMS2 are installed unless a test removes them.
  std::ofstream(beSweetDir + "neroAacEnc.exe") << "x";
  std::ofstream(filterDir + "FFMS2.dll") << "x";

  // The GUI has to be started and the window opened before the controls are created in it.
  gui::InitGui(gui::BackendChoice::Headless);
  gui::OpenWindow(WindowMain, 0, 0, 800, 600, "Tolvana", gui::WindowCloseBox);
  int y = 0;
  for (const int control : textControls) gui::CreateString(control, WindowMain, 0, y++, 100, 20, "");
  for (const int control : checkBoxes) gui::CreateCheckBox(control, WindowMain, 200, y++, 100, 20, "");
  gui::CreateTrackBar(GadgetAudioBitrateSlider1, WindowMain, 300, 0, 100, 20, 0, 40);
  gui::CreateTrackBar(GadgetAudioBitrateSlider2, WindowMain, 300, 30, 100, 20, 0, 40);
  gui::CreateCombo(GadgetDelayHandling, WindowMain, 300, 60, 100, 20);
  // The order fixes the numbers that SetState takes: 0 is DelayCut, 1 DelayAudio, the default
  // chosen below, and 3 Ignore Delay.
  for (const char* item : {"Use DelayCut", "DelayAudio in SoundOut", "Fix in Mux", "Ignore Delay"})
    gui::AddItem(GadgetDelayHandling, -1, item);
  gui::SetState(GadgetDelayHandling, 1);
  gui::CreateEditor(GadgetLog, WindowMain, 400, 40, 300, 200);
  gui::CreateStatusBar(StatusBarMain, WindowMain);
  gui::SetText(GadgetOutputName, "movie");
  gui::SetText(GadgetFfmpegEncoding, "NONE");
  gui::SetText(GadgetAudioTrack1, "1 ac3 liba52 48000Hz 6ch");
  gui::SetText(GadgetAudioTrack2, "NONE");
  gui::SetText(GadgetAudioCodec1, "Nero AAC");
  gui::SetText(GadgetAudioCodec2, "Nero AAC");
  gui::SetText(GadgetChannelMode1, "Stereo");
  gui::SetText(GadgetChannelMode2, "Stereo");
  gui::SetText(GadgetAudioBitrateValue1, "0.35");
  gui::SetText(GadgetAudioBitrateValue2, "0.35");

  ThisJob().source.sourceType = 0;
  ThisJob().source.sourcePath = sourceDir + "movie.mpg";
  ThisJob().source.sourceExtension = "mpg";
  ThisJob().source.fpsText = "25";
  trimEndFrame = "";
  previewFps = 25.0f;
  // Only the name is set. A test that plays the track has to create this file in the work folder
  // first.
  ThisJob().audioInput1 = "movie delay -80ms.ac3";
  ThisJob().audioInput2 = "";
  ThisJob().audioOutput1 = ThisJob().audioOutput2 = "";
  ThisJob().audioDelayMs1 = ThisJob().audioDelayMs2 = 0;
  // These defaults leave a chain of just Normalize: "AUTO" adds no resampling and "NONE" no
  // TimeStretch command.
  for (std::string* s : {&normalizeAudio1, &normalizeAudio2}) *s = "1";
  for (std::string* s : {&audioFrequency1, &audioFrequency2}) *s = "AUTO";
  for (std::string* s : {&audioTempo1, &audioTempo2, &audioPitch1, &audioPitch2}) *s = "NONE";
  for (std::string* s : {&extraAudioLine1, &extraAudioLine2, &neroTwoPass1, &neroTwoPass2, &soundOutOgg, &soundOutFlac,
                         &soundOutWavExt, &soundOutMp2, &soundOutWave64})
    *s = "";
  ThisJob().unavailableStage = "";
}

void AudioTrackTest::TearDown() {
  gui::ShutdownGui();
  // With an error code remove_all does not throw, so a file that cannot be deleted does not fail
  // the test.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::string AudioTrackTest::WorkFile(const std::string& name) const { return ReadBytes(ThisJob().workDir + name); }

void AudioTrackTest::MakeWorkFile(const std::string& name, std::size_t bytes) const {
  std::ofstream(ThisJob().workDir + name, std::ios::binary) << std::string(bytes, 'a');
}

bool AudioTrackTest::WorkFileExists(const std::string& name) const {
  return std::filesystem::exists(ThisJob().workDir + name);
}

// The file name follows the output name "movie" that SetUp puts into GadgetOutputName.
std::string AudioTrackTest::LogText() const { return ReadBytes(outputDir + "movie.log"); }

std::vector<std::string> AudioTrackTest::ScriptLines(const std::string& name) const {
  return SplitLines(WorkFile(name));
}

// Returns what stands before the downmix comment, without the plugin lines. For the default track
// that is the NicAC3Source line and the DelayAudio line. Here rfind(text, 0) == 0 means that the
// line starts with the text.
std::vector<std::string> AudioTrackTest::SourceSection(const std::string& name) const {
  std::vector<std::string> section;
  for (const std::string& line : ScriptLines(name)) {
    if (line.rfind("#Applying ", 0) == 0) break;
    if (line.rfind("LoadPlugin(", 0) != 0) section.push_back(line);
  }
  return section;
}

// The result begins with the "#Applying" line itself and keeps empty lines, which the chain tests
// count on. A script without that line gives an empty list.
std::vector<std::string> AudioTrackTest::LinesFromDownmix(const std::string& name) const {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : ScriptLines(name)) {
    if (line.rfind("#Applying ", 0) == 0) in = true;
    // The encoder's output line is the output section's, not the chain's.
    if (line.rfind("Soundout(", 0) == 0) break;
    if (in) lines.push_back(line);
  }
  return lines;
}

std::string AudioTrackTest::Expand(const std::string& line) const {
  std::string out = line;
  ReplaceAll(out, "{work}", ThisJob().workDir);
  ReplaceAll(out, "{filter}", filterDir);
  ReplaceAll(out, "{besweet}", beSweetDir);
  ReplaceAll(out, "{src}", sourceDir);
  ReplaceAll(out, "{fps}", ThisJob().source.fpsText);
  return out;
}

std::vector<std::string> AudioTrackTest::Expand(const std::vector<std::string>& lines) const {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(Expand(line));
  return out;
}

std::string RendererPath() {
  const char* dist = std::getenv("TOLVANA_DIST");
  return std::string(dist ? dist : ".") + "/bin/avsrender";
}

// Returns the exit code of the program, 127 if the folder or the program could not be opened, and
// -1 if no process was started or a signal ended it. No shell is involved, so names with spaces
// such as "movie delay -80ms.ac3" need no quotes.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child leaves with _exit so that it does not run the test program's exit handlers or
    // write its buffered output a second time.
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunFfmpeg(const std::vector<std::string>& arguments) {
  // -nostdin stops ffmpeg from reading the terminal, and -y lets it overwrite a file without
  // asking.
  std::vector<std::string> all = {"-y", "-v", "error", "-nostdin"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram("ffmpeg", all) == 0;
}

// Walks the RIFF chunks until it finds the sound. ok is set only after a data chunk has been read,
// so a missing, short or foreign file returns without it.
WavInfo ReadWav(const std::string& path) {
  WavInfo info;
  const std::string bytes = ReadBytes(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return info;
  // The bytes are made unsigned first, or values from 0x80 up would spread their sign. The low
  // byte comes first: 0x80 0xBB gives 0xBB80 = 48000.
  auto u16 = [&](std::size_t at) {
    return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::size_t at = 12;
  int format = 0, blockAlign = 0;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      format = int(u16(body));
      info.channels = int(u16(body + 2));
      info.rate = int(u32(body + 4));
      blockAlign = int(u16(body + 12));
      info.bits = int(u16(body + 14));
      // In the extensible format the real code is the start of the GUID at offset 24; code 3 is
      // floating point.
      if (format == 0xfffe) format = int(u16(body + 24));
      info.isFloat = format == 3;
    } else if (id == "data") {
      // The frame size comes from the fmt chunk, so sound that stands before it cannot be divided
      // into frames.
      if (blockAlign == 0) return info;
      // The size in the header may exceed what the file holds, so it is cut to the bytes present.
      // The division below then drops an incomplete last frame.
      size = std::min(size, bytes.size() - body);
      info.frames = std::int64_t(size / std::size_t(blockAlign));
      const std::size_t values = std::size_t(info.frames) * std::size_t(info.channels);
      info.samples.resize(values);
      for (std::size_t i = 0; i < values; ++i) {
        const char* p = bytes.data() + body + i * std::size_t(info.bits / 8);
        if (info.isFloat) {
          std::memcpy(&info.samples[i], p, 4);
        } else if (info.bits == 16) {
          std::int16_t v;
          std::memcpy(&v, p, 2);
          // Dividing by 32768 maps the lowest value to exactly -1.0 and the highest, 32767, to
          // just under 1.0.
          info.samples[i] = float(v) / 32768.0f;
        } else if (info.bits == 32) {
          std::int32_t v;
          std::memcpy(&v, p, 4);
          info.samples[i] = float(double(v) / 2147483648.0);
        }
      }
      info.ok = true;
      return info;
    }
    // RIFF pads chunks to an even length, so a chunk of 17 bytes takes up 18.
    at = body + size + (size & 1);
  }
  return info;
}

}  // namespace tolvana::testing
