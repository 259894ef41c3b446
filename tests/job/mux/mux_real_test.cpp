// Real muxes through the laid-out tools: Debian's mkvmerge and our MP4Box and
// tsMuxeR, on an H.264 stream, AAC and AC-3 tracks, subtitles and chapters
// made at test time; the results read back with ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/job_stages.h"
#include "job/job_test_window.h"
#include "job/log/job_log_full_batch.h"
#include "job/mux/mux_final_output.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "mux_test_window.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {
namespace {

// Returns ffprobe's report on streams, chapters and format as JSON. Text that does not parse gives
// a discarded value instead of an exception, because of the final false.
nlohmann::json Probe(const std::string& file) {
  std::string text;
  Run("/usr/bin/ffprobe", {"-v", "error", "-show_streams", "-show_chapters", "-show_format", "-of", "json", file},
      &text);
  return nlohmann::json::parse(text, nullptr, false);
}

// Works on any object with a "tags" member: streams, chapters and the format. Both levels are
// checked first, because reading an absent key of a const JSON object is not allowed. An absent
// tag gives an empty string, so a comparison fails with a readable message.
std::string Tag(const nlohmann::json& stream, const char* tag) {
  return stream.contains("tags") && stream["tags"].contains(tag) ? stream["tags"][tag].get<std::string>() : "";
}

// Lets MuxFinalOutput run the real tools on short media and checks what arrives in the output
// folder. SetUp prepares a full MKV or MP4 case, and the tests change the container, the encoder
// or single inputs.
class RealMuxTest : public MuxTest {
 protected:
  void SetUp() override {
    MuxTest::SetUp();
    const char* dist = std::getenv("TOLVANA_DIST");
    // Must come before the next line, as a std::string cannot be built from a null pointer. A
    // fatal failure in SetUp also keeps the test body from running.
    ASSERT_NE(nullptr, dist);
    matroskaDir = std::string(dist) + "/exe/matroska/";
    gui::SetText(GadgetResizer, "NONE");
    ThisJob().source.sourceWidthText = "320";
    ThisJob().source.sourceHeightText = "240";
    gui::SetText(GadgetAudioTrack1, "1");
    gui::SetText(GadgetAudioTrack2, "2");
    gui::SetState(GadgetDelayHandling, 2);
    // Two seconds at 25 frames make 50 frames of bare H.264. The picture is 4:3, while the MKV and
    // MP4 tests expect 16:9, so a match shows that the muxer wrote the aspect and did not copy the
    // stream's.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "libx264", "-preset", "ultrafast",
            "-f", "h264", work + "movie.264"});
    Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=2", "-c:a", "aac", work + "audio1.aac"});
    Ffmpeg({"-f", "lavfi", "-i", "sine=f=660:d=2", "-c:a", "ac3", work + "audio2.ac3"});
    WriteFileBytes(work + "sub.srt", "1\r\n00:00:00,000 --> 00:00:01,000\r\nHello\r\n\r\n");
    // Both chapters start inside the two-second movie, at 0 and 1 second.
    WriteFileBytes(work + "chapters.txt",
                   "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Intro\r\nCHAPTER02=00:00:01.000\r\nCHAPTER02NAME=Main\r\n");
    ThisJob().audioOutput1 = "audio1.aac";
    ThisJob().audioOutput2 = "audio2.ac3";
    audioLanguage1 = "eng";
    audioLanguage2 = "fre";
    // Only the first track is delayed. Tests read it back as a start time of 0.12 seconds, with
    // 0.0 for the second track as the counter-check.
    ThisJob().audioDelayMs1 = 120;
    chapterFile = work + "chapters.txt";
    externalSubtitleList = "\"" + work + "sub.srt\"";
  }

  // Streams of the output by type, in order.
  static std::vector<nlohmann::json> Streams(const nlohmann::json& probe, const char* type) {
    std::vector<nlohmann::json> found;
    for (const auto& stream : probe["streams"])
      if (stream["codec_type"] == type) found.push_back(stream);
    return found;
  }

  // The display aspect as a number ("427:240" is 16:9 to a pixel).
  static double DisplayAspect(const nlohmann::json& video) {
    // A stream without the field counts as "0:1", which gives 0 and so fails any aspect check
    // without dividing by zero.
    const std::string ratio = video.value("display_aspect_ratio", "0:1");
    // atof stops at the colon, so "427:240" gives 427, and the second call starts just behind the
    // colon at 240. The result 1.7792 is 0.0014 off 16:9, within the 0.005 the checks allow.
    return std::atof(ratio.c_str()) / std::atof(ratio.c_str() + ratio.find(':') + 1);
  }

  // tsMuxeR's job file carries no aspect: the stream's own (4:3) stays.
  void ExpectVideoAndAudio(const nlohmann::json& probe, double aspect = 16.0 / 9) {
    const auto video = Streams(probe, "video");
    // Guards video[0] below. A failed ASSERT leaves only this helper, and the calling test goes on
    // after it.
    ASSERT_EQ(1u, video.size());
    EXPECT_EQ("h264", video[0]["codec_name"]);
    EXPECT_EQ("25/1", video[0]["r_frame_rate"]);
    EXPECT_NEAR(aspect, DisplayAspect(video[0]), 0.005);
    const auto audio = Streams(probe, "audio");
    ASSERT_EQ(2u, audio.size());
    // The order counts as well: the first job track must be the first audio stream in the file.
    EXPECT_EQ("aac", audio[0]["codec_name"]);
    EXPECT_EQ("eng", Tag(audio[0], "language"));
    EXPECT_EQ("ac3", audio[1]["codec_name"]);
    EXPECT_EQ("fre", Tag(audio[1], "language"));
  }

  // The output folder's names besides the job log.
  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    // The job log always lies in this folder, so it is left out and an empty result means that no
    // movie arrived.
    for (const auto& entry : ListDirectory(output, "*.*"))
      if (entry.name != "movie.log") names.push_back(entry.name);
    return names;
  }
};

