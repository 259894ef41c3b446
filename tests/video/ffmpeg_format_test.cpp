// The direct ffmpeg formats: the batch file and lines of each of the 26
// formats, their bitrates and audio switches, and real encodes of a tiny
// source through exe/BeSweet/ffmpeg.exe moved into the output folder.
#include <gtest/gtest.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/encoding_job.h"
#include "job/movie_check.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/ffmpeg_format_encode.h"
#include "video/ffmpeg_test_window.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

// Runs RunFfmpegFormatEncode() for one chosen format after another and compares the batch file,
// the job record, the log and the finished movie with what is expected. A test sets gadgets and
// the job record first, since the encode takes its input from that shared state and writes its
// results back there. The first tests point toolsDir at a folder without programs, so that batch
// lines can be compared without an encode. The later ones call MakeSource(), let ffmpeg run and
// follow the result from the work folder to the output folder. Choose() has to come before each
// run, and changes to the frame rate after it.
class FfmpegFormatTest : public testing::FfmpegTest {
 protected:
  // The base SetUp() has to run first, because the output folder is made inside its dir_.
  void SetUp() override {
    FfmpegTest::SetUp();
    outputDir = dir_ + "out/";
    ASSERT_TRUE(CreateDirectory(outputDir));
    gui::SetText(GadgetOutputName, "film");
    // The audio rate comes off the common rate in the batch lines: 3596 - 128 = 3468 kbit/s,
    // written as "-b 3468000".
    gui::SetText(GadgetAudioBitrateValue1, "128");
    // Both sizes feed the expected rates. At two seconds of film, the 100000 bytes of audio are
    // 400 kbit/s, the gap between 3996 and 3596, so changing either size shifts nearly all "-b"
    // numbers below.
    ThisJob().size.targetSizeBytes = 1000000.0f;
    // The common rate is the target less the audio: 3596 kbit/s; the whole
    // target gives 3996.
    ThisJob().audio1SizeBytes = 100000.0f;
  }
  // Selects a format and undoes what an earlier run left in the job. The frame rate must be set
  // again because dv and huffyuv rewrite it ("25.000" becomes "25"), and the "left over" text
  // shows whether the encode really replaces the audio switches, even where they end up empty.
  void Choose(const std::string& entry) {
    gui::SetText(GadgetFfmpegEncoding, entry);
    ThisJob().source.fpsText = "25.000";
    ThisJob().ffmpegAudioOptions = "left over";
  }
  // The job log, which lies in the output folder.
  std::string Log() const { return testing::ReadFile(JobLogPath()); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
};

// The expected lines are templates: T, S and W are placeholders for the paths of the run, and a
// line has to go through Expected() before it is compared with the batch file.
const std::string ff = "\"T/BeSweet/ffmpeg.exe\" -i \"S\" ";
const std::string ffThreads = "\"T/BeSweet/ffmpeg.exe\" -threads 2 -i \"S\" ";
// The blanks at both ends count, since lines are compared as whole strings. Joined with " -pass 1"
// this gives two blanks in a row, and tidying them here would break the match.
const std::string pic = " -s 288x224 ";
const std::string mp3 = " -acodec libmp3lame -ac 2 -ab 128000 -ar 44100 ";
const std::string mp2 = " -acodec mp2 -ac 2 -ab 128000 -ar 48000 ";
const std::string aac = " -acodec libfaac -ac 2 -ab 128000 -ar 44100 ";
const std::string wma = " -acodec wmav2 -ac 2 -ab 128000 -ar 48000 ";
const std::string pcm = " -acodec pcm_s16le -ac 2 -ar 48000 ";
// Fits the second h264 pass alone. The first pass has "-an" between "-qmax 51" and "-partitions",
// so it is spelled out in the table.
const std::string x264Tail =
    " -qmin 10 -qmax 51 -partitions all -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -bf 3 -subq 7 "
    "-mixed_refs -dct8x8 -o -y \"W/movie.mp4\"";

// One format and all that its run must leave behind. The batch name is given separately because it
// can't be derived from the entry: msmpeg4 writes ffmpeg_msmpeg.bat, and both h264 entries write
// ffmpeg_h264.bat.
struct FormatCase {
  std::string entry;
  std::string batch;
  std::string audio;  // ffmpegAudioOptions afterwards
  std::vector<std::string> lines;
};

// The codec formats: a first pass without sound (with or without "-y") and a second with it.
FormatCase CodecFormat(const std::string& codec, const std::string& batch, bool replacingFirst,
                       const std::string& audio, const std::string& file) {
  // These formats start from the common rate, so the picture gets (3596 - 128) * 1000 = 3468000
  // bit/s in both passes.
  const std::string video = ff + "-vcodec " + codec + " -b 3468000" + pic;
  return {codec,
          batch,
          audio,
          {video + " -an -pass 1 -r 25.000 " + (replacingFirst ? "-y " : "") + "\"W/" + file + "\"",
           video + " -pass 2 -r 25.000" + audio + " -y \"W/" + file + "\""}};
}

// An extraction is a single line without any picture switches. It leaves ffmpegAudioOptions empty,
// as its codec and channels are written directly into the line. The "0:1" follows from audio track
// item 1, and the "-ab" is there for flac too.
FormatCase Extraction(const std::string& entry, const std::string& batch, const std::string& codec,
                      const std::string& channels, const std::string& file) {
  return {entry,
          batch,
          "",
          {ff + "-map 0:1 -acodec " + codec + " -ac " + channels + " -vol 256 -ab 128000 \"W/" + file + "\""}};
}

// Every format, written by runs whose tools folder holds no programs: the
// probe finds nothing and ffmpeg does not start.
TEST_F(FfmpegFormatTest, BatchFileOfEachFormat) {
  toolsDir = dir_ + "no-tools/";
  ThisJob().source.sourcePath = dir_ + "source.mkv";
  // Three picture rates occur here. flv and the CodecFormat rows use 3596 - 128 = 3468; mpeg4,
  // xvid, h264 and wmv use the whole target, 3996 - 128 = 3868; snow takes the audio off twice,
  // 3868 - 128 = 3740. The formats dv, huffyuv and yuv carry no "-b" at all, and dv and huffyuv
  // show the shortened rate "-r 25".
  const FormatCase cases[] = {
      {"flv",
       "ffmpeg_flv.bat",
       mp3,
       {ff + "-vcodec flv -b 3468000" + pic + " -pass 1 -r 25.000" + mp3 + " \"W/movie.flv\"",
        ff + "-vcodec flv -b 3468000" + pic + " -pass 2 -r 25.000" + mp3 + " -y \"W/movie.flv\""}},
      {"mpeg4",
       "ffmpeg_mpeg4.bat",
       mp3,
       {ffThreads + "-vcodec mpeg4 -b 3868000" + pic + " -an -bf 2 -pass 1 -r 25.000 -y \"W/movie.avi\"",
        ffThreads + "-vcodec mpeg4 -b 3868000" + pic + " -bf 2 -pass 2 -r 25.000" + mp3 + " -y \"W/movie.avi\""}},
      {"xvid",
       "ffmpeg_xvid.bat",
       mp3,
       {ffThreads + "-vcodec libxvid -b 3868000" + pic + " -bf 2 -pass 1 -r 25.000" + mp3 + " -y \"W/movie.avi\"",
        ffThreads + "-vcodec libxvid -b 3868000" + pic + " -bf 2 -pass 2 -r 25.000" + mp3 + " -y \"W/movie.avi\""}},
      {"h264 High Quality",
       "ffmpeg_h264.bat",
       aac,
       {ff + "-pass 1 -r 25.000 -threads 2 -vcodec libx264 -b 3868000" + pic +
            " -qmin 10 -qmax 51 -an -partitions all -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -bf 3 "
            "-subq 7 -mixed_refs -dct8x8 -o -y \"W/movie.mp4\"",
        ff + "-pass 2 -r 25.000" + aac + " -threads 2 -vcodec libx264 -b 3868000" + pic + x264Tail}},
      {"h264 Fast",
       "ffmpeg_h264.bat",
       aac,
       {ffThreads + "-vcodec libx264 -b 3868000" + pic + " -qmin 10 -qmax 51" + aac +
        "-directpred 2 -refs 3 -bf 3 -subq 8 -threads 0 -r 25.000 -y \"W/movie.mp4\""}},
      {"wmv8",
       "ffmpeg_wmv8.bat",
       wma,
       {ff + "-vcodec wmv2 -b 3868000" + pic + " -an -pass 1 -r 25.000 -passlogfile wmv_2pass \"W/movie.wmv\"",
        ff + "-vcodec wmv2 -b 3868000" + pic + " -pass 2 -r 25.000" + wma +
            " -passlogfile wmv_2pass -y \"W/movie.wmv\""}},
      {"wmv7",
       "ffmpeg_wmv7.bat",
       wma,
       {ff + "-vcodec wmv1 -b 3868000" + pic + " -an -pass 1 -r 25.000 -passlogfile wmv_2pass \"W/movie.wmv\"",
        ff + "-vcodec wmv1 -b 3868000" + pic + " -pass 2 -r 25.000" + wma +
            " -passlogfile wmv_2pass -y \"W/movie.wmv\""}},
      CodecFormat("msmpeg4", "ffmpeg_msmpeg.bat", true, mp3, "movie.avi"),
      CodecFormat("msmpeg4v2", "ffmpeg_msmpeg4v2.bat", false, mp3, "movie.avi"),
      CodecFormat("mpeg2video", "ffmpeg_mpeg2video.bat", false, mp2, "movie.mpeg"),
      CodecFormat("mpeg1video", "ffmpeg_mpeg1video.bat", true, mp2, "movie.mpg"),
      {"dv", "ffmpeg_dv.bat", pcm, {ff + "-target dv -r 25" + pcm + " \"W/movie.dv\""}},
      {"huffyuv", "ffmpeg_huffyuv.bat", pcm, {ff + "-vcodec huffyuv " + pic + " -r 25" + pcm + " \"W/movie.avi\""}},
      CodecFormat("rv10", "ffmpeg_rv10.bat", false, mp3, "movie.rm"),
      CodecFormat("mjpeg", "ffmpeg_mjpeg.bat", true, mp3, "movie.avi"),
      {"snow",
       "ffmpeg_snow.bat",
       mp3,
       {ff + "-vcodec snow -pass 1 -cmp 2 -subcmp 2 -mbcmp 1 -qpel -vstrict=-2 -strict -2 -b 3740000" + pic +
            " -pass 1 -r 25.000 -y \"W/movie.avi\"",
        ff + "-vcodec snow -pass 2 -cmp 2 -subcmp 2 -mbcmp 1 -qpel -vstrict=-2 -strict -2 -b 3740000" + pic +
            " -pass 2 -r 25.000" + mp3 + " -y \"W/movie.avi\""}},
      {"yuv", "ffmpeg_yuv.bat", "", {ff + pic + "\"W/movie.yuv\""}},
      Extraction("AUDIO aac 2ch", "ffmpeg_AUDIO_aac_2ch.bat", "libfaac", "2", "audio.aac"),
      Extraction("AUDIO aac 5.1ch", "ffmpeg_AUDIO_aac_51ch.bat", "libfaac", "6", "audio.aac"),
      Extraction("AUDIO ac3 2ch", "ffmpeg_AUDIO_ac3_2ch.bat", "ac3", "2", "audio.ac3"),
      Extraction("AUDIO ac3 5.1ch", "ffmpeg_AUDIO_ac3_51ch.bat", "ac3", "6", "audio.ac3"),
      Extraction("AUDIO flac 2ch", "ffmpeg_AUDIO_flac_2ch.bat", "flac", "2", "audio.flac"),
      Extraction("AUDIO flac 5.1ch", "ffmpeg_AUDIO_flac_51ch.bat", "flac", "6", "audio.flac"),
      Extraction("AUDIO mp2", "ffmpeg_AUDIO_mp2.bat", "mp2", "2", "audio.mp2"),
      Extraction("AUDIO mp3", "ffmpeg_AUDIO_mp3.bat", "libmp3lame", "2", "audio.mp3"),
      Extraction("AUDIO vorbis", "ffmpeg_AUDIO_vorbis.bat", "vorbis", "2", "audio.ogg"),
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // Without this the count of one below would fail from the second format on. The underscore in
    // the pattern keeps the probe's ffmpeglenght.bat out of both the deletion and the count.
    for (const DirectoryEntry& e : ListDirectory(dir_, "ffmpeg_*.bat")) DeleteFile(dir_ + e.name);
    // A fresh log for each format, so that a line or failure found below can't stem from an
    // earlier one.
    DeleteFile(JobLogPath());
    Choose(c.entry);
    RunFfmpegFormatEncode();
    // Exactly one batch file: a format that also wrote under a second name would be noticed here,
    // while the comparison of lines looks at the expected name alone.
    EXPECT_EQ(ListDirectory(dir_, "ffmpeg_*.bat").size(), 1u);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Expected(line));
    EXPECT_EQ(ReadTextLines(dir_ + c.batch), expected);
    EXPECT_EQ(ThisJob().ffmpegAudioOptions, c.audio);
    // The lines go to the log as they stand, except those of dv.
    for (const std::string& line : expected) EXPECT_EQ(Logged(" " + line + "\r\n"), c.entry != "dv") << line;
    // The searched text stops before the file name, which differs between the formats.
    EXPECT_TRUE(Logged("FFmpeg Encoding FAILED: FFmpeg left no ")) << "ffmpeg did not start";
  }
}

