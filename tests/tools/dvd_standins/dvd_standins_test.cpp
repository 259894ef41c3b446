// The DVD stand-ins (vstrip_ifo, ChapterXtractor, PgcDemux, DVD Decrypter, VSRip)
// on a DVD authored at test time by dvdauthor and spumux: the report and the
// chapters against what the disc was made of and what ffprobe finds in its
// VOB, the VOB of each program chain with its frames, the VobSub pair of
// the chosen subtitle streams with the times they were authored at, and the discs they
// refuse (an IFO cut short, a missing VOB, an empty folder, an encrypted
// disc, a program map naming a cell the chain lacks, a VOB that is a pipe),
// with a message and nothing written into the DVD's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "tools/dvd_standins/test_dvd.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

std::string Tool(const std::string& name) { return DistPath("exe/" + name); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under a folder with its size, to tell that nothing changed.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ignored;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder, ignored))
    files.push_back(entry.path().string() + " " +
                    (entry.is_regular_file() ? std::to_string(entry.file_size()) : std::string("dir")));
  std::sort(files.begin(), files.end());
  return files;
}

int CountFrames(const std::string& path) {
  const RunOutput r = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
  return std::atoi(r.out.c_str());
}

// The ids of the streams of a VOB as ffprobe reads them ("0x80 0x1c0 ...").
std::string StreamIds(const std::string& path) {
  const RunOutput r =
      RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=id", "-of", "csv=p=0", path});
  std::string ids;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) ids += (ids.empty() ? "" : " ") + line;
  return ids;
}

// The shared test DVD, made once.
class DvdStandIns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SharedTestDvd({}, dvd_); }
  void SetUp() override {
    ASSERT_TRUE(stdfs::exists(dvd_.ifo)) << "the test DVD was not made";
    before_ = Listing(dvd_.folder);
  }
  void TearDown() override { EXPECT_EQ(Listing(dvd_.folder), before_) << "a tool wrote into the DVD's folder"; }
  std::string Out(const std::string& name) const { return work_ / name; }

  static TestDvd dvd_;
  TempFolder work_;
  std::vector<std::string> before_;
};
TestDvd DvdStandIns::dvd_;

