// The command lines of the three muxers and m2ts.meta, as a "Prepare Phase
// Only" job leaves them: logged, in muxing.bat, nothing run or moved.
#include "job/mux/mux_command_lines.h"

#include <gtest/gtest.h>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/job_test_window.h"
#include "job/mux/mux_final_output.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "mux_test_window.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {
namespace {

// Pins how the rate text becomes a fraction. A rate near a thousand-and-first fraction gets that
// one: 23.976025 is 24000/1001 (23.976024). Others become thousandths over 1000, so 12.5 gives
// 12500/1000 and 24.800358 gives 24800/1000. A change other than "NONE" overrides the rate, and
// its first two comma fields are the fraction: "30000,1001,x" gives 30000/1001, with the third
// field dropped.
TEST(MkvDurationSwitch, ByTheFrameRateText) {
  struct Case {
    const char* fps;
    const char* keep;
    const char* change;
    // The switch carries its own leading and trailing space, and the keep text follows it
    // unchanged. Pieces can thus be joined without separators, which is why the full command lines
    // below show double spaces.
    const char* expected;
  };
  const Case cases[] = {
      {"29.970", "", "NONE", " --default-duration 0:30000/1001fps "},
      {"23.976", "", "NONE", " --default-duration 0:24000/1001fps "},
      {"25.000", "", "NONE", " --default-duration 0:25000/1000fps "},
      {"30.000", "--engage keep_bitstream_ar_info ", "NONE",
       " --default-duration 0:30000/1000fps --engage keep_bitstream_ar_info "},
      {"59.940", "", "NONE", " --default-duration 0:60000/1001fps "},
      {"15", "", "NONE", " --default-duration 0:15000/1000fps "},
      // The rates as the frameserver writes them into frame.txt: exact.
      {"25.000000", "", "NONE", " --default-duration 0:25000/1000fps "},
      {"23.976025", "", "NONE", " --default-duration 0:24000/1001fps "},
      {"29.970030", "", "NONE", " --default-duration 0:30000/1001fps "},
      {"59.940060", "", "NONE", " --default-duration 0:60000/1001fps "},
      {"47.952049", "", "NONE", " --default-duration 0:48000/1001fps "},
      {"119.880119", "", "NONE", " --default-duration 0:120000/1001fps "},
      {"50.000000", "", "NONE", " --default-duration 0:50000/1000fps "},
      {"12.500000", "", "NONE", " --default-duration 0:12500/1000fps "},
      // A rate of neither kind keeps its thousandths.
      {"24.800358", "", "NONE", " --default-duration 0:24800/1000fps "},
      {"29.970", "", "24000,1001", " --default-duration 0:24000/1001fps "},
      {"25.000", "--engage keep_bitstream_ar_info ", "30000,1001,x",
       " --default-duration 0:30000/1001fps --engage keep_bitstream_ar_info "},
  };
  // The change is printed next to the rate because 29.970 and 25.000 each stand in more than one
  // row.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, MkvDurationSwitch(c.fps, c.keep, c.change)) << c.fps << " " << c.change;
}

TEST(M2tsFpsParameter, ByTheFrameRateText) {
  const std::pair<const char*, const char*> cases[] = {{"29.970", ", fps=29.97"},
                                                       {"23.976", ", fps=23.976"},
                                                       {"25.000", ", fps=25"},
                                                       {"59.940", ", fps=59.94"},
                                                       {"59.940060", ", fps=59.94"},
                                                       {"119.880119", ", fps=119.88"},
                                                       {"47.952049", ", fps=47.952"},
                                                       {"30.000", ", fps=30"},
                                                       {"50.000000", ", fps=50"},
                                                       {"12.500000", ", fps=12.5"},
                                                       {"", ", fps=0"}};
  for (const auto& [fps, expected] : cases) EXPECT_EQ(expected, M2tsFpsParameter(fps)) << fps;
}

// Runs MuxFinalOutput with the prepare-only gadget on, so the result is read from muxing.bat,
// m2ts.meta and the log messages. The tests compare mostly whole texts, so a changed space or
// order of switches in the production code shows up here.
class PreparedMuxTest : public MuxTest {
 protected:
  // The base set-up goes first, so the values below are laid over its defaults. The tests then
  // change just what their case needs.
  void SetUp() override {
    MuxTest::SetUp();
    gui::SetState(GadgetPrepareOnly, 1);
    gui::SetText(GadgetResizer, "NONE");
    ThisJob().source.sourceWidthText = "720";
    ThisJob().source.sourceHeightText = "576";
    gui::SetText(GadgetAudioTrack1, "1");
    // The content is no real H.264 stream. That is enough, because no muxer opens the file in a
    // prepare-only job.
    WriteFileBytes(work + "movie.264", "video");
  }
  // Reads the raw bytes, so the tests see the line ends too: CRLF after the MKV and MP4 commands,
  // none after the M2TS one.
  std::string Batch() const { return ReadFileBytes(work + "muxing.bat"); }
  // Nothing but the files the test made and the job's own files.
  void ExpectNothingMuxed() const {
    // A movie written or moved into the output folder would be a second entry.
    EXPECT_EQ(1u, ListDirectory(output, "*.*").size());  // the job log
  }
};

TEST_F(PreparedMuxTest, X264InMkv) {
  ThisJob().audioOutput1 = "audio1.ac3";
  gui::SetText(GadgetMovieTitle, "My Film");
  MuxFinalOutput();
  // mkvmerge applies track options to the input file that follows them, so the order matters:
  // duration, name and aspect stand before movie.264, language and default flag before audio1.ac3.
  // No language is set, which gives "und". The aspect 1.777778 is 16:9 to six decimals, not the
  // 720/576 = 1.25 of the source size.
  const std::string command = "\"" + matroskaDir + "mkvmerge.exe\" -o \"" + work +
                              "movie.mkv\" --default-duration 0:25000/1000fps  --track-name -1:\"movie\" "
                              "--aspect-ratio -1:1.777778 \"" +
                              work +
                              "movie.264\" --language -1:und "
                              "--default-track -1:yes \"" +
                              work + "audio1.ac3\"  --title \"My Film\"";
  // The batch and the log get the same command, and only the batch adds the line end.
  EXPECT_EQ(command + "\r\n", Batch());
  EXPECT_EQ(std::vector<std::string>{command}, LogMessages());
  ExpectNothingMuxed();
}

// Turns on the optional pieces together to pin their order: global options such as split and
// chapters before the video, then the audio tracks, then the subtitles and the title. Just the
// first audio track gets the default flag, and the second has no track name because none is set.
TEST_F(PreparedMuxTest, X264InMkvWithEveryPiece) {
  ThisJob().audioOutput1 = "audio1.aac";
  ThisJob().audioOutput2 = "audio2.ac3";
  audioTrackName1 = "Director";
  audioLanguage2 = "fre";
  gui::SetText(GadgetAudioTrack2, "2");
  // With a width and height given, --display-dimensions 0:1024x576 takes the place of the
  // --aspect-ratio seen in the plainer case.
  gui::SetText(GadgetMuxWidth, "1024");
  gui::SetText(GadgetMuxHeight, "576");
  gui::SetState(GadgetKeepBitstreamAr, 1);
  chapterFile = work + "chapters.txt";
  // The list holds paths that are already quoted, and it goes into the command as it stands.
  externalSubtitleList = "\"" + work + "a.srt\"";
  // Two slices of 700 MB become --split 700M --split-max-files 2.
  ThisJob().size.sliceCount = 2;
  ThisJob().size.mediaSizeMb = 700;
  MuxFinalOutput();
  // No movie title was entered, so the program's own closing title is used, including its trailing
  // space.
  EXPECT_EQ("\"" + matroskaDir + "mkvmerge.exe\" -o \"" + work +
                "movie.mkv\" --default-duration 0:25000/1000fps --engage keep_bitstream_ar_info "
                " --display-dimensions 0:1024x576  --track-name -1:\"movie\"  --split 700M --split-max-files 2 "
                "--chapters \"" +
                work + "chapters.txt\" \"" + work +
                "movie.264\"  --track-name -1:\"Director\" "
                "--language -1:und --default-track -1:yes \"" +
                work + "audio1.aac\" --language -1:fre \"" + work + "audio2.ac3\"  \"" + work +
                "a.srt\"  --title \"Done with Tolvana 0.98.3 https://tolvana.example.org \"\r\n",
            Batch());
}

// An XviD movie is muxed to movie.mkv_pre.mkv first, not to movie.mkv. Its command has no
// --default-duration, unlike the x264 one.
TEST_F(PreparedMuxTest, XvidInMkvNamesTheWorkFile) {
  gui::SetText(GadgetEncoder, "XviD");
  ThisJob().audioOutput1 = "audio1.mp3";
  // The command takes this AVI as its video. The movie.264 that SetUp wrote stays unused.
  ThisJob().encodedVideoFile = "movie.avi";
  MuxFinalOutput();
  EXPECT_EQ("\"" + matroskaDir + "mkvmerge.exe\" -o \"" + work +
                "movie.mkv_pre.mkv\" --track-name -1:\"movie\" "
                "--aspect-ratio -1:1.777778 \"" +
                work + "movie.avi\" --language -1:und --default-track -1:yes \"" + work +
                "audio1.mp3\"  --title \"Done with Tolvana 0.98.3 https://tolvana.example.org \"\r\n",
            Batch());
}

// An iPod profile adds -ipod at the front. An x264 movie is written as movie_full.mp4, while the
// XviD case below writes plain movie.mp4.
TEST_F(PreparedMuxTest, X264InMp4) {
  gui::SetText(GadgetContainer, "MP4");
  gui::SetText(GadgetProfile, "iPod 320");
  ThisJob().audioOutput1 = "audio1.aac";
  MuxFinalOutput();
  // The aspect follows the closing quote of the video path, but the language stands inside the
  // quotes of the audio path. The rate is passed as its text, 25.000, not as a fraction as for
  // mkvmerge.
  const std::string command = "\"" + matroskaDir + "MP4Box.exe\" -ipod  -add \"" + work +
                              "movie.264\":par=1.777778  -add \"" + work +
                              "audio1.aac:lang=und\"  -fps 25.000 -new \"" + work + "movie_full.mp4\"";
  EXPECT_EQ(command + "\r\n", Batch());
  EXPECT_EQ(std::vector<std::string>{command}, LogMessages());
  EXPECT_EQ("movie", ThisJob().outputFileName);  // only a mux that ran names the _full file
  ExpectNothingMuxed();
}

TEST_F(PreparedMuxTest, XvidInMp4WithSplitAndChapters) {
  gui::SetText(GadgetContainer, "MP4");
  gui::SetText(GadgetEncoder, "XviD");
  ThisJob().audioOutput1 = "audio1.aac";
  ThisJob().encodedVideoFile = "movie.avi";
  chapterFile = "/c/ch.txt";
  // MP4Box takes the split size in kilobytes: 700 MB x 1024 = 716800. Unlike in the MKV command,
  // the slice count does not appear.
  ThisJob().size.sliceCount = 2;
  ThisJob().size.mediaSizeMb = 700;
  ThisJob().source.fpsText = "23.976";
  MuxFinalOutput();
  EXPECT_EQ("\"" + matroskaDir + "MP4Box.exe\" -add \"" + work +
                "movie.avi\":par=1.777778  -chap \"/c/ch.txt\"  -add \"" + work +
                "audio1.aac:lang=und\" -splits 716800 -fps 23.976 -new \"" + work + "movie.mp4\"\r\n",
            Batch());
}

// tsMuxeR gets its tracks through a job file, so two texts are checked: m2ts.meta with the options
// and one line per track, and the command that names it. The job file is written even though
// nothing is run.
TEST_F(PreparedMuxTest, M2tsOfOneFileWithAnAc3Track) {
  gui::SetText(GadgetContainer, "M2TS");
  ThisJob().audioOutput1 = "audio1.ac3";
  audioLanguage1 = "eng";
  MuxFinalOutput();
  EXPECT_EQ(
      "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --vbv-len=500\r\n"
      "V_MPEG4/ISO/AVC,\"" +
          work +
          "movie.264\", fps=25, insertSEI, contSPS\r\n"
          "A_AC3, \"" +
          work + "audio1.ac3\", timeshift=0, lang=eng\r\n",
      ReadFileBytes(work + "m2ts.meta"));
  // The target lies in the output folder itself, whereas the MKV and MP4 commands above write into
  // the work folder.
  const std::string command =
      "\"" + matroskaDir + "tsMuxeR.exe\" \"" + work + "m2ts.meta\" \"" + output + "movie.m2ts\"";
  EXPECT_EQ(command, Batch());  // no line end
  // Here the log gets a heading before the command, which the other muxers do not write.
  EXPECT_EQ((std::vector<std::string>{"Muxing with tsMuxeR", command}), LogMessages());
  ExpectNothingMuxed();
}

TEST_F(PreparedMuxTest, M2tsSplitAndAudioTypes) {
  gui::SetText(GadgetContainer, "M2TS");
  gui::SetText(GadgetAudioTrack2, "2");
  ThisJob().audioOutput1 = "audio1.mp3";
  ThisJob().audioOutput2 = "audio2.ogg";  // tsMuxeR is given no Vorbis: no line
  // With two slices the MUXOPT line ends in --split-size=4479MB, and --vbv-len=500 from the
  // unsplit case is gone.
  ThisJob().size.sliceCount = 2;
  ThisJob().size.mediaSizeMb = 4479;
  ThisJob().source.fpsText = "29.970";
  MuxFinalOutput();
  // An unset language leaves "lang=" empty here, where the MKV and MP4 commands write "und".
  EXPECT_EQ(
      "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr --split-size=4479MB\r\n"
      "V_MPEG4/ISO/AVC,\"" +
          work +
          "movie.264\", fps=29.97, insertSEI, contSPS\r\n"
          "A_MP3, \"" +
          work + "audio1.mp3\", timeshift=0, lang=\r\n",
      ReadFileBytes(work + "m2ts.meta"));
}

TEST_F(PreparedMuxTest, M2tsWithAFrameRateChangeUsesTheNewRate) {
  gui::SetText(GadgetContainer, "M2TS");
  // The new rate is a fraction in the gadget and a decimal in the job file: 24000/1001 =
  // 23.976024, cut to 23.976. The source rate stays at 25, so finding 23.976 shows that the change
  // won.
  gui::SetText(GadgetChangeFpsValue, "24000,1001");
  MuxFinalOutput();
  EXPECT_NE(std::string::npos, ReadFileBytes(work + "m2ts.meta").find("\", fps=23.976, insertSEI"));
}

// HCenc's MPEG-2 stream: mkvmerge takes it into MKV, tsMuxeR as an MPEG-2
// track into M2TS; neither MP4's muxer nor VirtualDubMod takes it, and the
// mux fails saying so instead of leaving no movie unsaid.
TEST_F(PreparedMuxTest, HcencStreamInEachContainer) {
  // Written beside the movie.264 from SetUp. The expected lines name the .m2v, so picking the
  // wrong stream fails the test.
  WriteFileBytes(work + "movie.m2v", "video");
  ThisJob().audioOutput1 = "audio1.ac3";
  struct Case {
    const char* container;
    const char* written;  // a line of muxing.bat or m2ts.meta ("" none)
    const char* file;     // the file written, or the reason of the refusal
  };
  const Case cases[] = {
      {"MKV", "--aspect-ratio -1:1.777778 \"{work}movie.m2v\" --language -1:und", "muxing.bat"},
      {"M2TS", "V_MPEG-2, \"{work}movie.m2v\", fps=25\r\nA_AC3, \"{work}audio1.ac3\"", "m2ts.meta"},
      {"MP4", "", "no muxer of the MP4 container takes HCenc's MPEG-2 stream {work}movie.m2v (MKV, M2TS and AVI do)"},
      {"AVI", "",
       "the AVI muxer VirtualDubMod does not take HCenc's MPEG-2 stream {work}movie.m2v (AviMux_Gui and DivXMuxer do)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.container);
    // Each pass starts without the traces of the one before. A failure left by the MP4 row would
    // let the AVI row pass unearned, and a muxing.bat left by an accepted row would break the
    // check that a refusal writes none.
    ClearJobFailure();
    DeleteFile(work + "muxing.bat");
    DeleteFile(work + "m2ts.meta");
    gui::SetText(GadgetContainer, c.container);
    gui::SetText(GadgetEncoder, "HCenc");
    gui::SetText(GadgetMuxTool, "VirtualDubMod");
    // Stops the whole test if the window did not take the encoder's name, as the rows would then
    // check another encoder's path.
    ASSERT_EQ("HCenc", gui::GetText(GadgetEncoder));
    MuxFinalOutput();
    // The table holds literals, but the work folder is known only at run time. Each "{work}", six
    // characters long, is replaced until none is left.
    const auto withWork = [&](std::string text) {
      for (std::size_t at; (at = text.find("{work}")) != std::string::npos;) text.replace(at, 6, work);
      return text;
    };
    // An empty written text marks a refusal row, whose file field then holds the reason instead of
    // a file name.
    if (*c.written) {
      EXPECT_FALSE(RunningJobFailed()) << RunningJobFailureText();
      EXPECT_NE(std::string::npos, ReadFileBytes(work + c.file).find(withWork(c.written)))
          << ReadFileBytes(work + c.file);
    } else {
      EXPECT_TRUE(RunningJobFailed());
      const std::string reason = withWork(c.file);
      const std::string failure = RunningJobFailureText();
      // Compares just the end of the failure text, so words may stand before the reason. With 120
      // characters of failure and 90 of reason it takes the part from 30 on. The min keeps the
      // subtraction from wrapping below zero when the failure is the shorter text; the comparison
      // then fails normally.
      EXPECT_EQ(reason, failure.substr(failure.size() - std::min(failure.size(), reason.size())));
      // A refused mux stops before it writes a batch or a VirtualDubMod job file.
      EXPECT_FALSE(FileExists(work + "muxing.bat"));
      EXPECT_FALSE(FileExists(work + "VirtualDubMod.vcf"));
    }
    ExpectNothingMuxed();
  }
}

// The extension alone picks the codec name, since none of these files exists for the function to
// look into. An empty result means that the track gets no line in m2ts.meta.
TEST(M2tsAudioLine, ByTheExtension) {
  const std::string work = "/w/";
  EXPECT_EQ("A_AC3, \"/w/a.ac3\", timeshift=0, lang=eng", M2tsAudioLine(work, "a.ac3", "eng", 1));
  // For an .mp4 track the line names the raw AAC taken out of it, not the .mp4 itself. The last
  // argument, the track number, goes into that name: 2 gives audio_enc_2_track1.aac.
  EXPECT_EQ("A_AAC, \"/w/audio_enc_2_track1.aac\", timeshift=0, lang=", M2tsAudioLine(work, "a.mp4", "", 2));
  EXPECT_EQ("A_DTS, \"/w/a.dts\", timeshift=0, lang=ger", M2tsAudioLine(work, "a.dts", "ger", 1));
  for (const char* file : {"a.mp3", "a.mpa", "a.mp2"})
    EXPECT_EQ("A_MP3, \"/w/" + std::string(file) + "\", timeshift=0, lang=", M2tsAudioLine(work, file, "", 1));
  // The match is by exact case, so "a.AC3" gets no line, and neither does a bare .aac: AAC is
  // expected inside an .mp4.
  for (const char* file : {"a.AC3", "a.ogg", "a.aac", ""}) EXPECT_EQ("", M2tsAudioLine(work, file, "", 1)) << file;
}

}  // namespace
}  // namespace tolvana::testing
