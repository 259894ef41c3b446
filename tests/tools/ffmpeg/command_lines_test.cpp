// exe/BeSweet/ffmpeg.exe on the command lines the program writes, run on
// Debian's ffmpeg with tiny generated media.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "generated_media.h"
#include "job/intake/mediainfo_report.h"
#include "platform/files/temp_folder.h"

namespace tolvana {
namespace {

using testing::MediaSpec;
using Streams = std::vector<std::string>;

// Command lines are run through the ffmpeg shim on small generated clips, and the files, output or
// messages it leaves are compared with what is expected. Shim fills in the folder, splits the line
// and starts the program there; Make generates the sources first, and StreamsOf describes a result
// as one string per stream. Single conversions have tests of their own, while multi-pass encodes
// are listed as Encode rows whose lines run in order in one folder. The tests cover source
// analysis, pre-rendering, muxing, re-encoding, stream copy, wave output for a pipe, script input
// and refusals.
class FfmpegCommandLines : public testing::TempFolderTest {
 protected:
  // Runs the shim on `line` with "{work}" replaced by the test's folder,
  // split at blanks as the batch runner splits an unquoted line.
  testing::RunResult Shim(std::string line) const {
    // The 6 is the length of "{work}". The folder's path ends with a slash, since file names
    // follow the placeholder directly. The search starts over after each replacement, so the path
    // itself must not contain the placeholder.
    for (size_t at; (at = line.find("{work}")) != std::string::npos;) line.replace(at, 6, dir);
    std::vector<std::string> argv = {testing::DistPath("exe/BeSweet/ffmpeg.exe")};
    std::istringstream words(line);
    // Runs of blanks count as one separator, so an empty value vanishes: "-threads  -i" arrives as
    // -threads directly followed by -i. For the same reason the folder's path must not contain
    // blanks.
    for (std::string w; words >> w;) argv.push_back(w);
    // Running inside the folder puts relative names there too, such as the pass log wmv_2pass.
    return testing::Run(argv, dir);
  }

  void Make(const MediaSpec& spec) const {
    std::string error;
    // A fatal failure returns from this helper only; the calling test goes on and fails at its
    // next step.
    ASSERT_TRUE(testing::MakeMedia(spec, dir, error)) << error;
  }