// Covers how the chosen bitrate, the audio bitrate and the track change videoBitrate and the batch
// lines. Each row looks for one telling piece of a line instead of the whole batch.
TEST_F(FfmpegFormatTest, BitratesAndAudioOfTheChoices) {
  toolsDir = dir_ + "no-tools/";
  ThisJob().source.sourcePath = dir_ + "source.mkv";
  // A row holds the window's choices, then the bitrate text the job keeps, then a fragment that
  // must occur in the batch.
  struct RateCase {
    const char* name;
    const char* entry;
    bool specify;          // "Specify Bitrate" with "800kb"
    const char* audio;     // GadgetAudioBitrateValue1
    int track;             // item of GadgetAudioTrack1 (0 "NONE")
    const char* bitrate;   // videoBitrate afterwards
    const char* contains;  // in a batch line
  };
  // With "800kb" specified, flv keeps the number 800 and mpeg4 the text itself, yet both give 800
  // - 128 = 672 for the picture. wmv7 adds the audio first, 800 + 128 = 928, and takes it off
  // again for "-b 800000". snow ignores the choice: 3996 - 128 = 3868, less 128 once more is 3740.
  // For wmv8 an audio rate of 5 lowers the picture by just 5, to 3991, while the sound is written
  // with "-ab 96000".
  const RateCase cases[] = {
      {"no audio track: no sound, the rate still less the audio", "flv", false, "128", 0, "3596",
       "-b 3468000 -s 288x224  -pass 1 -r 25.000 -an  \""},
      {"specified, common part: its number", "flv", true, "128", 1, "800", "-b 672000 "},
      {"specified, total: the text", "mpeg4", true, "128", 1, "800kb", "-b 672000 "},
      {"specified, with audio: plus the audio", "wmv7", true, "128", 1, "928", "-b 800000 "},
      {"specified, less audio: not consulted", "snow", true, "128", 1, "3868", "-b 3740000 "},
      {"WMA below 16 kbit/s", "wmv8", false, "5", 1, "3996",
       "-b 3991000 -s 288x224  -pass 2 -r 25.000 -acodec wmav2 -ac 2 "
       "-ab 96000 -ar 48000  -passlogfile"},
      {"MP3 at a low rate", "msmpeg4", false, "5", 1, "3596", "-b 3591000 "},
      {"extraction of track item 2", "AUDIO mp3", false, "192", 2, "3596",
       "-map 0:2 -acodec libmp3lame -ac 2 "
       "-vol 256 -ab 192000 "},
      {"extraction with no track", "AUDIO flac 2ch", false, "192", 0, "3596", "-map 0:0 -acodec flac"},
  };
  // Set once for all rows. Those without "Specify Bitrate" must come out with the computed rate,
  // which shows that this text is then ignored.
  gui::SetText(GadgetBitrate, "800kb");
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const DirectoryEntry& e : ListDirectory(dir_, "ffmpeg_*.bat")) DeleteFile(dir_ + e.name);
    gui::SetState(GadgetSpecifyBitrate, c.specify ? 1 : 0);
    gui::SetText(GadgetAudioBitrateValue1, c.audio);
    gui::SetState(GadgetAudioTrack1, c.track);
    Choose(c.entry);
    RunFfmpegFormatEncode();
    EXPECT_EQ(ThisJob().videoBitrate, c.bitrate);
    // The table doesn't name the batch file, so it is found by pattern. The assertion on the count
    // must come before batches[0] is used.
    const std::vector<DirectoryEntry> batches = ListDirectory(dir_, "ffmpeg_*.bat");
    ASSERT_EQ(batches.size(), 1u);
    const std::vector<std::string> lines = ReadTextLines(dir_ + batches[0].name);
    ASSERT_FALSE(lines.empty());
    bool found = false;
    // One matching line is enough, because some fragments occur in a single pass: the audio
    // switches of wmv8 stand in the second line only.
    for (const std::string& line : lines) found = found || line.find(c.contains) != std::string::npos;
    EXPECT_TRUE(found) << lines[0];
    // A video format without a track says so, or ffmpeg would take the source's sound.
    if (c.track == 0)
      EXPECT_EQ(ThisJob().ffmpegAudioOptions, std::string(c.entry).rfind("AUDIO", 0) == 0 ? "" : " -an ");
  }
}