TEST_F(DvdStandIns, VstripIfoDescribesEveryProgramChainAndItsStreams) {
  const RunOutput r = RunProgram({Tool("Vsrip/vstrip_ifo.exe"), dvd_.ifo, Out("dvdinfo.txt")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The VOB holds what the report names: AC3 0x80, MPEG audio 0xc0, subpictures 0x20 and 0x21.
  const std::string ids = StreamIds(dvd_.videoTs + "/VTS_01_1.VOB");
  for (const char* id : {"0x80", "0x1c0", "0x20", "0x21"}) EXPECT_NE(ids.find(id), std::string::npos) << ids;
  EXPECT_EQ(ReadAll(Out("dvdinfo.txt")),
            "Title set 01: MPEG-2 PAL 4:3, 2 program chains\r\n"
            "PGC 01         00:00:04 2 chapters \r\n"
            "    Audio  0x00 0x80) . English AC3 2ch 48kHz\r\n"
            "    Audio  0x00 0xc0) . German MP2 2ch 48kHz\r\n"
            "    Subtitle 0x20. Stream 0 (English)\r\n"
            "    Subtitle 0x21. Stream 1 (French)\r\n"
            "PGC 02         00:00:02 1 chapters \r\n"
            "    Audio  0x00 0x80) . English AC3 2ch 48kHz\r\n"
            "    Audio  0x00 0xc0) . German MP2 2ch 48kHz\r\n"
            "    Subtitle 0x20. Stream 0 (English)\r\n"
            "    Subtitle 0x21. Stream 1 (French)\r\n");
}

TEST_F(DvdStandIns, ChapterXtractorWritesTheChaptersOfAProgramChain) {
  // The second chapter starts at the cell dvdauthor made at the key frame
  // nearest 2 s: 48 frames of 25 fps, the group of pictures being 12 frames.
  const struct {
    std::vector<std::string> options;
    const char* chapters;
  } cases[] = {
      {{"-p5"},
       "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Chapter 01\r\nCHAPTER02=00:00:01.920\r\nCHAPTER02NAME=Chapter 02\r\n"},
      {{"-p5", "-pgc", "2"}, "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Chapter 01\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {Tool("chapter/ChapterXtractor.exe"), dvd_.ifo, Out("chapters.txt")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const RunOutput r = RunProgram(argv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadAll(Out("chapters.txt")), c.chapters);
  }
  const RunOutput r = RunProgram({Tool("chapter/ChapterXtractor.exe"), dvd_.ifo, Out("chapters.txt"), "-pgc", "3"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("2 program chains, not 3"), std::string::npos) << r.err;
  EXPECT_FALSE(stdfs::exists(Out("chapters.txt")));
}

TEST_F(DvdStandIns, PgcDemuxWritesTheCellsOfTheChosenChainAsVts01) {
  for (int chain = 1; chain <= 2; ++chain) {
    for (const std::string& input : {dvd_.ifo, dvd_.videoTs + "/VTS_01_1.VOB"}) {
      TempFolder out;
      const RunOutput r = RunProgram({Tool("Vsrip/pgcdemux.exe"), "-pgc", std::to_string(chain), "-nocellt", "-nolog",
                                      "-noaud", "-nosub", "-nom2v", "-vob", input, out.path()});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(Listing(out.path()), std::vector<std::string>{out / "VTS_01_1.VOB " +
                                                              std::to_string(stdfs::file_size(out / "VTS_01_1.VOB"))});
      EXPECT_EQ(CountFrames(out / "VTS_01_1.VOB"), dvd_.frames[chain - 1]) << "PGC " << chain << " from " << input;
      // Every stream of the title is kept.
      EXPECT_EQ(StreamIds(out / "VTS_01_1.VOB").find("0x80") != std::string::npos, true);
    }
  }
}

TEST_F(DvdStandIns, DvdDecrypterRipsTheChosenChainIntoItsDestination) {
  const std::string dest = Out("dvd/VIDEO_TS");
  const std::vector<std::string> line = {Tool("Vsrip/DVDDecrypter.exe"), "/MODE", "IFO", "/SRC", dvd_.folder, "/VTS",
                                         "01", "/PGC", "2", "/dest", dest, "/split", "NONE", "/OVERWRITE", "YES",
                                         "/DIRECT", "*", "/start", "/CLOSE"};
  RunOutput r = RunProgram(line);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(CountFrames(dest + "/VTS_01_1.VOB"), dvd_.frames[1]);
  // Once more over it: /OVERWRITE YES replaces, NO keeps and fails.
  r = RunProgram(line);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> keep = line;
  keep[14] = "no";
  r = RunProgram(keep);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("/OVERWRITE NO"), std::string::npos) << r.err;
  EXPECT_EQ(CountFrames(dest + "/VTS_01_1.VOB"), dvd_.frames[1]);
}

// An NTSC DVD of 16:9: its shape in the report, its chains' frames at 29.97 fps.
TEST(DvdStandInsNtsc, ReportAndChainsOfAnNtscWideDvd) {
  TestDvd dvd;
  SharedTestDvd({.pal = false, .wide = true}, dvd);
  TempFolder out;
  const RunOutput r = RunProgram({Tool("Vsrip/vstrip_ifo.exe"), dvd.ifo, out / "dvdinfo.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string report = ReadAll(out / "dvdinfo.txt");
  EXPECT_EQ(report.substr(0, report.find('\r')), "Title set 01: MPEG-2 NTSC 16:9, 2 program chains");
  EXPECT_NE(report.find("\r\nPGC 02         00:00:02 1 chapters \r\n"), std::string::npos) << report;
  for (int chain = 1; chain <= 2; ++chain) {
    TempFolder vob;
    const RunOutput demux =
        RunProgram({Tool("Vsrip/pgcdemux.exe"), "-pgc", std::to_string(chain), "-vob", dvd.ifo, vob.path()});
    ASSERT_EQ(demux.exit_code, 0) << demux.err;
    EXPECT_EQ(CountFrames(vob / "VTS_01_1.VOB"), dvd.frames[chain - 1]) << "PGC " << chain;
  }
}

// ---- VSRip: the VobSub pair of the chosen streams ----

// The lines of a VobSub index that name streams and subpictures.
std::vector<std::string> IdxEntries(const std::string& idx) {
  std::vector<std::string> entries;
  std::istringstream lines(idx);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("id: ", 0) == 0) entries.push_back(line);
    if (line.rfind("timestamp: ", 0) == 0) entries.push_back(line.substr(0, line.find(',')));
  }
  return entries;
}

TEST_F(DvdStandIns, VsripWritesTheChosenStreamsOfTheChainAsVobSub) {
  const struct {
    int chain;
    const char* streams;
    std::vector<std::string> entries;
  } cases[] = {
      {1, "0 cc", {"id: en, index: 0", "timestamp: 00:00:01:000", "timestamp: 00:00:02:500"}},
      {1, "1 cc", {"id: fr, index: 1", "timestamp: 00:00:01:000", "timestamp: 00:00:02:500"}},
      {1,
       "0 1 cc",
       {"id: en, index: 0", "timestamp: 00:00:01:000", "timestamp: 00:00:02:500", "id: fr, index: 1",
        "timestamp: 00:00:01:000", "timestamp: 00:00:02:500"}},
      {1,
       "ALL",
       {"id: en, index: 0", "timestamp: 00:00:01:000", "timestamp: 00:00:02:500", "id: fr, index: 1",
        "timestamp: 00:00:01:000", "timestamp: 00:00:02:500"}},
      // The second chain's own times (spumux keeps a text past its clip's end).
      {2, "0 cc", {"id: en, index: 0", "timestamp: 00:00:01:000", "timestamp: 00:00:02:500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.streams);
    TempFolder out;
    const std::string list = out / "para.lst";
    std::ofstream(list, std::ios::binary) << dvd_.ifo << "\r\n"
                                          << out / "VTS" << "\r\n"
                                          << c.chain << "\r\n1\r\n"
                                          << c.streams << "\r\nCLOSE\r\n";
    const RunOutput r = RunProgram({Tool("subs/vsrip.exe"), list});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string idx = ReadAll(out / "VTS.idx");
    EXPECT_NE(idx.find("\r\nsize: 352x288\r\n"), std::string::npos) << idx;
    EXPECT_NE(idx.find("\r\nforced subs: OFF\r\n"), std::string::npos) << idx;
    EXPECT_NE(idx.find("\r\npalette: "), std::string::npos) << idx;
    EXPECT_EQ(IdxEntries(idx), c.entries) << idx;
    // ffmpeg reads the pair: a subpicture at each time, from the .sub.
    const RunOutput packets = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "packet=pts_time",
                                          "-of", "csv=p=0", out / "VTS.idx"});
    EXPECT_EQ(packets.exit_code, 0) << packets.err;
    const auto subpictures = std::count_if(c.entries.begin(), c.entries.end(),
                                           [](const std::string& e) { return e.rfind("timestamp: ", 0) == 0; });
    EXPECT_EQ(std::count(packets.out.begin(), packets.out.end(), '\n'), subpictures) << packets.out;
  }
}

TEST_F(DvdStandIns, VsripRefusesStreamsTheChainLacks) {
  for (const char* streams : {"2 cc", "x cc", "cc"}) {
    TempFolder out;
    const std::string list = out / "para.lst";
    std::ofstream(list, std::ios::binary) << dvd_.ifo << "\r\n"
                                          << out / "VTS" << "\r\n1\r\n1\r\n"
                                          << streams << "\r\nCLOSE\r\n";
    const RunOutput r = RunProgram({Tool("subs/vsrip.exe"), list});
    EXPECT_NE(r.exit_code, 0) << streams;
    EXPECT_NE(r.err.find("vsrip: "), std::string::npos) << r.err;
    EXPECT_FALSE(stdfs::exists(out / "VTS.idx"));
    EXPECT_FALSE(stdfs::exists(out / "VTS.sub"));
  }
}

// A disc spoilt in a copy, and what each tool must say of it.
struct Spoilt {
  const char* what;
  void (*spoil)(const std::string& videoTs);
  const char* message;  // in every tool's error
  bool readsCells;      // only the tools that copy cells find it out
};

void CutShort(const std::string& path, std::uintmax_t size) { stdfs::resize_file(path, size); }

// Sets the scrambling bits of the first video packet's PES header, as a
// sector of an encrypted disc read without decryption has them.
void Scramble(const std::string& videoTs) {
  const std::string vob = videoTs + "/VTS_01_1.VOB";
  std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> pack(2048);
  for (std::streamoff at = 0; file.read(pack.data(), 2048); at += 2048) {
    const auto* p = reinterpret_cast<unsigned char*>(pack.data());
    const std::size_t pes = 14 + (p[13] & 7);
    if (p[pes + 3] != 0xe0) continue;
    pack[pes + 6] = static_cast<char>(pack[pes + 6] | 0x10);
    file.seekp(at);
    file.write(pack.data(), 2048);
    return;
  }
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + std::size_t(i)));
  return value;
}

// Makes the first program of the first one-cell program chain start at
// cell 200, in the IFO and in its backup: the program chain table's sector
// stands at 0xcc of the IFO, each chain's offset in the table's search
// pointers, a chain's cell count at its byte 3 and its program map's offset
// at 0xe6.
void PointProgramPastItsCells(const std::string& videoTs) {
  for (const char* name : {"/VTS_01_0.IFO", "/VTS_01_0.BUP"}) {
    std::string ifo = ReadAll(videoTs + name);
    ASSERT_GT(ifo.size(), 0xd0u) << name;
    const std::size_t table = std::size_t(BigEndian(ifo, 0xcc, 4)) * 2048;
    std::size_t map = 0;
    for (std::uint32_t i = 0; i < BigEndian(ifo, table, 2) && map == 0; ++i) {
      const std::size_t chain = table + BigEndian(ifo, table + 8 + 8 * i + 4, 4);
      if (static_cast<unsigned char>(ifo.at(chain + 3)) == 1) map = chain + BigEndian(ifo, chain + 0xe6, 2);
    }
    ASSERT_NE(map, 0u) << "no program chain of one cell in " << name;
    ifo.at(map) = static_cast<char>(200);
    std::ofstream(videoTs + name, std::ios::binary) << ifo;
  }
}

// The first VOB of the title set a named pipe with no writer: opening it to
// read waits for ever.
void MakeVobAPipe(const std::string& videoTs) {
  const std::string vob = videoTs + "/VTS_01_1.VOB";
  stdfs::remove(vob);
  ASSERT_EQ(mkfifo(vob.c_str(), 0644), 0) << vob;
}

const Spoilt kSpoilt[] = {
    {"an IFO cut short, and its backup too",
     [](const std::string& v) {
       CutShort(v + "/VTS_01_0.IFO", 700);
       CutShort(v + "/VTS_01_0.BUP", 700);
     },
     "cannot read VTS_01_0.IFO", false},
    {"an IFO cut short without a backup",
     [](const std::string& v) {
       CutShort(v + "/VTS_01_0.IFO", 300);
       stdfs::remove(v + "/VTS_01_0.BUP");
     },
     "cannot read VTS_01_0.IFO", false},
    {"a missing VOB", [](const std::string& v) { stdfs::remove(v + "/VTS_01_1.VOB"); }, "a VOB is missing or cut short",
     true},
    {"an encrypted disc", Scramble, "no DVD decryption library (libdvdcss) is installed", true},
    {"a program map naming cell 200 of a one-cell table", PointProgramPastItsCells,
     "is damaged: its program chain 2 starts its program 1 at cell 200 of its 1 cell", false},
    {"a VOB that is a pipe", MakeVobAPipe, "VTS_01_1.VOB is not a regular file", false},
};

TEST_F(DvdStandIns, SpoiltDiscsFailWithTheirReasonAndLeaveNothing) {
  for (const Spoilt& s : kSpoilt) {
    SCOPED_TRACE(s.what);
    TempFolder copy;
    CopyDvd(dvd_.folder, copy / "DVD");
    const std::string videoTs = copy / "DVD/VIDEO_TS";
    s.spoil(videoTs);
    const std::vector<std::string> spoilt = Listing(copy / "DVD");
    const std::string ifo = videoTs + "/VTS_01_0.IFO";
    TempFolder out;
    struct Run {
      std::vector<std::string> argv;
      bool readsCells;
    };
    const Run runs[] = {
        {{Tool("Vsrip/vstrip_ifo.exe"), ifo, out / "dvdinfo.txt"}, false},
        {{Tool("chapter/ChapterXtractor.exe"), ifo, out / "chapters.txt", "-p5"}, false},
        {{Tool("Vsrip/pgcdemux.exe"), "-pgc", "1", "-vob", ifo, out.path()}, true},
        {{Tool("Vsrip/DVDDecrypter.exe"), "/MODE", "IFO", "/SRC", copy / "DVD", "/VTS", "01", "/PGC", "1", "/dest",
          out / "rip"},
         true},
        {{Tool("subs/vsrip.exe"), out / "para.lst"}, true},
    };
    std::ofstream(out / "para.lst", std::ios::binary) << ifo << "\r\n" << out / "VTS" << "\r\n1\r\n1\r\nALL\r\nCLOSE\r\n";
    for (const Run& run : runs) {
      if (s.readsCells && !run.readsCells) continue;
      const RunOutput r = RunProgram(run.argv);
      EXPECT_NE(r.exit_code, 0) << run.argv[0];
      EXPECT_NE(r.err.find(s.message), std::string::npos) << run.argv[0] << ": " << r.err;
      std::vector<std::string> left;
      for (const std::string& file : Listing(out.path()))
        if (file.find(".VOB") != std::string::npos || file.find(".txt") != std::string::npos ||
            file.find("VTS.") != std::string::npos)
          left.push_back(file);
      EXPECT_EQ(left, std::vector<std::string>{}) << run.argv[0];
    }
    EXPECT_EQ(Listing(copy / "DVD"), spoilt) << "a tool wrote into the DVD's folder";
  }
}

TEST_F(DvdStandIns, FoldersAndFilesThatAreNoTitleSetAreRefused) {
  TempFolder empty;
  const struct {
    std::string ifo;
    const char* message;
  } cases[] = {
      {empty / "VIDEO_TS/VTS_01_0.IFO", "no IFO file"},
      {dvd_.videoTs + "/VIDEO_TS.IFO", "holds the disc's menus"},
      {dvd_.videoTs + "/VTS_01_1.VOB", "is no IFO file of a title set"},
  };
  for (const auto& c : cases) {
    const RunOutput r = RunProgram({Tool("Vsrip/vstrip_ifo.exe"), c.ifo, Out("dvdinfo.txt")});
    EXPECT_NE(r.exit_code, 0) << c.ifo;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(stdfs::exists(Out("dvdinfo.txt")));
  }
  const RunOutput r = RunProgram({Tool("Vsrip/DVDDecrypter.exe"), "/MODE", "IFO", "/SRC", empty.path(), "/VTS", "01",
                                  "/PGC", "1", "/dest", Out("rip")});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("cannot read VTS_01_0.IFO"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tolvana::testing