  long Size(const std::string& name) const {
    struct stat info;
    // A missing file gives -1, which no expected size can equal.
    return stat((dir + name).c_str(), &info) == 0 ? long(info.st_size) : -1;
  }
};

const std::vector<std::string> kMpeg4Mp3 = {"-c:v", "mpeg4", "-c:a", "libmp3lame"};

TEST_F(FfmpegCommandLines, SourceAnalysisListsEveryAudioTrackWithItsCopyWord) {
  struct Case {
    MediaSpec media;
    // Its length is also the number of audio tracks expected, so an empty list demands that no
    // item is found.
    std::vector<std::string> words;  // the stream-copy word found in each item
  };
  // AAC tracks are looked for under the word faad, the others under their codec's own name. The
  // words are searched as parts of the item, so "pcm" also matches pcm_s16le. The sources vary in
  // container, frame rate and track count, down to a clip without sound and a sound file without
  // picture.
  const Case cases[] = {
      {{"two.mkv", "25", "16:9", 2, {"-c:v", "mpeg4", "-c:a", "aac"}}, {"faad", "faad"}},
      {{"one.avi", "25", "4:3", 1, kMpeg4Mp3}, {"mp3"}},
      {{"two.ts", "30000/1001", "4:3", 2, {"-c:v", "mpeg2video", "-c:a", "mp2"}}, {"mp2", "mp2"}},
      {{"ac3.mp4", "24000/1001", "16:9", 1, {"-c:v", "mpeg4", "-c:a", "ac3"}}, {"ac3"}},
      {{"pcm.mov", "25", "4:3", 1, {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}}, {"pcm"}},
      {{"none.flv", "25", "4:3", 0, {"-c:v", "flv"}}, {}},
      {{"sound.mp3", "", "", 1, {"-c:a", "libmp3lame"}}, {"mp3"}},
  };
  for (const Case& c : cases) {
    Make(c.media);
    testing::RunResult run = Shim(" -i {work}" + c.media.file);
    EXPECT_EQ(run.code, 1) << "ffmpeg asks for an output, as the old builds did";
    std::vector<std::string> items = ReadFfmpegAudioItems(run.err);
    // Fatal, because the loop below indexes both lists with the same number.
    ASSERT_EQ(items.size(), c.words.size()) << run.err;
    for (size_t n = 0; n < items.size(); ++n) {
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test.
      EXPECT_EQ(items[n].rfind("Stream #0:", 0), 0u) << items[n];
      EXPECT_NE(items[n].find(c.words[n]), std::string::npos) << items[n];
    }
    EXPECT_NE(run.err.find("Input #0"), std::string::npos) << run.err;
  }
}

TEST_F(FfmpegCommandLines, PreRenderToHuffyuvAndPcm) {
  Make({"source.avi", "25", "4:3", 1, kMpeg4Mp3, 12});
  for (const char* audio :
       {" -acodec pcm_s32le -vcodec huffyuv -y -r ", " -acodec pcm_s32le -ac 6 -vcodec huffyuv -y -r "}) {
    // Both rounds write lossless.avi, and the -y in the line lets the second replace the first.
    testing::RunResult run = Shim(std::string("-i {work}source.avi") + audio + "25.000 {work}lossless.avi");
    ASSERT_EQ(run.code, 0) << run.err;
    // The stream descriptions hold no channel count, so for the line with -ac 6 this shows the
    // codecs but not the six channels.
    EXPECT_EQ(testing::StreamsOf(dir + "lossless.avi"), (Streams{"huffyuv,video,320,240", "pcm_s32le,audio"}));
  }
}

TEST_F(FfmpegCommandLines, AviMuxCopiesTheVideoAndEveryAudioFile) {
  Make({"movie.avi", "25", "4:3", 0, {"-c:v", "mpeg4"}, 12});
  Make({"audio1.ac3", "", "", 1, {"-c:a", "ac3"}, 12});
  Make({"audio2.mp3", "", "", 1, {"-c:a", "libmp3lame"}, 12});
  // The copy switches stand between the inputs, where ffmpeg itself would apply them to the input
  // that follows. ffmpeg would also pick just one audio stream by default, so finding both tracks
  // in the output shows that each was mapped.
  testing::RunResult run = Shim(
      "-i {work}movie.avi -vcodec copy  -i {work}audio1.ac3 -acodec copy  -i {work}audio2.mp3 -acodec copy  "
      "{work}out.avi");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testing::StreamsOf(dir + "out.avi"), (Streams{"mpeg4,video,320,240", "ac3,audio", "mp3,audio"}));
}

// One encode of the ffmpeg fallback or of the ffmpeg formats: its lines, the
// file it leaves and that file's streams.
struct Encode {
  const char* name;
  // Run in this order in one folder, because a second pass reads the log its first pass left.
  std::vector<std::string> lines;
  const char* file;
  // Compared in order, so the position of sound and picture within the file matters as well.
  Streams streams;
};

TEST_F(FfmpegCommandLines, FallbackReEncodes) {
  Make({"source.mkv", "25", "4:3", 1, {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, 12});
  // Cropping 8 on each side turns 320x240 into 304x224, which is then scaled to 288x208, the size
  // expected of the two-pass XviD row.
  const std::string crop = " -cropleft 8 -croptop 8 -cropright 8 -cropbottom 8 -s 288x208  -deinterlace ";
  // The results are named by codec and not by encoder: libxvid gives mpeg4 and libx264 gives h264.
  // Rows without the crop string keep the source's 320x240. The first row has no number after
  // -threads, which must not make the next switch its value.
  const Encode encodes[] = {
      {"XviD two pass, no thread count",
       {"-pass 1 -an -r 25.000 -threads  -i {work}source.mkv -vcodec libxvid -bf 2 -b 300000" + crop +
            "-y {work}movie.avi",
        "-pass 2 -an -r 25.000 -threads  -i {work}source.mkv -vcodec libxvid -bf 2 -b 300000" + crop +
            "-y {work}movie.avi"},
       "movie.avi",
       {"mpeg4,video,288,208"}},
      {"XviD constant quantizer",
       {"-an -threads 2 -i {work}source.mkv -vcodec libxvid -bf 2 -qscale 2.5  -r 25.000 -y {work}movie.avi"},
       "movie.avi",
       {"mpeg4,video,320,240"}},
      {"x264 two pass",
       {"-an -pass 1 -r 25.000 -threads 2 -i {work}source.mkv -vcodec libx264 -bf 3 -b 300000 -an -deblockalpha -1 "
        "-deblockbeta -1 -directpred 2 -refs 3 -subq 8 -mixed_refs -dct8x8 -o -y {work}movie.mp4",
        "-an -pass 2 -r 25.000 -threads 2 -i {work}source.mkv -vcodec libx264 -bf 3 -b 300000 -an -deblockalpha -1 "
        "-deblockbeta -1 -directpred 2 -refs 3 -subq 8 -mixed_refs -dct8x8 -o -y {work}movie.mp4"},
       "movie.mp4",
       {"h264,video,320,240"}},
      {"WMV two pass with sound",
       {"-i {work}source.mkv -vcodec wmv1 -b 172000 -acodec wmav2 -ac 2 -ab 128000 -ar 48000 -r 25.000 "
        "-passlogfile wmv_2pass -pass 1 -y {work}movie.wmv",
        "-i {work}source.mkv -vcodec wmv1 -b 172000 -acodec wmav2 -ac 2 -ab 128000 -ar 48000 -r 25.000 "
        "-passlogfile wmv_2pass -pass 2 -y {work}movie.wmv"},
       "movie.wmv",
       {"wmv1,video,320,240", "wmav2,audio"}},
  };
  for (const Encode& e : encodes) {
    for (const std::string& line : e.lines) {
      testing::RunResult run = Shim(line);
      // Stops the whole test, since a second pass cannot work without the log of a first that
      // failed.
      ASSERT_EQ(run.code, 0) << e.name << ": " << line << "\n" << run.err;
    }
    // Checked after the last line of a row, when the final pass has written the file. A mismatch
    // lets the remaining rows run.
    EXPECT_EQ(testing::StreamsOf(dir + e.file), e.streams) << e.name;
  }
}

TEST_F(FfmpegCommandLines, FormatEncodes) {
  Make({"source.avi", "25", "4:3", 1, kMpeg4Mp3, 12});
  const std::string mp3 = " -acodec libmp3lame -ac 2 -ab 128000 -ar 44100 ";
  const std::string pic = " -s 320x240 ";
  // Lines without -y write a file that no earlier line of this test has left, so a new row must
  // not reuse such a name before them. The huffyuv row crops 16 on the left and right, and 320 -
  // 32 gives its width of 288. The dv target sets the picture to 720x576 whatever the source's
  // size. The AUDIO rows map stream 0:1, the sound after the video at 0:0, so no video is
  // expected.
  const Encode encodes[] = {
      {"flv",
       {"-i {work}source.avi -vcodec flv -b 300000" + pic + "-pass 1 -r 25.000" + mp3 + "{work}movie.flv",
        "-i {work}source.avi -vcodec flv -b 300000" + pic + "-pass 2 -r 25.000" + mp3 + "-y {work}movie.flv"},
       "movie.flv",
       {"mp3,audio", "flv1,video,320,240"}},
      {"h264 High Quality",
       {"-i {work}source.avi -pass 1 -r 25.000 -threads  -vcodec libx264 -b 300000" + pic +
            "-qmin 10 -qmax 51 -an -partitions all -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -bf 3 "
            "-subq 7 -mixed_refs -dct8x8 -o -y {work}movie.mp4",
        "-i {work}source.avi -pass 2 -r 25.000 -acodec libfaac -ac 2 -ab 96000 -ar 44100  -threads  -vcodec libx264 "
        "-b 300000" +
            pic +
            "-qmin 10 -qmax 51 -partitions all -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -bf 3 -subq 7 "
            "-mixed_refs -dct8x8 -o -y {work}movie.mp4"},
       "movie.mp4",
       {"h264,video,320,240", "aac,audio"}},
      {"mpeg2video",
       {"-i {work}source.avi -vcodec mpeg2video -b 400000" + pic + "-an -pass 1 -r 25.000 {work}movie.mpeg",
        "-i {work}source.avi -vcodec mpeg2video -b 400000" + pic +
            "-pass 2 -r 25.000 -acodec mp2 -ac 2 -ab 128000 -ar 48000  -y {work}movie.mpeg"},
       "movie.mpeg",
       {"mpeg2video,video,320,240", "mp2,audio"}},
      {"huffyuv",
       {"-i {work}source.avi -vcodec huffyuv  -cropleft 16 -croptop 0 -cropright 16 -cropbottom 0 -r 25"
        " -acodec pcm_s16le -ac 2 -ar 48000  {work}movie.avi"},
       "movie.avi",
       {"huffyuv,video,288,240", "pcm_s16le,audio"}},
      {"snow",
       {"-i {work}source.avi -vcodec snow -pass 1 -cmp 2 -subcmp 2 -mbcmp 1 -qpel -vstrict=-2 -strict -2 -b 300000" +
            pic + "-pass 1 -r 25.000 -y {work}snow.avi",
        "-i {work}source.avi -vcodec snow -pass 2 -cmp 2 -subcmp 2 -mbcmp 1 -qpel -vstrict=-2 -strict -2 -b 300000" +
            pic + "-pass 2 -r 25.000" + mp3 + "-y {work}snow.avi"},
       "snow.avi",
       {"snow,video,320,240", "mp3,audio"}},
      {"dv",
       {"-i {work}source.avi -target dv -r 25 -acodec pcm_s16le -ac 2 -ar 48000  {work}movie.dv"},
       "movie.dv",
       {"dvvideo,video,720,576", "pcm_s16le,audio"}},
      {"AUDIO vorbis",
       {"-i {work}source.avi -map 0:1 -acodec vorbis -ac 2 -vol 256 -ab 128000 {work}audio.ogg"},
       "audio.ogg",
       {"vorbis,audio"}},
      {"AUDIO aac 5.1ch",
       {"-i {work}source.avi -map 0:1 -acodec libfaac -ac 6 -vol 256 -ab 128000 {work}audio.aac"},
       "audio.aac",
       {"aac,audio"}},
  };
  for (const Encode& e : encodes) {
    for (const std::string& line : e.lines) {
      testing::RunResult run = Shim(line);
      // The row's name and the line are printed because many rows share this check.
      ASSERT_EQ(run.code, 0) << e.name << ": " << line << "\n" << run.err;
    }
    EXPECT_EQ(testing::StreamsOf(dir + e.file), e.streams) << e.name;
  }
}

// Matroska's time base tells ffmpeg no norm: the rate on the line does.
TEST_F(FfmpegCommandLines, DvOfAMatroskaSourceTakesItsNormFromTheRate) {
  Make({"source.mkv", "25", "4:3", 1, {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, 12});
  // At 25 frames per second DV has 576 lines; the 30000/1001 norm would give 720x480.
  testing::RunResult run =
      Shim("-i {work}source.mkv -target dv -r 25 -acodec pcm_s16le -ac 2 -ar 48000  {work}movie.dv");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testing::StreamsOf(dir + "movie.dv"), (Streams{"dvvideo,video,720,576", "pcm_s16le,audio"}));
}

TEST_F(FfmpegCommandLines, RawYuvTakesThePictureSwitchesBeforeTheFileName) {
  Make({"source.avi", "25", "4:3", 0, {"-c:v", "mpeg4"}, 6});
  testing::RunResult run =
      Shim("-i {work}source.avi  -cropleft 0 -croptop 40 -cropright 0 -cropbottom 40 {work}movie.yuv");
  ASSERT_EQ(run.code, 0) << run.err;
  // Planar 4:2:0 takes one and a half bytes per pixel. Cropping 40 at top and bottom leaves 240 -
  // 80 = 160 lines, so six frames make 6 * 320 * 160 * 3 / 2 = 460800 bytes.
  EXPECT_EQ(Size("movie.yuv"), 6L * 320 * 160 * 3 / 2);
}

TEST_F(FfmpegCommandLines, StreamCopyOfTheChosenTrack) {
  Make({"source.mkv", "25", "16:9", 2, {"-c:v", "mpeg4", "-c:a", "libmp3lame"}, 12});
  // Stream 0 is the video, so the two audio tracks have the numbers 1 and 2.
  for (int track : {1, 2}) {
    const std::string name = "audio" + std::to_string(track) + "_ff.mp3";
    testing::RunResult run =
        Shim(" -i {work}source.mkv -vn -map [" + std::to_string(track) + ",0] -acodec copy {work}" + name);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(testing::StreamsOf(dir + name), (Streams{"mp3,audio"})) << name;
  }
  // The two tracks are different tones, so the copies differ.
  EXPECT_NE(Content("audio1_ff.mp3"), Content("audio2_ff.mp3"));
}

TEST_F(FfmpegCommandLines, WaveToStandardOutputForThePipe) {
  Make({"audio1.mp3", "", "", 1, {"-c:a", "libmp3lame"}, 12});
  testing::RunResult run = Shim("-i {work}audio1.mp3 -ac 2 -vol 256 -f wav -");
  ASSERT_EQ(run.code, 0) << run.err;
  // A plain wave header takes 44 bytes, so more than that means sound follows it. Being fatal, it
  // also keeps substr below from starting past the end.
  ASSERT_GT(run.out.size(), 44u);
  EXPECT_EQ(run.out.substr(0, 4), "RIFF");
  // Bytes 4 to 7 hold the size, which is left unchecked: a writer to a pipe cannot go back and
  // fill it in.
  EXPECT_EQ(run.out.substr(8, 4), "WAVE");
}

TEST_F(FfmpegCommandLines, ScriptInputGoesThroughTheRenderer) {
  Put("mkvmaudio.avs", "BlankClip(length=10)\r\n");
  testing::RunResult run = Shim("-vn -acodec copy -i {work}mkvmaudio.avs -f wav -");
  // The test takes one of two courses, depending on whether the renderer is there to run. Without
  // it, the shim must fail with a message saying so, and the rest of the test is skipped.
  if (access(testing::DistPath("bin/avsrender").c_str(), X_OK) != 0) {
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.err.find("the frameserver's renderer"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("is not installed"), std::string::npos) << run.err;
    // A reader at the other end of the pipe must not receive the beginning of a wave that never
    // follows.
    EXPECT_EQ(run.out, "");
    return;
  }
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 4), "RIFF");