// The encode itself rewrites fpsText for dv and huffyuv: "23.976023" becomes "23.976" and "25.000"
// becomes "25", while "30.000" stays. flv runs through the same rates as a counter-check and must
// leave every text as it was.
TEST_F(FfmpegFormatTest, DvAndHuffyuvTakeTheRatesOfTheirNorms) {
  toolsDir = dir_ + "no-tools/";
  const std::pair<const char*, const char*> rates[] = {
      {"29.97", "29.970"}, {"29.970", "29.970"}, {"23.976023", "23.976"}, {"25.000", "25"}, {"30.000", "30.000"}};
  for (const char* entry : {"dv", "huffyuv", "flv"}) {
    for (const auto& [before, after] : rates) {
      SCOPED_TRACE(std::string(entry) + " " + before);
      Choose(entry);
      // Has to follow Choose(), which sets the rate to "25.000".
      ThisJob().source.fpsText = before;
      RunFfmpegFormatEncode();
      EXPECT_EQ(ThisJob().source.fpsText, std::string(entry) == "flv" ? before : after);
    }
  }
}

// Separates two ways of ending without a batch: a refused source type stops before the probe, an
// unknown entry after it.
TEST_F(FfmpegFormatTest, SourcesFfmpegCannotReadAndUnknownFormatsGiveNothing) {
  toolsDir = dir_ + "no-tools/";
  Choose("flv");
  // For these types the run returns after the bitrate is stored, so videoBitrate is filled
  // although no probe batch appears.
  for (int type : {1, 3, 8, 10, 81, 82}) {
    SCOPED_TRACE(type);
    ThisJob().source.sourceType = type;
    RunFfmpegFormatEncode();
    EXPECT_EQ(ThisJob().videoBitrate, "3596") << "the bitrate is computed first";
    EXPECT_FALSE(FileExists(dir_ + "ffmpeglenght.bat")) << "nothing is probed";
  }
  // Type 4 gets past the check on the source, so that what follows depends on the entry alone.
  // "FLV" differs from a known entry in case only.
  ThisJob().source.sourceType = 4;
  Choose("FLV");
  RunFfmpegFormatEncode();
  EXPECT_TRUE(FileExists(dir_ + "ffmpeglenght.bat"));
  EXPECT_TRUE(ListDirectory(dir_, "ffmpeg_*.bat").empty()) << "entries are matched exactly";
  // An unknown entry ends silently, with no failure line in the log.
  EXPECT_EQ(Log(), "");
}