TEST_F(RealMuxTest, H264WithTwoTracksSubtitlesAndChaptersIntoMkv) {
  audioTrackName1 = "Director";
  MuxFinalOutput();
  // Stops here if no movie came out, since probing an absent file would only add confusing
  // failures.
  ASSERT_EQ(std::vector<std::string>{"movie.mkv"}, OutputNames());
  const nlohmann::json probe = Probe(output + "movie.mkv");
  ExpectVideoAndAudio(probe);
  const auto audio = Streams(probe, "audio");
  EXPECT_EQ("Director", Tag(audio[0], "title"));
  EXPECT_NEAR(0.12, std::atof(audio[0]["start_time"].get<std::string>().c_str()), 0.005);
  EXPECT_NEAR(0.0, std::atof(audio[1]["start_time"].get<std::string>().c_str()), 0.005);
  const auto subtitles = Streams(probe, "subtitle");
  ASSERT_EQ(1u, subtitles.size());
  EXPECT_EQ("subrip", subtitles[0]["codec_name"]);
  // An ASSERT, because the next line reads the second chapter.
  ASSERT_EQ(2u, probe["chapters"].size());
  EXPECT_EQ("Main", Tag(probe["chapters"][1], "title"));
  EXPECT_EQ("Done with Tolvana 0.98.3 https://tolvana.example.org ", Tag(probe["format"], "title"));
  const auto log = LogMessages();
  ASSERT_EQ(2u, log.size());
  // Checks only how the command begins. The full text is covered by the prepare-only tests.
  EXPECT_EQ(0u, log[0].find("\"" + matroskaDir + "mkvmerge.exe\" -o \"" + work + "movie.mkv\""));
  // The size comes from the file in its final place and must equal the one in the log, byte for
  // byte.
  const std::string size = std::to_string(FileSize(output + "movie.mkv"));
  EXPECT_EQ("Final Muxed size:        " + size + " bytes", log[1]);
}

TEST_F(RealMuxTest, TakenMkvNameGivesTheDatedNameAndKeepsTheOldFile) {
  WriteFileBytes(output + "movie.mkv", "an earlier movie");
  MuxFinalOutput();
  EXPECT_EQ("an earlier movie", ReadFileBytes(output + "movie.mkv"));
  const auto names = OutputNames();
  ASSERT_EQ(2u, names.size());
  // Picks whichever name is not the old file, so the order of the listing does not matter here.
  const std::string dated = names[0] == "movie.mkv" ? names[1] : names[0];
  // The dated name is ten digits and an underscore before the usual name.
  EXPECT_TRUE(std::regex_match(dated, std::regex("[0-9]{10}_movie\\.mkv"))) << dated;
  ExpectVideoAndAudio(Probe(output + dated));
  // The muxed file is moved out of the work folder, not copied, even when it needs another name.
  EXPECT_FALSE(FileExists(work + "movie.mkv"));
}

