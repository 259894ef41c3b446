// The samples of an MP4 audio file, which is what a movie holds of a track
// the AAC encoders wrote: files of hand-made boxes, a real AAC file made by
// ffmpeg, and the audio sizes stage counting them.
#include "job/mp4_media_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/audio_sizes.h"
#include "job/job_test_window.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

using testing::BuildJobTestWindow;
using testing::CloseJobTestWindow;
using testing::MakeTempFolder;
using testing::RemoveTempFolder;
using testing::WriteFileBytes;

// Writes the lowest `bytes` bytes of the value, most significant first, and drops higher bits:
// BigEndian(308, 4) gives 00 00 01 34.
std::string BigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xff);
  return out;
}

// A box of `payload` bytes; `sizeField` "32" writes its size in 32 bits,
// "64" in the 64-bit field after the type, "0" as running to the end.
std::string Box(const std::string& type, std::size_t payload, const std::string& sizeField = "32") {
  // The filler has no structure of its own, so the expected counts rest on box types and sizes
  // alone; even a "moov" full of x passes as the movie box.
  const std::string body(payload, 'x');
  // A 32-bit size of 1 sends the reader to the 64-bit field, which makes the header 16 bytes: a
  // payload of 400 is written as 416.
  if (sizeField == "64") return BigEndian(1, 4) + type + BigEndian(16 + payload, 8) + body;
  // Size 0 stands for "up to the end of the file", so such a box can only come last.
  if (sizeField == "0") return BigEndian(0, 4) + type + body;
  // The size counts its own 8-byte header: a payload of 1000 is written as 1008.
  return BigEndian(8 + payload, 4) + type + body;
}

struct Mp4Case {
  const char* what;
  std::string bytes;
  // The expected count: 0 for a well-formed file without samples, -1 for one that is refused.
  std::int64_t media;
};

// gtest prints a failing parameter through this operator; without it the message would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Mp4Case& c) { return out << c.what; }

class Mp4MediaDataTest : public ::testing::TestWithParam<Mp4Case> {};

// EXPECT, not ASSERT, lets a failed case still reach the removal of its folder.
TEST_P(Mp4MediaDataTest, CountsTheMediaDataOfWellFormedFilesOnly) {
  const Mp4Case& c = GetParam();
  const std::string folder = MakeTempFolder("mp4-media");
  WriteFileBytes(folder + "track.mp4", c.bytes);
  EXPECT_EQ(Mp4MediaDataBytes(folder + "track.mp4"), c.media);
  RemoveTempFolder(folder);
}

// Headers never count: the two sample boxes give 500 + 70 = 570. The refused files each break one
// rule: the cut box claims 108 bytes where 60 are left, a size of 4 is below the 8-byte header,
// "abc" is too short for another header or for a 64-bit size, and the text file's first type reads
// "aaaa".
INSTANTIATE_TEST_SUITE_P(
    Boxes, Mp4MediaDataTest,
    ::testing::Values(
        Mp4Case{"index before the samples", Box("ftyp", 16) + Box("moov", 300) + Box("mdat", 1000), 1000},
        Mp4Case{"samples in two boxes, a free box between", Box("ftyp", 16) + Box("mdat", 500) + Box("free", 40) +
                                                                Box("moov", 300) + Box("mdat", 70),
                570},
        Mp4Case{"a 64-bit box size", Box("ftyp", 16) + Box("moov", 30) + Box("mdat", 400, "64"), 400},
        Mp4Case{"a last box that runs to the end", Box("ftyp", 16) + Box("moov", 30) + Box("mdat", 250, "0"), 250},
        Mp4Case{"no samples", Box("ftyp", 16) + Box("moov", 30), 0},
        Mp4Case{"no file type box first", Box("moov", 30) + Box("ftyp", 16) + Box("mdat", 100), -1},
        Mp4Case{"no movie box", Box("ftyp", 16) + Box("mdat", 100), -1},
        Mp4Case{"a box longer than the file", Box("ftyp", 16) + Box("moov", 30) + Box("mdat", 100).substr(0, 60), -1},
        Mp4Case{"a box shorter than its header", Box("ftyp", 16) + Box("moov", 30) + BigEndian(4, 4) + "mdat", -1},
        Mp4Case{"bytes after the last box", Box("ftyp", 16) + Box("moov", 30) + Box("mdat", 100) + "abc", -1},
        Mp4Case{"a 64-bit size cut short", Box("ftyp", 16) + Box("moov", 30) + BigEndian(1, 4) + "mdat" + "abc", -1},
        Mp4Case{"a text file", std::string(5000, 'a'), -1}, Mp4Case{"an empty file", "", -1}));