// ---- real encodes ----

TEST_F(FfmpegFormatTest, EncodesMovedIntoTheOutputFolder) {
  MakeSource();
  gui::SetText(GadgetAudioBitrateValue1, "96");
  // Problem and track have defaults, so a row names them only when a fault is expected or no track
  // is chosen.
  struct EncodeCase {
    const char* entry;
    const char* file;  // in the output folder
    const char* video;
    const char* size;  // "WxH", "" for no video
    const char* audio;
    const char* problem = "";  // what the movie check finds wrong
    int track = 1;             // item of GadgetAudioTrack1 (0 "NONE")
  };
  const EncodeCase cases[] = {
      {"flv", "film.flv", "flv1", "288x224", "mp3"},
      {"xvid", "film.avi", "mpeg4", "288x224", "mp3"},
      {"h264 High Quality", "film.mp4", "h264", "288x224", "aac"},
      {"h264 Fast", "film.mp4", "h264", "288x224", "aac"},
      // No track chosen: no sound, though the source has one.
      {"h264 Fast", "film.mp4", "h264", "288x224", "", "", 0},
      {"flv", "film.flv", "flv1", "288x224", "", "", 0},
      {"wmv8", "film.wmv", "wmv2", "288x224", "wmav2"},
      {"mpeg2video", "film.mpeg", "mpeg2video", "288x224", "mp2"},
      {"huffyuv", "film.avi", "huffyuv", "288x224", "pcm_s16le"},
      // FFmpeg's DV muxer drops the last frames, for which the sound of this
      // source is a little short of a DV frame's: the check tells it.
      {"dv", "film.dv", "dvvideo", "720x576", "pcm_s16le", "its video plays 1.920 s, not the source's 2.000 s"},
      {"AUDIO flac 2ch", "film.flac", "", "", "flac"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " track " + std::to_string(c.track));
    // Several rows share a result name, such as film.mp4 for three of them, and an existing output
    // is not replaced. A leftover file would keep the new movie in the work folder and be probed
    // in its place.
    DeleteFile(outputDir + c.file);
    gui::SetState(GadgetAudioTrack1, c.track);
    Choose(c.entry);
    ThisJob().source.sourceAspect = "4:3";
    RunFfmpegFormatEncode();
    const std::string file = outputDir + c.file;
    // Stops the test here with the job log as its message, since all probes below need the file.
    ASSERT_TRUE(FileExists(file)) << Log();
    EXPECT_EQ(testing::Probe(file, "codec_name"), c.video);
    // The "x" is added only where a size is expected. An extraction must therefore give two empty
    // answers, and any width or height would show up as a difference.
    const std::string size = testing::Probe(file, "width") + (*c.size ? "x" : "") + testing::Probe(file, "height");
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(testing::Probe(file, "codec_name", "a:0"), c.audio);
    // The leading "0" keeps std::stod from throwing when ffprobe prints nothing: the result is
    // then 0 and the next check fails in an orderly way. "2.000000" becomes "02.000000", still 2.
    const double seconds = std::stod("0" + testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                                                "format=duration", "-of", "default=nw=1:nk=1", file})
                                               .out);
    // The tolerance is a little under four frames at 25 frames per second, wide enough for the
    // 1.920 s of the dv row.
    EXPECT_NEAR(seconds, 2.0, 0.15);
    // The job's movie check reads the movie and finds it whole; an audio
    // extraction is no movie to check.
    EXPECT_EQ(ThisJob().muxedMoviePath, *c.size ? file : "");
    // 50 frames at 25 per second are the two seconds of the source, the length the check holds the
    // movie against.
    ThisJob().source.frameCountText = "50";
    // Must come before the check, or a failure from an earlier row would be read as this movie's.
    ClearJobFailure();
    CheckFinalMovie();
    if (*c.problem)
      EXPECT_NE(RunningJobFailureText().find(c.problem), std::string::npos) << RunningJobFailureText();
    else
      EXPECT_FALSE(RunningJobFailed()) << RunningJobFailureText() << "\n" << Log();
  }
  ClearJobFailure();
  gui::SetState(GadgetAudioTrack1, 1);
}