TEST_F(RealMuxTest, FailedMkvMuxLogsMinusOneAndMovesNothing) {
  // mkvmerge cannot open this input, so the mux yields no movie. The log still gets its size line,
  // with -1 in place of a size.
  ThisJob().audioOutput2 = "missing.ac3";
  MuxFinalOutput();
  EXPECT_EQ("Final Muxed size:        -1 bytes", LogMessages().back());
  EXPECT_TRUE(OutputNames().empty());
}

TEST_F(RealMuxTest, H264WithTwoTracksSubtitlesAndChaptersIntoMp4) {
  gui::SetText(GadgetContainer, "MP4");
  MuxFinalOutput();
  ASSERT_EQ(std::vector<std::string>{"movie.mp4"}, OutputNames());
  // After a mux that ran, the job names the _full file, while the movie in the output folder has
  // the plain name.
  EXPECT_EQ("movie_full.mp4", ThisJob().outputFileName);
  const nlohmann::json probe = Probe(output + "movie.mp4");
  ExpectVideoAndAudio(probe);
  const auto audio = Streams(probe, "audio");
  EXPECT_NEAR(0.12, std::atof(audio[0]["start_time"].get<std::string>().c_str()), 0.005);
  const auto subtitles = Streams(probe, "subtitle");
  ASSERT_EQ(1u, subtitles.size());
  // MP4 has no SubRip track type, so the .srt is stored as MP4 timed text, which ffprobe calls
  // mov_text.
  EXPECT_EQ("mov_text", subtitles[0]["codec_name"]);
  EXPECT_EQ(2u, probe["chapters"].size());
}

TEST_F(RealMuxTest, Mp4ForAnIphoneCarriesItsBrand) {
  gui::SetText(GadgetContainer, "MP4");
  gui::SetText(GadgetProfile, "iPhone");
  MuxFinalOutput();
  // The brand is read back from the finished file, which shows that the profile reached MP4Box and
  // took effect.
  EXPECT_EQ("M4VP", Tag(Probe(output + "movie.mp4")["format"], "major_brand"));
}

TEST_F(RealMuxTest, H264WithAacInMp4AndAc3IntoM2ts) {
  gui::SetText(GadgetContainer, "M2TS");
  // The AAC track as the audio stage leaves it, in an MP4 file.
  Ffmpeg({"-i", work + "audio1.aac", "-c", "copy", work + "audio1.mp4"});
  ThisJob().audioOutput1 = "audio1.mp4";
  MuxFinalOutput();
  // The AAC has to be taken out of its MP4 before tsMuxeR can use it. The second file has the name
  // that M2tsAudioLine writes into m2ts.meta for track 1.
  EXPECT_TRUE(FileExists(work + "audio_enc_1.mp4"));
  EXPECT_TRUE(FileExists(work + "audio_enc_1_track1.aac"));
  ASSERT_EQ(std::vector<std::string>{"movie.m2ts"}, OutputNames());
  const nlohmann::json probe = Probe(output + "movie.m2ts");
  ExpectVideoAndAudio(probe, 4.0 / 3);
  // BDAV packets: 4 bytes of time code before each 188-byte packet.
  const std::string bytes = ReadFileBytes(output + "movie.m2ts");
  // Makes sure that the two sync bytes read below lie inside the file.
  ASSERT_GT(bytes.size(), 400u);
  // 4 + 188 = 192 bytes per packet, so the file must be a whole number of them. The transport
  // stream's sync byte 0x47, the letter G, then stands at 4 and at 4 + 192 = 196.
  EXPECT_EQ(0u, bytes.size() % 192);
  EXPECT_EQ('G', bytes[4]);
  EXPECT_EQ('G', bytes[196]);
}

TEST_F(RealMuxTest, TakenM2tsNameGivesTheDatedName) {
  gui::SetText(GadgetContainer, "M2TS");
  // tsMuxeR writes straight into the output folder, so a taken name has to be settled before it
  // starts or the old movie would be overwritten.
  WriteFileBytes(output + "movie.m2ts", "an earlier movie");
  Ffmpeg({"-i", work + "audio1.aac", "-c", "copy", work + "audio1.mp4"});
  ThisJob().audioOutput1 = "audio1.mp4";
  MuxFinalOutput();
  EXPECT_EQ("an earlier movie", ReadFileBytes(output + "movie.m2ts"));
  const auto names = OutputNames();
  ASSERT_EQ(2u, names.size());
  // Relies on the listing giving the name that starts with a digit before movie.m2ts.
  EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9]{10}_movie\\.m2ts"))) << names[0];
  ExpectVideoAndAudio(Probe(output + names[0]), 4.0 / 3);
}

