// The plain parts of the MPEG-2 index: the project file written and read
// back, the film share, the orders of the coded frames and the frames shown
// with the pulldown flags, the start-code scanner fed in pieces of any
// size, and the numbered file sequences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "frameserver/mpeg/frame_order.h"
#include "frameserver/mpeg/index_project.h"
#include "frameserver/mpeg/numbered_files.h"
#include "frameserver/mpeg/picture_scanner.h"
#include "tools/dgindex/mpeg_media.h"

namespace tolvana::mpeg {
namespace {

constexpr std::uint8_t I = kFlagDecodable | kFlagTypeI;
constexpr std::uint8_t P = kFlagDecodable | kFlagTypeP;
constexpr std::uint8_t B = kFlagDecodable | kFlagTypeB;
constexpr std::uint8_t kProg = kFlagProgressive;
constexpr std::uint8_t kTff = kFlagTopFieldFirst;
constexpr std::uint8_t kRff = kFlagRepeatFirstField;

// Builds a group from one flag byte per frame, in display order. The fields not set here keep the
// defaults of GroupLine, and tests change them afterwards where they matter.
GroupLine Group(std::vector<std::uint8_t> flags, unsigned info = kInfoGroup) {
  GroupLine g;
  g.info = info;
  g.flags = std::move(flags);
  return g;
}

// Checks the exact text first and the values read back second, so that a mistake made alike in
// writer and reader still shows. The two groups differ in info, matrix, file, position and skip,
// which gives each of those columns a value of its own to be found by.
TEST(IndexProjectFile, IsWrittenAndReadBack) {
  IndexProject p;
  p.files = {"/media/VTS_01_1.VOB", "/media/VTS_01_2.VOB"};
  p.kind = StreamKind::Transport;
  p.videoPid = 0x1011;
  p.aspect = "16:9";
  p.width = 720;
  p.height = 576;
  p.rateNum = 30000;
  p.rateDen = 1001;
  GroupLine first = Group({I | kTff, B | kTff, P | kTff}, kInfoGroup | kInfoClosedGroup);
  first.matrix = 5;
  first.position = 2048;
  GroupLine second = Group({B, I, P});
  second.file = 1;
  // Larger than 32 bits can hold (4294967295), so a position narrowed on the way out or back would
  // fail the test.
  second.position = 123456789012;
  second.skip = 17;
  p.groups = {first, second};
  p.filmPercent = 97.524;
  std::ostringstream out;
  WriteIndexProject(out, p);
  const std::string text = out.str();
  // The keys the program reads, where it reads them.
  EXPECT_EQ(text.rfind("DGIndexProjectFile16\r\n2\r\n/media/VTS_01_1.VOB\r\n/media/VTS_01_2.VOB\r\n\r\n", 0), 0u)
      << text;
  // The rate is written in thousandths, 30000 * 1000 / 1001 = 29970 rounded, with the exact
  // fraction behind it, and the PID in hex without a prefix. A group line holds info, matrix,
  // file, position, skip, two more numbers and then the flags: c00 is the group bit 800 with the
  // closed bit 400, and the 2 in the second line is the matrix a GroupLine has when none is set.
  for (const char* line : {"\r\nAspect_Ratio=16:9\r\n", "\r\nPicture_Size=720x576\r\n", "\r\nField_Operation=0\r\n",
                           "\r\nFrame_Rate=29970 (30000/1001)\r\n", "\r\nMPEG2_Transport_PID=1011\r\n",
                           "\r\nc00 5 0 2048 0 0 0 92 b2 a2\r\n", "\r\n800 2 1 123456789012 17 0 0 b0 90 a0\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_TRUE(text.ends_with("\r\n\r\nFINISHED  97.52% FILM\r\n")) << text;

  IndexProject read;
  std::string error;
  ASSERT_TRUE(ReadIndexProject(text, read, error)) << error;
  EXPECT_EQ(read.files, p.files);
  EXPECT_EQ(read.kind, StreamKind::Transport);
  EXPECT_EQ(read.videoPid, 0x1011);
  EXPECT_EQ(read.width, 720);
  EXPECT_EQ(read.height, 576);
  EXPECT_EQ(read.rateNum, 30000u);
  EXPECT_EQ(read.rateDen, 1001u);
  ASSERT_EQ(read.groups.size(), 2u);
  EXPECT_EQ(read.groups[1].file, 1);
  EXPECT_EQ(read.groups[1].position, 123456789012);
  EXPECT_EQ(read.groups[1].skip, 17);
  EXPECT_EQ(read.groups[1].flags, second.flags);
  EXPECT_EQ(read.groups[0].matrix, 5);
  // The file keeps two decimals, so 97.524 comes back as 97.52 and not as the value that was set.
  EXPECT_NEAR(read.filmPercent, 97.52, 1e-9);
}

// The word after the percentage changes with the share: 97.52 above is called FILM, and 49.99,
// just under half, is called VIDEO.
TEST(IndexProjectFile, VideoBelowHalfFilm) {
  IndexProject p;
  p.files = {"/m.mpg"};
  p.width = 352;
  p.height = 288;
  p.groups = {Group({I})};
  p.filmPercent = 49.99;
  std::ostringstream out;
  WriteIndexProject(out, p);
  EXPECT_TRUE(out.str().ends_with("FINISHED  49.99% VIDEO\r\n")) << out.str();
}

// Each text has one fault, and the message is compared whole, including the group line it quotes.
// File numbers in group lines count from 0, so with one file listed the number 1 is already out of
// range. A count of 3 with a single path gets the same message as a count of 0.
TEST(IndexProjectFile, WhatIsNoProjectOfOurs) {
  const struct {
    const char* what;
    const char* text;
    const char* error;
  } cases[] = {
      {"another file", "hello\r\n", "not an MPEG-2 index project"},
      {"no files", "DGIndexProjectFile16\r\n0\r\n", "the project lists no files"},
      {"more files than lines", "DGIndexProjectFile16\r\n3\r\n/a\r\n", "the project lists no files"},
      {"a broken group line", "DGIndexProjectFile16\r\n1\r\n/a\r\n\r\nPicture_Size=720x576\r\n\r\n800 2 0 x\r\n",
       "a group line cannot be read: \"800 2 0 x\""},
      {"a group line of a file not listed",
       "DGIndexProjectFile16\r\n1\r\n/a\r\n\r\nPicture_Size=720x576\r\n\r\n800 2 1 0 0 0 0 92\r\n",
       "a group line cannot be read: \"800 2 1 0 0 0 0 92\""},
      {"groups without a size", "DGIndexProjectFile16\r\n1\r\n/a\r\n\r\n800 2 0 0 0 0 0 92\r\n",
       "the project gives no picture size or frame rate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IndexProject p;
    std::string error;
    EXPECT_FALSE(ReadIndexProject(c.text, p, error));
    EXPECT_EQ(error, c.error);
  }
  // A project that only lists files (none of our indexer's) has no groups.
  IndexProject p;
  std::string error;
  // The lines here end in a bare \n, where the writer uses \r\n; the reader must take both. The
  // missing picture size is no error, unlike in the last case above, because there are no groups
  // that would need it.
  ASSERT_TRUE(ReadIndexProject("DGIndexProjectFile16\n1\n/a.vob\n\nField_Operation=1\n", p, error)) << error;
  EXPECT_TRUE(p.groups.empty());
  EXPECT_EQ(p.fieldOperation, 1);
}

// The share is counted over coded frames, not shown ones: in the half and half case 4 of 8 coded
// frames are film, which gives 50, while counting the 5 + 4 frames shown would give about 55.6.
// Progressive frames alone are not film, since the 2:2 case gives 0, and a progressive sequence
// does not count either, because there the repeat flags repeat whole frames instead of fields. No
// groups at all must give 0 and not a division by zero.
TEST(FilmShare, CountsTheFramesOfThePulldownCadence) {
  // One round of the 3:2 cadence, with 3, 2, 3 and 2 fields. The second group of the first case
  // stops halfway through a round and still counts in full.
  const std::uint8_t film[] = {I | kProg | kTff | kRff, P | kProg, P | kProg | kRff, P | kProg | kTff};
  const struct {
    const char* what;
    std::vector<GroupLine> groups;
    double percent;
  } cases[] = {
      {"3:2 soft telecine", {Group({film[0], film[1], film[2], film[3]}), Group({film[0], film[1]})}, 100},
      {"interlaced video", {Group({I | kTff, B | kTff, P | kTff, B | kTff})}, 0},
      {"progressive frames without repeats (2:2)", {Group({I | kProg | kTff, P | kProg | kTff})}, 0},
      {"repeats in a progressive sequence",
       {Group({I | kProg | kTff | kRff, P | kProg}, kInfoGroup | kInfoProgressiveSequence)},
       0},
      {"half film, half video",
       {Group({film[0], film[1], film[2], film[3]}), Group({I | kTff, P | kTff, P | kTff, P | kTff})},
       50},
      {"nothing", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(FilmPercentOf(c.groups), c.percent);
  }
}

TEST(CodedOrder, DecodeOrderPutsEachReferenceBeforeTheBFramesShownAheadOfIt) {
  const struct {
    std::vector<std::uint8_t> display;
    std::vector<int> decode;
  } cases[] = {
      {{I}, {0}},
      {{I, P, P}, {0, 1, 2}},
      {{B, B, I, B, B, P}, {2, 0, 1, 5, 3, 4}},
      {{I, B, B, P, B, B, P}, {0, 3, 1, 2, 6, 4, 5}},
      {{I, B}, {0, 1}},  // a B frame left at the end
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeOrderOfGroup(c.display), c.decode);

  // Indices run on across groups: the second group alone decodes as 2 0 1 3, and after the four
  // frames of the first that becomes 6 4 5 7.
  const CodedOrder order = OrderCodedFrames({Group({I, B, B, P}), Group({B, B, I, P})});
  ASSERT_EQ(order.display.size(), 8u);
  EXPECT_EQ(order.groupFirstDecode, (std::vector<int>{0, 4}));
  // Decode order 0 1 2 3 | 4 5 6 7 is display I P B B | I B B P.
  EXPECT_EQ(order.displayOfDecode, (std::vector<int>{0, 3, 1, 2, 6, 4, 5, 7}));
  // displayOfDecode and decodeIndex must be inverse to each other: going from a decode number to
  // its display place and back has to end at the same number.
  for (int d = 0; d < 8; ++d) EXPECT_EQ(order.display[std::size_t(order.displayOfDecode[std::size_t(d)])].decodeIndex, d);
  EXPECT_EQ(order.display[5].group, 1);
}

// Wraps flag bytes as coded frames for HonourPulldown. The first two fields stay 0, since the
// expected results name a frame by its place in this vector.
std::vector<CodedFrame> Frames(std::vector<std::uint8_t> flags, bool progressiveSequence = false) {
  std::vector<CodedFrame> frames;
  for (std::uint8_t f : flags) frames.push_back({0, 0, f, progressiveSequence});
  return frames;
}

// In the first case the fields are T0 B0 T0, B1 T1, B2 T2 B2, T3 B3. Taken in pairs they give the
// frames 0/0, 0/1, 1/2, 2/2 and 3/3, so ten fields make five frames. In the broken cadence T0 B0
// T0 is followed by T1 B1: the pair T0 T1 has no bottom field, so frame 0 is shown whole, and the
// single B1 left over is dropped. A frame left out does not renumber the others, whose indices
// stay places in the input.
TEST(ShownFrames, HonourThePulldownFlags) {
  using S = ShownFrame;
  auto same = [](const std::vector<S>& a, const std::vector<S>& b) {
    // The sizes are compared first so that the loop can index both lists by the same i.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].top != b[i].top || a[i].bottom != b[i].bottom || a[i].topFirst != b[i].topFirst) return false;
    return true;
  };
  const struct {
    const char* what;
    std::vector<CodedFrame> coded;
    std::vector<S> shown;
  } cases[] = {
      {"3:2 pulldown: four coded frames, five shown, two of them of two frames",
       Frames({I | kProg | kTff | kRff, P | kProg, P | kProg | kRff, P | kProg | kTff}),
       {{0, 0, true}, {0, 1, true}, {1, 2, true}, {2, 2, true}, {3, 3, true}}},
      {"interlaced, bottom field first", Frames({I, P}), {{0, 0, false}, {1, 1, false}}},
      {"a progressive sequence shows a frame once, twice or three times",
       Frames({I | kProg, P | kProg | kRff, P | kProg | kTff | kRff}, true),
       {{0, 0, true}, {1, 1, true}, {1, 1, true}, {2, 2, true}, {2, 2, true}, {2, 2, true}}},
      {"a frame that cannot be decoded is left out", Frames({B & ~kFlagDecodable, I | kTff, P | kTff}),
       {{1, 1, true}, {2, 2, true}}},
      {"a broken cadence: two top fields in a row show the first one's frame whole",
       Frames({I | kTff | kRff, P | kTff}), {{0, 0, true}, {0, 0, true}}},
      {"a last single field is dropped", Frames({I | kTff | kRff}), {{0, 0, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(same(HonourPulldown(c.coded), c.shown));
  }
}

// Everything a scanner tells, as text.
class Recorder : public PictureScanner::Listener {
 public:
  // The events in the order they came, each ended by a space: E for an entry point with its
  // offset, G for a group with c (closed) or o (open), P for a picture with its type, t or b for
  // the first field, r for a repeat and the width, F for a frame start. Places follow an @ as
  // packet+skip. The test below searches for these letters, so a new event must not reuse one.
  std::string told;
  void OnEntryPoint(std::int64_t offset, StreamPlace place) override {
    told += "E" + std::to_string(offset) + "@" + std::to_string(place.packet) + "+" + std::to_string(place.skip) + " ";
  }
  void OnGroup(const GroupInfo& g) override { told += std::string("G") + (g.closed ? "c " : "o "); }
  void OnPicture(const PictureInfo& p, const SequenceInfo& s, StreamPlace place) override {
    told += "P" + std::to_string(p.type) + (p.topFieldFirst ? "t" : "b") + (p.repeatFirstField ? "r" : "") +
            std::to_string(s.width) + "@" + std::to_string(place.packet) + "+" + std::to_string(place.skip) + " ";
  }
  void OnFrameStart(std::int64_t offset) override { told += "F" + std::to_string(offset) + " "; }
};

// Feeds the data in pieces of the given size, the last one shorter if need be, and returns what
// was told. The piece size must not be 0, or the loop would never advance. Finish comes after the
// last Feed and before the text is read, so that whatever the scanner tells at the end is
// included.
std::string Scan(const std::string& data, std::size_t piece) {
  Recorder recorder;
  PictureScanner scanner(recorder);
  // Each piece stands for a packet whose position is its first byte's offset.
  for (std::size_t at = 0; at < data.size(); at += piece)
    scanner.Feed(reinterpret_cast<const std::uint8_t*>(data.data()) + at, std::min(piece, data.size() - at),
                 std::int64_t(at));
  scanner.Finish();
  EXPECT_EQ(scanner.offset(), std::int64_t(data.size()));
  return recorder.told;
}

TEST(PictureScanner, TellsTheSameWhateverThePiecesAre) {
  testing::TempFolder folder;
  const std::string m2v = folder / "movie.m2v";
  // With 16 frames and a group length of 12 the encoder makes groups of 12 and 4 frames.
  testing::MakeSoftTelecineStream(m2v, 16);
  std::ifstream in(m2v, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Piece sizes that cut start codes and headers everywhere. Where a packet
  // begins changes the places, not what is told or at which offset.
  auto withoutPlaces = [](std::string text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '@') {
        while (i < text.size() && text[i] != ' ') ++i;
        // The inner loop stops on the space that ends the event, and the outer ++i then steps over
        // it, so the space is put back by hand.
        plain += ' ';
        continue;
      }
      plain += text[i];
    }
    return plain;
  };
  const std::string whole = Scan(data, data.size());
  for (std::size_t piece : {1u, 2u, 3u, 5u, 184u, 2048u}) EXPECT_EQ(withoutPlaces(Scan(data, piece)), withoutPlaces(whole)) << piece;
  // Sixteen coded frames in two groups of twelve and four, each told once,
  // in the cadence of the pulldown flags.
  EXPECT_EQ(whole.rfind("F0 E0@0+0 Gc P1tr720@0+", 0), 0u) << whole;
  std::size_t pictures = 0, frames = 0;
  // Each picture event follows another event, so the space in front of its P is there to search
  // for.
  for (std::size_t at = whole.find(" P"); at != std::string::npos; at = whole.find(" P", at + 1)) ++pictures;
  for (std::size_t at = whole.find("F"); at != std::string::npos; at = whole.find("F", at + 1)) ++frames;
  EXPECT_EQ(pictures, 16u);
  EXPECT_EQ(frames, 16u);
  EXPECT_NE(whole.find("P2b720"), std::string::npos);
  EXPECT_NE(whole.find("P2br720"), std::string::npos);
  EXPECT_NE(whole.find("P2t720"), std::string::npos);
  // With pieces of 2048 bytes a place names the piece and the offset in it.
  const std::string pieces = Scan(data, 2048);
  const std::size_t second = pieces.find("E", 1);
  ASSERT_NE(second, std::string::npos);
  const std::int64_t offset = std::stoll(pieces.substr(second + 1));
  EXPECT_NE(pieces.find("E" + std::to_string(offset) + "@" + std::to_string(offset / 2048 * 2048) + "+" +
                        std::to_string(offset % 2048) + " "),
            std::string::npos)
      << pieces;
}

TEST(NumberedFiles, FollowTheNumberOfTheFirst) {
  testing::TempFolder folder;
  const std::string f = folder.path() + "/";
  // Each name sets up one rule: there is no VTS_01_4, so the sequence stops at 3 although 5
  // exists; the third part is in lower case; rec09 to rec10 carries into the tens; and movie.mpg
  // has no number to count from, so movie1.mpg does not follow it.
  for (const char* name : {"VTS_01_1.VOB", "VTS_01_2.VOB", "vts_01_3.vob", "VTS_01_5.VOB", "rec09.mpg", "rec10.mpg",
                           "movie.mpg", "movie1.mpg"})
    std::ofstream(f + name) << "x";
  // A folder with the name of the next part, which has to end the sequence of clip1.ts.
  std::filesystem::create_directory(f + "clip2.ts");
  std::ofstream(f + "clip1.ts") << "x";
  const struct {
    const char* first;
    std::vector<std::string> files;
  } cases[] = {
      // The next numbers, found without regard to case, up to the first missing one.
      {"VTS_01_1.VOB", {"VTS_01_1.VOB", "VTS_01_2.VOB", "vts_01_3.vob"}},
      {"VTS_01_2.VOB", {"VTS_01_2.VOB", "vts_01_3.vob"}},
      {"rec09.mpg", {"rec09.mpg", "rec10.mpg"}},
      {"movie.mpg", {"movie.mpg"}},
      {"clip1.ts", {"clip1.ts"}},  // a folder is no part
  };
  for (const auto& c : cases) {
    std::vector<std::string> want;
    for (const std::string& name : c.files) want.push_back(f + name);
    EXPECT_EQ(NumberedFileSequence(f + c.first), want) << c.first;
  }
}

}  // namespace
}  // namespace tolvana::mpeg