// FFmpeg opens its output before it finds the rate too low for Motion JPEG
// and leaves it empty: that is no movie for the output folder.
TEST_F(FfmpegFormatTest, AnEmptyResultFailsTheEncodeAndStaysInTheWorkFolder) {
  MakeSource();
  ThisJob().size.targetSizeBytes = 170000.0f;  // about 160 kbit/s for the picture
  Choose("mjpeg");
  RunFfmpegFormatEncode();
  EXPECT_FALSE(FileExists(outputDir + "film.avi"));
  // The empty file must still be there, as the failure text tells the user that it stays in the
  // work folder.
  EXPECT_TRUE(FileExists(ThisJob().workDir + "movie.avi"));
  EXPECT_EQ(FileSize(ThisJob().workDir + "movie.avi"), 0);
  EXPECT_TRUE(Logged("FFmpeg Encoding FAILED: FFmpeg left an empty movie.avi\r\n")) << Log();
  EXPECT_EQ(RunningJobFailure(), "FFmpeg left an empty movie.avi; it stays in the work folder");
  // With no movie path set, later steps of the job have no result to take up.
  EXPECT_EQ(ThisJob().muxedMoviePath, "");
  ClearJobFailure();
}

TEST_F(FfmpegFormatTest, AnOutputOfThatNameIsNotReplaced) {
  MakeSource();
  // The path is relative to dir_, so this is the very name the encode wants in outputDir.
  WriteLines("out/film.yuv", {"kept"});
  Choose("yuv");
  RunFfmpegFormatEncode();
  EXPECT_EQ(ReadTextLines(outputDir + "film.yuv"), std::vector<std::string>{"kept"});
  // Raw 4:2:0 video has one luma byte per pixel and half as much again for chroma: 288 * 224 * 3 /
  // 2 = 96768 bytes a frame, times 50 frames. The size proves that the encode was complete and
  // only the move was refused.
  EXPECT_EQ(FileSize(ThisJob().workDir + "movie.yuv"), 288 * 224 * 3 / 2 * 50) << "the result stays in the work folder";
  EXPECT_TRUE(Logged("FFmpeg Encoding: " + outputDir +
                     "film.yuv exists; the result stays in the work folder as "
                     "movie.yuv\r\n"));
  // The job fails, so that the work folder with the result is kept.
  EXPECT_EQ(RunningJobFailure(),
            outputDir + "film.yuv exists; the result stays in the work folder as " + ThisJob().workDir + "movie.yuv");
}

}  // namespace
}  // namespace tolvana