// Both must give -1, not 0, which would mean an MP4 without samples.
TEST(Mp4MediaData, MissingFileOrFolderIsNoMp4) {
  const std::string folder = MakeTempFolder("mp4-media");
  EXPECT_EQ(Mp4MediaDataBytes(folder + "missing.mp4"), -1);
  EXPECT_EQ(Mp4MediaDataBytes(folder), -1);
  RemoveTempFolder(folder);
}

// The bytes of every packet of a file's audio stream, as ffprobe reads them.
std::int64_t AudioPacketBytes(const std::string& path) {
  const testing::RunOutput probe = testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a",
                                                        "-show_entries", "packet=size", "-of", "csv=p=0", path});
  // One size a line; a packet with side data has a comma after it.
  std::string text = probe.out;
  // Extraction of a number fails at a comma, which would end the loop below early and leave the
  // sum short.
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream lines(text);
  std::int64_t sum = 0;
  // Stops at the first failed read, so empty output from ffprobe gives 0.
  for (std::int64_t size; lines >> size;) sum += size;
  return sum;
}

TEST(Mp4MediaData, AnAacFileHoldsItsPacketsAndAnIndexBeside) {
  const testing::TempFolder folder;
  const std::string track = folder / "audio1.mp4";
  testing::Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2", "-c:a", "aac",
                   "-b:a", "96k", "-f", "mp4", track});
  const std::int64_t packets = AudioPacketBytes(track);
  // Three seconds at 96 kbit/s are about 36000 bytes; the floor keeps a failed probe's 0 from
  // being compared as if it were a result.
  ASSERT_GT(packets, 10000);
  EXPECT_EQ(Mp4MediaDataBytes(track), packets);
  // 3 s * 48000 / 1024 is about 140 frames, and a 4-byte size entry for each already takes some
  // 560 bytes.
  EXPECT_GT(FileSize(track), packets + 500) << "the index of about 140 frames lies beside the samples";
}

class Mp4AudioSizesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildJobTestWindow();
    // File names are appended directly to workDir, so it has to end in a separator.
    ThisJob().workDir = MakeTempFolder("mp4-audio-sizes");
    ThisJob().source.sourceType = 4;
    // These names must match the files the test writes into the work folder.
    ThisJob().audioOutput1 = "audio1.mp4";
    ThisJob().audioOutput2 = "audio2.mp4";
  }
  void TearDown() override {
    // The path is read from the job record, so the folder goes before the window is closed.
    RemoveTempFolder(ThisJob().workDir);
    CloseJobTestWindow();
  }
};

// Both cases run on one fixture, so the second starts with the sizes the first one measured: its
// expected 0 for audio2 shows that an old value does not survive. Its sum is 30000 + 12000 from
// the MP4 samples plus 7000 for the AC3 file.
TEST_F(Mp4AudioSizesTest, ConvertedMp4TracksCountTheirSamples) {
  const struct {
    const char* what;
    const char* track1;  // GadgetAudioTrack1
    float audio1;
    float audio2;
  } cases[] = {
      {"two tracks", "1", 30000, 12002},
      {"all audio tracks: every audio*.* file", "All Audio Tracks", 42000 + 7000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole file is 24 + 2008 + 30008 = 32040 bytes, so counting the file instead of its
    // samples would miss the expected 30000.
    WriteFileBytes(ThisJob().workDir + "audio1.mp4", Box("ftyp", 16) + Box("moov", 2000) + Box("mdat", 30000));
    WriteFileBytes(ThisJob().workDir + "audio2.mp4", Box("ftyp", 16) + Box("moov", 900) + Box("mdat", 12000));
    // This file has no boxes, so all of its 7000 bytes count; only the "All Audio Tracks" case
    // includes it.
    WriteFileBytes(ThisJob().workDir + "audio3.ac3", std::string(7000, 'a'));
    gui::SetText(GadgetAudioTrack1, c.track1);
    MeasureAudioSizes();
    EXPECT_FLOAT_EQ(ThisJob().audio1SizeBytes, c.audio1);
    EXPECT_FLOAT_EQ(ThisJob().audio2SizeBytes, c.audio2);
  }
}

}  // namespace
}  // namespace tolvana
