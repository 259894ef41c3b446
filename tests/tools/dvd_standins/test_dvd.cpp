/*
 * Authors small DVDs with ffmpeg, spumux and dvdauthor, and keeps one finished DVD per shape in a
 * cache folder. SharedTestDvd runs MakeTestDvd only when the cache lacks the shape. That makes
 * each clip, passes it twice through spumux for its two subtitle streams, and hands the results to
 * dvdauthor. What a DVD holds is worked out from its shape alone, so a cached one is described
 * without being read.
 */
#include "tools/dvd_standins/test_dvd.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A failed ASSERT returns from this function only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void Run(const std::vector<std::string>& argv, const std::string& what, const std::vector<std::string>& env = {}) {
  const RunOutput r = RunProgram(argv, 120, env);
  ASSERT_EQ(r.exit_code, 0) << what << ": " << r.err;
}

// An MPEG-2 program stream for a DVD: a moving picture with two tones.
void MakeClip(const std::string& path, const TestDvd& dvd, const TestDvdShape& shape, double seconds) {
  const std::string size = std::to_string(dvd.width) + "x" + std::to_string(dvd.height);
  const std::string rate = shape.pal ? "25" : "30000/1001";
  // The two -map entries for audio fix the order, 440 Hz as AC3 and then 880 Hz as MP2, which the
  // audio lang entries in dvd.xml follow. The -g value sets the key frames a chapter can start at:
  // at 25 fps, 12 frames are 0.48 s, so the chapter asked for at 2 s lands on frame 48, at 1.92 s.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + rate, "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000",
          "-map", "0:v", "-map", "1:a", "-map", "2:a", "-t", std::to_string(seconds), "-c:v", "mpeg2video", "-b:v",
          "1500k", "-maxrate", "8000k", "-bufsize", "1835k", "-g", shape.pal ? "12" : "15", "-aspect",
          shape.wide ? "16:9" : "4:3", "-ac", "2", "-c:a:0", "ac3", "-b:a:0", "192k", "-c:a:1", "mp2", "-b:a:1",
          "192k", "-f", "dvd", path});
}

// What the DVD of a shape in `folder` holds.
void MakeTestDvdFacts(const TestDvdShape& shape, const std::string& folder, TestDvd& dvd) {
  dvd.folder = folder;
  dvd.videoTs = folder + "/VIDEO_TS";
  dvd.ifo = dvd.videoTs + "/VTS_01_0.IFO";
  dvd.width = shape.wide ? 720 : 352;
  dvd.height = shape.wide ? (shape.pal ? 576 : 480) : (shape.pal ? 288 : 240);
  // The decimal point in 30000.0 matters: in whole numbers the division would give 29.
  dvd.fps = shape.pal ? 25 : 30000.0 / 1001;
  dvd.frames[0] = shape.pal ? 100 : 120;
  dvd.frames[1] = shape.pal ? 50 : 60;
}

}  // namespace