TEST_F(RealMuxTest, SplitMkvGoesStraightIntoTheOutputFolder) {
  // Two slices of 1 MB. The larger stream below replaces the one from SetUp, which is too short to
  // need a second part.
  ThisJob().size.sliceCount = 2;
  ThisJob().size.mediaSizeMb = 1;
  // About 3.5 MB of video, so that mkvmerge makes more than one part of 1 MB.
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-t", "6", "-c:v", "libx264", "-preset", "ultrafast",
          "-qp", "0", "-g", "25", "-f", "h264", work + "movie.264"});
  MuxFinalOutput();
  // The exact list also shows that no unsplit movie.mkv is left beside the parts, whose numbers
  // mkvmerge adds itself.
  EXPECT_EQ((std::vector<std::string>{"movie-001.mkv", "movie-002.mkv"}), OutputNames());  // at most two files
  EXPECT_EQ(1u, LogMessages().size());                                                     // the command; no size line
}

// Follows the work name movie.mkv_pre.mkv to its end: the movie arrives as movie.mkv and the work
// file is gone.
TEST_F(RealMuxTest, XvidAviIntoMkvArrivesUnderTheFinalName) {
  gui::SetText(GadgetEncoder, "XviD");
  Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "mpeg4", work + "movie.avi"});
  ThisJob().encodedVideoFile = "movie.avi";
  MuxFinalOutput();
  EXPECT_EQ(std::vector<std::string>{"movie.mkv"}, OutputNames());
  EXPECT_FALSE(FileExists(work + "movie.mkv_pre.mkv"));
  const auto video = Streams(Probe(output + "movie.mkv"), "video");
  ASSERT_EQ(1u, video.size());
  EXPECT_EQ("mpeg4", video[0]["codec_name"]);
  EXPECT_NEAR(16.0 / 9, DisplayAspect(video[0]), 0.005);
}

// A WMV encode is not muxed: its movie.wmv is moved as it is, beside a
// taken name under the dated one.
TEST_F(RealMuxTest, WmvEncodeIsMovedAsItIs) {
  gui::SetText(GadgetContainer, "WMV");
  gui::SetText(GadgetEncoder, "WMV");
  WriteFileBytes(work + "movie.wmv", "the encoded movie");
  MuxFinalOutput();
  EXPECT_EQ("the encoded movie", ReadFileBytes(output + "movie.wmv"));
  // "the encoded movie" is 17 characters long, so the logged size is that of the unchanged file.
  EXPECT_EQ("Final Muxed size:        17 bytes", LogMessages().back());
  // The first call moved the work file away, so it is written anew. The different text tells the
  // two movies apart afterwards.
  WriteFileBytes(work + "movie.wmv", "the next movie");
  MuxFinalOutput();
  EXPECT_EQ("the encoded movie", ReadFileBytes(output + "movie.wmv"));
  const auto names = OutputNames();
  ASSERT_EQ(2u, names.size());
  EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9]{10}_movie\\.wmv"))) << names[0];
  EXPECT_EQ("the next movie", ReadFileBytes(output + names[0]));
  // The job must point to the dated file, not to the older movie under the plain name.
  EXPECT_EQ(output + names[0], ThisJob().muxedMoviePath);
}

// A "Prepare Phase Only" job leaves fullbatch.bat, which the batch runner
// runs by hand: it makes the movie in the work folder.
TEST_F(RealMuxTest, PreparedFullBatchRunsByHand) {
  gui::SetState(GadgetPrepareOnly, 1);
  // Goes before WriteFullBatch, so the mux command is already prepared when the full batch is
  // written.
  MuxFinalOutput();
  WriteFullBatch();
  EXPECT_TRUE(OutputNames().empty());
  // Set before the start, because the started program inherits the environment as it is then.
  // SetUp has already checked that TOLVANA_DIST exists.
  setenv("TOLVANA_APPDIR", std::getenv("TOLVANA_DIST"), 1);
  // Waits for the batch to end, as the movie is probed right after.
  const int started = StartProgram(work + "fullbatch.bat", "", work, programWait | programHide);
  ASSERT_NE(0, started);
  CloseProgram(started);
  // The movie is looked for in the work folder, since the batch runs the mux but does not move its
  // result.
  ExpectVideoAndAudio(Probe(work + "movie.mkv"));
}

}  // namespace
}  // namespace tolvana::testing
