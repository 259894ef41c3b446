// The option lines of a track, on the audio script's last clip and on the
// video script's clip "audio".
#include "audio/track_option_lines.h"

#include <gtest/gtest.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_table.h"
#include "platform/gui/gui.h"

namespace tolvana::testing {
namespace {

using Lines = std::vector<std::string>;

// The option values are the strings the track's dialog keeps, so the switch is text too: normalize
// is 1 or 0, while a frequency of AUTO and a tempo or pitch of NONE ask for no call.
struct OptionCase {
  const char* name;
  // Empty writes calls on the implicit last clip, as Normalize(); a name makes each built call
  // read and assign that clip, as audio=Normalize(audio).
  const char* clip;
  int track;
  bool ffmpegSource;
  std::string normalize, frequency, tempo, pitch, extra;
  // Finished lines that go in as given, between Normalize and SSRC; the clip name is not added to
  // them.
  Lines trim;
  // Empty strings count as lines. Track 1 gives one in the tempo's place when the tempo is NONE:
  // with normalize 0 and pitch -2 on a clip, the list starts with an empty line and the pitch
  // follows. A preset tempo puts its own line there, and track 2 gives no empty line.
  Lines lines;
};

// The preset 29.97 to 25 is written as a formula, not a rounded number: 100*25/(30000/1001) is
// about 83.42 percent of the normal tempo, and AviSynth works it out. FFmpegSource drops Normalize
// for track 1 only.
const OptionCase optionCases[] = {
    {"defaults track 1", "", 1, false, "1", "AUTO", "NONE", "NONE", "", {}, {"Normalize()", ""}},
    {"defaults track 1 on a clip",
     "audio",
     1,
     false,
     "1",
     "AUTO",
     "NONE",
     "NONE",
     "",
     {},
     {"audio=Normalize(audio)", ""}},
    {"defaults track 2", "", 2, false, "1", "AUTO", "NONE", "NONE", "", {}, {"Normalize()"}},
    {"defaults track 2 on a clip", "audio", 2, false, "1", "AUTO", "NONE", "NONE", "", {}, {"audio=Normalize(audio)"}},
    {"no normalize through FFmpegSource on track 1", "", 1, true, "1", "AUTO", "NONE", "NONE", "", {}, {""}},
    {"nor on a clip", "audio", 1, true, "1", "AUTO", "NONE", "NONE", "", {}, {""}},
    {"track 2 normalizes through FFmpegSource",
     "audio",
     2,
     true,
     "1",
     "AUTO",
     "NONE",
     "NONE",
     "",
     {},
     {"audio=Normalize(audio)"}},
    {"trim lines after Normalize",
     "",
     1,
     false,
     "1",
     "48000",
     "NONE",
     "NONE",
     "",
     {"addvideo()", "Trim(0,6000)"},
     {"Normalize()", "addvideo()", "Trim(0,6000)", "SSRC(48000)", ""}},
    {"trim lines as given on a clip",
     "audio",
     2,
     false,
     "1",
     "48000",
     "NONE",
     "NONE",
     "",
     {"Trim(0,10)"},
     {"audio=Normalize(audio)", "Trim(0,10)", "audio=SSRC(audio,48000)"}},
    {"tempo preset",
     "",
     1,
     false,
     "0",
     "AUTO",
     "29.97 to 25",
     "NONE",
     "",
     {},
     {"TimeStretch(tempo = (100.0*25.0)/(30000.0/1001.0))"}},
    {"tempo preset on a clip",
     "audio",
     1,
     false,
     "0",
     "AUTO",
     "29.97 to 25",
     "NONE",
     "",
     {},
     {"audio=TimeStretch(audio,tempo = (100.0*25.0)/(30000.0/1001.0))"}},
    {"track 2 knows no presets",
     "audio",
     2,
     false,
     "0",
     "AUTO",
     "29.97 to 25",
     "NONE",
     "",
     {},
     {"audio=TimeStretch(audio,tempo=29.97 to 25)"}},
    {"pitch and the user's line",
     "",
     2,
     false,
     "0",
     "AUTO",
     "NONE",
     "-2",
     "Amplify(0.5)",
     {},
     {"TimeStretch(pitch=-2)", "Amplify(0.5)"}},
    {"the user's line as typed on a clip",
     "audio",
     1,
     false,
     "0",
     "AUTO",
     "NONE",
     "-2",
     "Amplify(0.5)",
     {},
     {"", "audio=TimeStretch(audio,pitch=-2)", "Amplify(0.5)"}},
    {"all in order on a clip",
     "audio",
     1,
     false,
     "1",
     "44100",
     "110",
     "90",
     "audio=Amplify(audio,0.9)",
     {},
     {"audio=Normalize(audio)", "audio=SSRC(audio,44100)", "audio=TimeStretch(audio,tempo=110)",
      "audio=TimeStretch(audio,pitch=90)", "audio=Amplify(audio,0.9)"}},
};

// Sets a track's options as its dialog keeps them.
void SetOptions(int track, const std::string& normalize, const std::string& frequency, const std::string& tempo,
                const std::string& pitch, const std::string& extra) {
  (track == 2 ? normalizeAudio2 : normalizeAudio1) = normalize;
  (track == 2 ? audioFrequency2 : audioFrequency1) = frequency;
  (track == 2 ? audioTempo2 : audioTempo1) = tempo;
  (track == 2 ? audioPitch2 : audioPitch1) = pitch;
  (track == 2 ? extraAudioLine2 : extraAudioLine1) = extra;
}

class TrackOptionLinesTest : public AudioTrackTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(TrackOptionLinesTest, GivesTheLinesInOrder) {
  const OptionCase& c = GetParam();
  gui::SetState(GadgetUseFfmpegSource, c.ffmpegSource);
  // The options are globals, so all five are set for each row and none keeps the value of another.
  SetOptions(c.track, c.normalize, c.frequency, c.tempo, c.pitch, c.extra);
  EXPECT_EQ(TrackOptionLines(AudioTrack(c.track), c.clip, c.trim), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Options, TrackOptionLinesTest, ::testing::ValuesIn(optionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return std::to_string(info.index); });

// Each bad value carries a different character: a line feed, a carriage return, the control
// character 1, and a CR LF pair between two calls. A line break in a value would otherwise start a
// further script line.
TEST_F(AudioTrackTest, OptionThatIsNotOneLineIsLeftOutAndLogged) {
  for (const char* clip : {"", "audio"}) {
    SCOPED_TRACE(clip);
    SetOptions(1, "0", "48000\n", "1\r", "2\x01", "A()\r\nB()");
    // The log grows over both passes; without this mark the second would find the first one's
    // messages and pass on them.
    const std::size_t logged = LogText().size();
    // Normalize is 0, so nothing at all may come back, not even the empty line that track 1 gives
    // for a tempo of NONE.
    EXPECT_EQ(TrackOptionLines(AudioTrack(1), clip, {}), Lines{});
    const std::string log = LogText().substr(logged);
    for (const char* said :
         {"Audio frequency not used", "Audio tempo not used", "Audio pitch not used", "Audio custom line not used"})
      EXPECT_NE(log.find(said), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace tolvana::testing