void MakeTestDvd(const std::string& scratch, const std::string& folder, const TestDvdShape& shape, TestDvd& dvd) {
  MakeTestDvdFacts(shape, folder, dvd);
  stdfs::create_directories(scratch);
  const std::string format = shape.pal ? "PAL" : "NTSC";
  const std::vector<std::string> env = {"VIDEO_FORMAT=" + format};
  std::string clips[2];
  for (int c = 0; c < (shape.onePgc ? 1 : 2); ++c) {
    const std::string plain = scratch + "/clip" + std::to_string(c) + ".mpg";
    // The length follows from the frame count, so the two agree: 50 frames at 25 fps ask ffmpeg
    // for 2 s.
    ASSERT_NO_FATAL_FAILURE(MakeClip(plain, dvd, shape, dvd.frames[c] / dvd.fps));
    // Both subtitle streams, the same texts, on each clip (from its start).
    {
      // The inner block closes both files, and so flushes them, before spumux reads them.
      std::ofstream srt(scratch + "/text.srt");
      srt << "1\n00:00:01,000 --> 00:00:02,000\nONE\n\n2\n00:00:02,500 --> 00:00:03,500\nTWO\n";
      std::ofstream xml(scratch + "/sub.xml");
      xml << "<subpictures format=\"" << format << "\"><stream><textsub filename=\"" << scratch
          << "/text.srt\" font=\"" << kFont
          << "\" fontsize=\"24\" horizontal-alignment=\"center\" vertical-alignment=\"bottom\" movie-width=\""
          << dvd.width << "\" movie-height=\"" << dvd.height << "\" characterset=\"UTF-8\"/></stream></subpictures>";
    }
    std::string input = plain;
    for (int s = 0; s < 2; ++s) {
      const std::string output = scratch + "/clip" + std::to_string(c) + "s" + std::to_string(s) + ".mpg";
      // spumux reads stdin and writes stdout, hence the shell. The paths go in as $0, $1 and $2,
      // so the shell doesn't split or interpret them.
      ASSERT_NO_FATAL_FAILURE(Run({"/bin/sh", "-c", "exec spumux -s " + std::to_string(s) + " \"$0\" < \"$1\" > \"$2\"",
                                   scratch + "/sub.xml", input, output},
                                  "spumux", env));
      // The second pass reads the first one's output: clip0.mpg becomes clip0s0.mpg, then
      // clip0s1.mpg with both streams.
      input = output;
    }
    clips[c] = input;
  }
  {
    std::ofstream xml(scratch + "/dvd.xml");
    xml << "<dvdauthor dest=\"" << folder << "\"><vmgm/><titleset><titles>"
        << "<video format=\"" << (shape.pal ? "pal" : "ntsc") << "\" aspect=\"" << (shape.wide ? "16:9" : "4:3")
        << "\"/><audio lang=\"en\"/><audio lang=\"de\"/><subpicture lang=\"en\"/><subpicture lang=\"fr\"/>"
        << "<pgc><vob file=\"" << clips[0] << "\" chapters=\"0,0:02\"/></pgc>"
        << (shape.onePgc ? "" : "<pgc><vob file=\"" + clips[1] + "\"/></pgc>")
        << "</titles></titleset></dvdauthor>";
  }
  ASSERT_NO_FATAL_FAILURE(Run({"/usr/bin/dvdauthor", "-x", scratch + "/dvd.xml"}, "dvdauthor", env));
}

void SharedTestDvd(const TestDvdShape& shape, TestDvd& dvd) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  ASSERT_TRUE(cache && *cache) << "no cache folder for the test DVDs";
  // The number names the maker's version: a changed maker makes new DVDs.
  const std::string name =
      std::string(shape.pal ? "pal" : "ntsc") + (shape.wide ? "-16x9" : "-4x3") + (shape.onePgc ? "-1pgc" : "") + "-v1";
  const std::string shared = std::string(cache) + "/test-dvds/" + name;
  stdfs::create_directories(std::string(cache) + "/test-dvds");
  TestDvd made;
  // The folder gets this name only by the rename below, so a DVD half made is not found here.
  if (!stdfs::exists(shared + "/VIDEO_TS/VTS_01_0.IFO")) {
    const std::string partial = shared + ".part-" + std::to_string(getpid());
    std::error_code ignored;
    stdfs::remove_all(partial, ignored);
    ASSERT_NO_FATAL_FAILURE(MakeTestDvd(partial + "-scratch", partial, shape, made));
    stdfs::remove_all(partial + "-scratch", ignored);
    // Another program may have made it meanwhile: then its DVD is kept.
    std::error_code failure;
    stdfs::rename(partial, shared, failure);
    if (failure) stdfs::remove_all(partial, ignored);
  }
  // The facts are worked out again because the paths in `made` name the temporary folder, and
  // `made` stays unfilled when the DVD was cached.
  MakeTestDvdFacts(shape, shared, dvd);
}

void CopyDvd(const std::string& from, const std::string& to) {
  // VIDEO_TS is a subfolder, so the copy must be recursive. `to` is created, but its parent must
  // exist, and a file already there makes the copy throw.
  stdfs::copy(from, to, stdfs::copy_options::recursive);
}

}  // namespace tolvana::testing