  Put("movie.avs", "BlankClip(length=10, width=160, height=120)\r\n");
  // The 160x120 expected below comes from the script, and the sound from BlankClip, which has a
  // silent track by default.
  run = Shim("-i {work}movie.avs -acodec pcm_s32le -vcodec huffyuv -y -r 24.000 {work}lossless.avi");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testing::StreamsOf(dir + "lossless.avi"), (Streams{"huffyuv,video,160,120", "pcm_s32le,audio"}));

  // The renderer's own message reaches the caller, and the run fails.
  Put("broken.avs", "NoSuchFunction()\r\n");
  run = Shim("-i {work}broken.avs -y {work}broken.avi");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("NoSuchFunction"), std::string::npos) << run.err;
}

TEST_F(FfmpegCommandLines, RefusalsNameTheProblem) {
  Make({"source.avi", "25", "4:3", 0, {"-c:v", "mpeg4"}, 3});
  // The -8 has to be taken as the value of -cropleft, although it begins with a dash like a
  // switch.
  testing::RunResult run = Shim("-i {work}source.avi -cropleft -8 -y {work}out.avi");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("ffmpeg.exe: -cropleft needs a whole number"), std::string::npos) << run.err;
  // The source is valid and the line has -y, so a file here would mean that the encode had started
  // regardless.
  EXPECT_FALSE(Exists("out.avi"));
}

}  // namespace
}  // namespace tolvana
