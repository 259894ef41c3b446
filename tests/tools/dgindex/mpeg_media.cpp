/*
 * Makes MPEG-2 test streams and runs the external programs whose results the tests compare.
 * MakeSoftTelecineStream has ffmpeg encode a progressive film to a side file, and MakeSoftTelecine
 * then rewrites header bits in a memory copy of it, leaving the coded picture data alone. For
 * comparing, ffmpeg's framemd5 output is cut down to its hash column, so that a list of strings
 * stands for a decoded clip; a script first goes through avsrender to a Y4M file, which is hashed
 * the same way.
 */
#include "tools/dgindex/mpeg_media.h"

#include <fstream>
#include <iterator>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {

namespace {

// The (top_field_first, repeat_first_field) of each picture of the cadence.
constexpr bool kCadence[4][2] = {{true, true}, {false, false}, {false, true}, {true, false}};

std::vector<std::string> Md5Lines(const std::string& framemd5) {
  std::vector<std::string> sums;
  std::istringstream in(framemd5);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last field of a framemd5 line: "0, 0, 0, 1, 518400, ab12" gives " ab12", and
    // the padding is erased below.
    const std::size_t comma = line.rfind(',');
    if (comma == std::string::npos) continue;
    std::string sum = line.substr(comma + 1);
    sum.erase(0, sum.find_first_not_of(' '));
    sums.push_back(sum);
  }
  return sums;
}

}  // namespace

bool MakeSoftTelecine(const std::string& in, const std::string& out, std::string& error) {
  std::ifstream file(in, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto byte = [&](std::size_t i) -> unsigned char& { return reinterpret_cast<unsigned char&>(data[i]); };
  int pictures = 0;
  // The bound keeps the highest byte touched in the loop, p + 4 = i + 8, inside the data. An
  // unreadable input gives empty data, so the loop is skipped and the picture count of 0 reports
  // it.
  for (std::size_t i = data.find(std::string("\0\0\1", 3)); i != std::string::npos && i + 9 < data.size();
       i = data.find(std::string("\0\0\1", 3), i + 3)) {
    const unsigned char code = byte(i + 3);
    const std::size_t p = i + 4;
    // The picture type is bits 5 to 3 of this byte, so 0x18 gives 3, a B picture. The cadence is
    // dealt out in coded order, which is display order only without B frames.
    if (code == 0x00 && ((byte(p + 1) >> 3) & 7) == 3) {
      error = "the stream holds B frames";
      return false;
    }
    if (code == 0xB3) byte(p + 3) = (byte(p + 3) & 0xF0) | 4;  // 30000/1001
    if (code != 0xB5) continue;
    const int extension = byte(p) >> 4;
    if (extension == 1) byte(p + 1) &= ~0x08;  // progressive_sequence off
    if (extension == 8) {
      const bool* flags = kCadence[pictures++ % 4];
      // top_field_first 0x80, repeat_first_field 0x02, chroma_420_type 0x01
      // of the fourth byte; progressive_frame 0x80 of the fifth.
      byte(p + 3) = (byte(p + 3) & ~0x83) | (flags[0] ? 0x80 : 0) | (flags[1] ? 0x02 : 0) | 0x01;
      byte(p + 4) |= 0x80;
    }
  }
  if (pictures == 0) {
    error = "no MPEG-2 picture coding extension in " + in;
    return false;
  }
  std::ofstream(out, std::ios::binary) << data;
  return true;
}

void MakeSoftTelecineStream(const std::string& m2v, int frames) {
  const std::string film = m2v + ".film.m2v";
  // B frames are turned off with -bf 0 because MakeSoftTelecine refuses a stream that has them.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=24000/1001", "-frames:v", std::to_string(frames),
          "-c:v", "mpeg2video", "-bf", "0", "-g", "12", "-b:v", "5M", "-f", "mpeg2video", film});
  std::string error;
  ASSERT_TRUE(MakeSoftTelecine(film, m2v, error)) << error;
  std::filesystem::remove(film);
}

std::vector<std::string> DecodedFrameMd5s(const std::string& path, bool repeatFields) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0"};
  if (repeatFields) argv.insert(argv.end(), {"-vf", "repeatfields"});
  argv.insert(argv.end(), {"-vsync", "passthrough", "-pix_fmt", "yuv420p", "-f", "framemd5", "-"});
  return Md5Lines(RunProgram(argv, 300).out);
}

std::vector<std::string> ScriptFrameMd5s(const std::string& scriptPath) {
  const std::string y4m = scriptPath + ".y4m";
  const RunOutput render = RunProgram({DistPath("bin/avsrender"), "-f", "y4m", "-o", y4m, scriptPath}, 300);
  // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that gives back
  // a value.
  EXPECT_EQ(render.exit_code, 0) << render.err;
  std::vector<std::string> sums = DecodedFrameMd5s(y4m);
  std::filesystem::remove(y4m);
  return sums;
}

DgindexResult RunDgindexTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {DistPath("bin/dgindex")};
  argv.insert(argv.end(), args.begin(), args.end());
  const RunOutput run = RunProgram(argv, 300);
  return {run.exit_code, run.out, run.err};
}

}  // namespace tolvana::testing
