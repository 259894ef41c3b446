// The source section of the audio script: each rule of source kind and
// options, the delay read from the file name, and what the track's input
// becomes.
#include <gtest/gtest.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_pipeline.h"
#include "audio/track_source_selection.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"

namespace tolvana::testing {
namespace {

// A result of 0 has two meanings: the name says 0ms, or it holds no usable delay because the word
// (x 40ms.ac3), the number (delay.ac3) or its digits (abcms) are missing. The source section tells
// the two apart, writing DelayAudio(0.0000) for the first and no line for the second. The word
// matches in either case, and a plus sign is accepted.
TEST(DelayFromFileName, ReadsTheNumberBetweenDelayAndMs) {
  const struct {
    const char* name;
    int delay;
  } cases[] = {
      {"movie delay -80ms.ac3", -80},
      {"movie DELAY 120ms.dts", 120},
      {"movie delay 0ms.ac3", 0},
      {"audio1_ff.ac3", 0},
      {"x delay +25ms.mp2", 25},
      {"x delay 40ms.wav", 40},
      {"delay.ac3", 0},
      {"x 40ms.ac3", 0},
      {"movie delay abcms.ac3", 0},
      {"/films/a delay -1500ms.lpcm", -1500},
  };
  for (const auto& c : cases) EXPECT_EQ(DelayFromFileName(c.name), c.delay) << c.name;
}

// One run of the conversion for one track. The letter that opens a name groups the rows of one
// rule. Paths stand as placeholders because the folders are unique to each test and known only
// when it runs.
struct SourceCase {
  const char* name;
  int track;
  int sourceType;
  bool dssAudio, ffmpegSource, lossless;
  // Empty in the container rows, whose audio is still inside the source file.
  const char* input;               // the track's input as the intake left it
  const char* choice;              // the track combo's text ({src} for a user's file)
  const char* source;              // sourcePath under {src}
  // Compared whole and in order; an empty list demands an empty section, as for x.aac.
  std::vector<std::string> lines;  // the source section
  const char* inputAfter;
  // In milliseconds, while the script line is in seconds with four decimals: -80 becomes -0.0800.
  // It is also 0 where the rule reads no delay, as for track 2 through DirectShow with x delay
  // 10ms.ac3.
  int delay;
};

// Rows with several options on fix which one wins: lossless beats FFmpegSource (D), and beats
// DirectShow audio for track 1 (K is off). In C the demuxed line is still written and the lossless
// line follows it; in AviSynth a bare clip expression sets the implicit last clip, so the later
// line is the one that further filters work on. The same holds for the Import line after
// NicAC3Source.
const SourceCase sourceCases[] = {
    {"A ac3 with delay",
     1,
     0,
     false,
     false,
     false,
     "movie delay -80ms.ac3",
     "1 ac3",
     "movie.mpg",
     {"NicAC3Source(\"{work}movie delay -80ms.ac3\")", "DelayAudio(-0.0800)"},
     "movie delay -80ms.ac3",
     -80},
    {"A capital extension",
     1,
     1,
     false,
     false,
     false,
     "x.AC3",
     "1 ac3",
     "movie.vob",
     {"NicAC3Source(\"{work}x.AC3\")"},
     "x.AC3",
     0},
    {"A dts, delay word in capitals",
     1,
     2,
     false,
     false,
     false,
     "movie DELAY 120ms.dts",
     "1",
     "m.ts",
     {"NicDTSSource(\"{work}movie DELAY 120ms.dts\")", "DelayAudio(0.1200)"},
     "movie DELAY 120ms.dts",
     120},
    {"A zero delay",
     1,
     3,
     false,
     false,
     false,
     "movie delay 0ms.ac3",
     "1",
     "m.mpg",
     {"NicAC3Source(\"{work}movie delay 0ms.ac3\")", "DelayAudio(0.0000)"},
     "movie delay 0ms.ac3",
     0},
    {"A no delay in the name",
     1,
     8,
     false,
     false,
     false,
     "audio1_ff.ac3",
     "1",
     "m.mpg",
     {"NicAC3Source(\"{work}audio1_ff.ac3\")"},
     "audio1_ff.ac3",
     0},
    {"A mpa", 1, 6, false, false, false, "x.mpa", "1", "m.mpg", {"NicMPG123Source(\"{work}x.mpa\")"}, "x.mpa", 0},
    {"A m2a", 1, 81, false, false, false, "x.m2a", "1", "m.mpg", {"NicMPG123Source(\"{work}x.m2a\")"}, "x.m2a", 0},
    {"A lpcm", 1, 0, false, false, false, "x.lpcm", "1", "m.mpg", {"NicLPCMSource(\"{work}x.lpcm\")"}, "x.lpcm", 0},
    {"A wav", 1, 0, false, false, false, "x.wav", "1", "m.mpg", {"WavSource(\"{work}x.wav\")"}, "x.wav", 0},
    {"A flac", 1, 0, false, false, false, "x.flac", "1", "m.mpg", {"bassAudioSource(\"{work}x.flac\")"}, "x.flac", 0},
    {"A ogg through DirectShow",
     1,
     0,
     false,
     false,
     false,
     "x.ogg",
     "1",
     "m.mpg",
     {"DirectShowSource(\"{work}x.ogg\")"},
     "x.ogg",
     0},
    {"A unlisted extension writes nothing", 1, 0, false, false, false, "x.aac", "1", "m.mpg", {}, "x.aac", 0},
    {"A with a script as the track",
     1,
     0,
     false,
     false,
     false,
     "x.ac3",
     "{src}track.avs",
     "m.mpg",
     {"NicAC3Source(\"{work}x.ac3\")", "Import(\"{src}track.avs\")"},
     "track.avs",
     0},
    {"A track 2 with delay",
     2,
     0,
     false,
     false,
     false,
     "y delay 30ms.ac3",
     "2",
     "m.mpg",
     {"NicAC3Source(\"{work}y delay 30ms.ac3\")", "DelayAudio(0.0300)"},
     "y delay 30ms.ac3",
     30},
    {"B container read whole",
     1,
     4,
     false,
     false,
     false,
     "",
     "1",
     "film delay 40ms.mkv",
     {"DirectShowSource(\"{src}film delay 40ms.mkv\",fps={fps},convertfps=true,video=false)", "DelayAudio(0.0400)"},
     "film delay 40ms.mkv",
     40},
    {"C lossless after the demuxed line",
     1,
     1,
     false,
     false,
     true,
     "x.ac3",
     "1",
     "m.vob",
     {"NicAC3Source(\"{work}x.ac3\")",
      "DirectShowSource(\"{work}lossless.avi\",fps={fps},convertfps=true,video=false)"},
     "lossless.avi",
     0},
    {"D lossless with FFmpegSource",
     1,
     4,
     false,
     true,
     true,
     "",
     "1",
     "film.mkv",
     {"DirectShowSource(\"{work}lossless.avi\",fps={fps},convertfps=true,video=false)"},
     "lossless.avi",
     0},
    {"E container without a stream copy reads the source",
     1,
     4,
     false,
     true,
     false,
     "",
     "1",
     "film.mkv",
     {"DirectShowSource(\"{src}film.mkv\",fps={fps},convertfps=true,video=false)"},
     "film.mkv",
     0},
    {"E other kinds read the source",
     1,
     0,
     false,
     true,
     false,
     "x.ac3",
     "1",
     "m.mpg",
     {"DirectShowSource(\"{src}m.mpg\",fps={fps},convertfps=true,video=false)"},
     "x.ac3",
     0},
    {"G DVR-MS",
     1,
     7,
     false,
     false,
     false,
     "",
     "1",
     "rec.dvr-ms",
     {"DirectShowSource(\"{src}rec.dvr-ms\",fps={fps},convertfps=true,video=false)"},
     "rec.dvr-ms",
     0},
    {"H audio-only mp3",
     1,
     5,
     false,
     false,
     false,
     "",
     "1",
     "song.MP3",
     {"NicMPG123Source(\"{src}song.MP3\")"},
     "song.MP3",
     0},
    {"H audio-only unlisted",
     1,
     5,
     false,
     false,
     false,
     "",
     "1",
     "song.wma",
     {"DirectShowSource(\"{src}song.wma\")"},
     "song.wma",
     0},
    {"I script with a script as audio",
     1,
     9,
     false,
     false,
     false,
     "",
     "{src}sound.avs",
     "video.avs",
     {"Import(\"{src}sound.avs\")"},
     "",
     0},
    {"J flac by its bare name",
     1,
     9,
     false,
     false,
     false,
     "sound.flac",
     "{src}sound.flac",
     "video.avs",
     {"bassAudioSource(\"sound.flac\")"},
     "sound.flac",
     0},
    {"J flac track 2 in the work folder",
     2,
     9,
     false,
     false,
     false,
     "sound.flac",
     "{src}sound.flac",
     "video.avs",
     {"bassAudioSource(\"{work}sound.flac\")"},
     "sound.flac",
     0},
    {"J unlisted track 1 reads the chosen file",
     1,
     9,
     false,
     false,
     false,
     "sound.m4a",
     "{src}sound.m4a",
     "v.avs",
     {"DirectShowSource(\"{src}sound.m4a\")"},
     "sound.m4a",
     0},
    {"J unlisted track 2 reads the work copy",
     2,
     9,
     false,
     false,
     false,
     "sound.m4a",
     "{src}sound.m4a",
     "v.avs",
     {"DirectShowSource(\"{work}sound.m4a\")"},
     "sound.m4a",
     0},
    {"J ac3 with delay",
     1,
     9,
     false,
     false,
     false,
     "x delay 20ms.ac3",
     "{src}x delay 20ms.ac3",
     "v.avs",
     {"NicAC3Source(\"{work}x delay 20ms.ac3\")", "DelayAudio(0.0200)"},
     "x delay 20ms.ac3",
     20},
    {"K demuxed through DirectShow",
     1,
     1,
     true,
     false,
     false,
     "x delay 10ms.ac3",
     "1",
     "m.vob",
     {"DirectShowSource(\"{work}x delay 10ms.ac3\")", "DelayAudio(0.0100)"},
     "x delay 10ms.ac3",
     10},
    {"K track 2 has no delay step",
     2,
     1,
     true,
     false,
     false,
     "x delay 10ms.ac3",
     "2",
     "m.vob",
     {"DirectShowSource(\"{work}x delay 10ms.ac3\")"},
     "x delay 10ms.ac3",
     0},
    {"K container through DirectShow",
     1,
     4,
     true,
     false,
     false,
     "",
     "1",
     "film.mkv",
     {"DirectShowSource(\"{src}film.mkv\")"},
     "film.mkv",
     0},
    {"K is off for track 1 with lossless",
     1,
     1,
     true,
     false,
     true,
     "x.ac3",
     "1",
     "m.vob",
     {"DirectShowSource(\"{work}lossless.avi\",fps={fps},convertfps=true,video=false)"},
     "lossless.avi",
     0},
};

// AudioTrackTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base. Each row gets a new
// fixture, with its own SetUp.
class SourceSectionTest : public AudioTrackTest, public ::testing::WithParamInterface<SourceCase> {};

// Runs the whole conversion and reads the written script back, rather than calling the rule
// selection alone. The delay handling is not set here, so the DelayAudio lines in the table rest
// on the fixture's default being the choice that writes them.
TEST_P(SourceSectionTest, WritesTheRuleLinesAndSetsTheInput) {
  const SourceCase& c = GetParam();
  ThisJob().source.sourceType = c.sourceType;
  ThisJob().source.sourcePath = sourceDir + c.source;
  gui::SetState(GadgetDirectShowAudioOnly, c.dssAudio);
  gui::SetState(GadgetUseFfmpegSource, c.ffmpegSource);
  gui::SetState(GadgetPreProcessLossless, c.lossless);
  // The codec is WAV-free Nero; neither track copies its stream.
  const int trackChoice = c.track == 1 ? GadgetAudioTrack1 : GadgetAudioTrack2;
  // Expanded first, because the conversion must see a real path where the user chose a file; a
  // plain choice such as 1 ac3 has no placeholder and passes unchanged.
  gui::SetText(trackChoice, Expand(c.choice));
  // A reference and not a copy, so that the check after the conversion reads what the conversion
  // left in the job.
  std::string& input = c.track == 1 ? ThisJob().audioInput1 : ThisJob().audioInput2;
  input = c.input;

  ConvertAudioTrack(c.track);

  const std::string script = c.track == 1 ? "mkvmaudio.avs" : "mkvmaudio2.avs";
  EXPECT_EQ(SourceSection(script), Expand(c.lines));
  EXPECT_EQ(input, c.inputAfter);
  EXPECT_EQ(c.track == 1 ? ThisJob().audioDelayMs1 : ThisJob().audioDelayMs2, c.delay);
}

// gtest allows only letters, digits and underscores in these names, and the row names hold spaces,
// so the suffix is the row's index from 0: suffix 0 is the ac3 with a delay. A row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Rules, SourceSectionTest, ::testing::ValuesIn(sourceCases),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::to_string(info.index); });

// The delay is read whatever the handling; only "DelayAudio in SoundOut"
// writes it into the script, and only track 1 logs it.
TEST_F(AudioTrackTest, DelayHandlingDecidesTheDelayAudioLine) {
  // The four passes share one job and one script name, so each check must come before the next
  // conversion writes mkvmaudio.avs again.
  for (int handling : {0, 1, 2, 3}) {
    gui::SetState(GadgetDelayHandling, handling);
    ThisJob().audioInput1 = "movie delay -80ms.wav";
    ConvertAudioTrack(1);
    std::vector<std::string> expected = {Expand("WavSource(\"{work}movie delay -80ms.wav\")")};
    // Handling 1 is the one that puts the delay into the script; under the others the WavSource
    // line must stand alone, though the job's delay is still -80.
    if (handling == 1) expected.push_back("DelayAudio(-0.0800)");
    EXPECT_EQ(SourceSection(), expected) << handling;
    EXPECT_EQ(ThisJob().audioDelayMs1, -80) << handling;
  }
  // Searched once over the whole log, so this shows that a pass logged the line but not which one.
  EXPECT_NE(LogText().find("Applying DelayAudio of -80 to audio file: movie delay -80ms.wav"), std::string::npos);
}

TEST_F(AudioTrackTest, Track2WritesItsDelayWithoutALogLine) {
  gui::SetText(GadgetAudioTrack2, "2 ac3");
  ThisJob().audioInput2 = "second delay 50ms.wav";
  ConvertAudioTrack(2);
  EXPECT_EQ(SourceSection("mkvmaudio2.avs"),
            Expand(std::vector<std::string>{"WavSource(\"{work}second delay 50ms.wav\")", "DelayAudio(0.0500)"}));
  // Searched without the number or file name, so that the message is caught whatever delay it
  // reports.
  EXPECT_EQ(LogText().find("Applying DelayAudio"), std::string::npos);
}

}  // namespace
}  // namespace tolvana::testing
