// The written audio scripts played by the frameserver's renderer: the
// sound of a generated track comes out with the channels, rate and length
// that the script's source, delay, downmix and chain give it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_pipeline.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {
namespace {

// Five distinct levels, one per 5.1 channel (FL FR C LFE SL SR), for a second.
const char* const levels51 = "aevalsrc=0.1|0.2|0.3|0.4|0.05|0.15:c=5.1:s=48000:d=1";
// Each channel has its own pitch, for 2 s or 96000 frames at 48 kHz. After the stereo downmix a
// side can reach at most 0.2929 * 0.3 + 0.2071 * (0.2 + 0.1) + 0.2929 * 0.2, about 0.21, so a peak
// near 1.0 in the result has to come from Normalize.
const char* const tone51 =
    "aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*550*t)|0.2*sin(2*PI*660*t)|"
    "0.1*sin(2*PI*110*t)|0.2*sin(2*PI*770*t)|0.2*sin(2*PI*880*t):c=5.1:s=48000:d=2";

// A test sets the job record and controls, makes its sound file with MakeAudio and calls
// ConvertAudioTrack to write the script; only then can Play render it. Converting again rewrites
// the script for the next Play.
class PlaybackTest : public AudioTrackTest {
 protected:
  // Plays the track's script to a WAV file.
  WavInfo Play(const std::string& script = "mkvmaudio.avs") {
    // The path depends only on the script name, mkvmaudio.avs.wav by default, so a second Play in
    // one test uses the same file.
    const std::string wav = ThisJob().workDir + script + ".wav";
    // The renderer runs inside the work folder, where the script and the sound files with bare
    // names lie.
    rendererExit = RunProgram(RendererPath(), {"-f", "wav", "-o", wav, ThisJob().workDir + script}, ThisJob().workDir);
    return ReadWav(wav);
  }
  // It returns void because ASSERT_TRUE leaves the function with a plain return. A failure there
  // ends this helper but not the test that called it.
  void MakeAudio(const std::string& path, const char* lavfi, const std::vector<std::string>& codec) {
    std::vector<std::string> args = {"-f", "lavfi", "-i", lavfi};
    // The codec options go between input and output, since ffmpeg applies options to the next file
    // named after them.
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    ASSERT_TRUE(RunFfmpeg(args)) << path;
  }
  // Holds -1 until the first Play; RunProgram gives the same value when a process did not exit by
  // itself.
  int rendererExit = -1;
};

TEST_F(PlaybackTest, TheCommonestScriptPlaysAsStereoWithItsDelay) {
  // The name has to match audioInput1 from SetUp, or the script would read a file that is not
  // there.
  MakeAudio(ThisJob().workDir + "movie delay -80ms.ac3", tone51, {"-c:a", "ac3", "-b:a", "384k"});
  ConvertAudioTrack(1);
  const WavInfo delayed = Play();
  ASSERT_EQ(rendererExit, 0);
  ASSERT_TRUE(delayed.ok);
  EXPECT_EQ(delayed.channels, 2);
  EXPECT_EQ(delayed.rate, 48000);

  // SetUp selects entry 1, so the first pass shifts the sound. This second pass over the same file
  // gives the unshifted length to compare with.
  gui::SetState(GadgetDelayHandling, 3);  // "Ignore Delay"
  ConvertAudioTrack(1);
  const WavInfo whole = Play();
  ASSERT_TRUE(whole.ok);
  // AC-3 stores sound in frames of 1536 samples, so the decoded length may differ from 96000 by up
  // to one of them.
  EXPECT_NEAR(double(whole.frames), 2.0 * 48000, 1536.0);
  // 0.080 s * 48000 = 3840 frames. The check can be exact because both renders read the same AC-3
  // file, so any codec padding cancels out.
  EXPECT_EQ(whole.frames - delayed.frames, 3840) << "-80 ms at 48 kHz";
  // Normalize brings the loudest sample to full scale.
  float peak = 0.0f;
  for (float v : whole.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 1.0f, 0.01f);
}

// The test indexes levels by channel number, so levels must hold at least as many values as
// channels says.
struct DownmixLevels {
  const char* mode;
  int channels;
  std::vector<float> levels;  // the first sample of each output channel
};

class DownmixPlaybackTest : public PlaybackTest, public ::testing::WithParamInterface<DownmixLevels> {};

TEST_P(DownmixPlaybackTest, MixesTheChannelsWithTheirCoefficients) {
  const DownmixLevels& c = GetParam();
  ThisJob().audioInput1 = "levels.wav";
  // 16-bit PCM keeps each level to within 1/32768, far below the 1e-3 tolerance, so a miss points
  // to a coefficient and not to the codec.
  MakeAudio(ThisJob().workDir + "levels.wav", levels51, {"-c:a", "pcm_s16le"});
  gui::SetText(GadgetChannelMode1, c.mode);
  // With Normalize on, the levels would be scaled up and the coefficients could no longer be read
  // from them.
  normalizeAudio1 = "0";
  ConvertAudioTrack(1);
  const WavInfo wav = Play();
  ASSERT_EQ(rendererExit, 0);
  ASSERT_TRUE(wav.ok);
  // This must be an ASSERT, since the loop uses c.channels as the stride through the interleaved
  // samples.
  ASSERT_EQ(wav.channels, c.channels);
  EXPECT_EQ(wav.frames, 48000);
  for (int ch = 0; ch < c.channels; ++ch) {
    EXPECT_NEAR(wav.samples[std::size_t(ch)], c.levels[std::size_t(ch)], 1e-3) << "channel " << ch + 1;
    // Frame 24000 lies half a second in. For stereo its samples have the indexes 48000 and 48001,
    // and they show that the level holds beyond the start.
    EXPECT_NEAR(wav.samples[std::size_t(24000 * c.channels + ch)], c.levels[std::size_t(ch)], 1e-3);
  }
}

// Worked out, Stereo gives 0.0293 + 0.1450 + 0.0146 = 0.1889 on the left and 0.2475 on the right.
// DPL gives 0.0571 and 0.1786 and leaves the LFE out. Mono averages all six channels, 1.2 / 6 =
// 0.2.
const DownmixLevels downmixLevels[] = {
    // 0.2929 front + 0.2071 (C + LFE) + 0.2929 surround
    {"Stereo",
     2,
     {0.2929f * 0.1f + 0.2071f * 0.7f + 0.2929f * 0.05f, 0.2929f * 0.2f + 0.2071f * 0.7f + 0.2929f * 0.15f}},
    // 0.3254 front + 0.2301 C -/+ 0.2222 (SL + SR)
    {"DPL", 2, {0.3254f * 0.1f + 0.2301f * 0.3f - 0.2222f * 0.2f, 0.3254f * 0.2f + 0.2301f * 0.3f + 0.2222f * 0.2f}},
    // left takes -(0.2818 SL + 0.1627 SR), right 0.1627 SL + 0.2818 SR
    {"DPL II",
     2,
     {0.3254f * 0.1f + 0.2301f * 0.3f - (0.2818f * 0.05f + 0.1627f * 0.15f),
      0.3254f * 0.2f + 0.2301f * 0.3f + 0.1627f * 0.05f + 0.2818f * 0.15f}},
    {"Mono", 1, {(0.1f + 0.2f + 0.3f + 0.4f + 0.05f + 0.15f) / 6.0f}},
    {"Original", 6, {0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.15f}},
};

INSTANTIATE_TEST_SUITE_P(Modes, DownmixPlaybackTest, ::testing::ValuesIn(downmixLevels),
                         [](const ::testing::TestParamInfo<DownmixLevels>& info) {
                           // Test names may not contain spaces, as "DPL II" does, so the row's
                           // index serves as the name.
                           return std::to_string(info.index);
                         });

TEST_F(PlaybackTest, StereoSoundPassesTheStereoFunctionUnchanged) {
  ThisJob().audioInput1 = "two.wav";
  // Two channels fail the script's 6==Audiochannels() condition, so the clip goes on as it was.
  // Unequal levels with opposite signs would reveal a swap or a mix of the channels.
  MakeAudio(ThisJob().workDir + "two.wav", "aevalsrc=0.25|-0.5:c=stereo:s=44100:d=1", {"-c:a", "pcm_s16le"});
  normalizeAudio1 = "0";
  ConvertAudioTrack(1);
  const WavInfo wav = Play();
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_NEAR(wav.samples[0], 0.25f, 1e-3);
  EXPECT_NEAR(wav.samples[1], -0.5f, 1e-3);
}

struct ChainPlayCase {
  const char* name;
  std::string frequency, tempo, pitch, trimEnd;
  int rate;
  double seconds;    // the length that comes out
  double tolerance;  // in seconds
};

// From 25 to 23.976 the length is 2 * 25 * 1001 / 24000 = 2.0854 s, or 100100 frames at 48 kHz. In
// the last row frame 50 at 25 fps is the full 2 s, so the trim removes nothing and tempo 50
// doubles the length to 4 s.
const ChainPlayCase chainPlayCases[] = {
    {"resampled to 44100", "44100", "NONE", "NONE", "", 44100, 2.0, 0.001},
    {"tempo 200 halves the length", "AUTO", "200", "NONE", "", 48000, 1.0, 0.001},
    {"tempo 25 to 23.976 lengthens", "AUTO", "25 to 23.976", "NONE", "", 48000, 2.0 * 25.0 * 1001.0 / 24000.0, 0.001},
    {"pitch keeps the length", "AUTO", "NONE", "150", "", 48000, 2.0, 0.001},
    // Trim(0,100) keeps hundredths 0 to 100, both included.
    {"trim at frame 25 of 25 fps keeps a second", "AUTO", "NONE", "NONE", "25", 48000, 1.01, 0.0},
    {"all at once", "32000", "50", "NONE", "50", 32000, 4.0, 0.001},
};

class ChainPlaybackTest : public PlaybackTest, public ::testing::WithParamInterface<ChainPlayCase> {};

TEST_P(ChainPlaybackTest, GivesTheRateAndLength) {
  const ChainPlayCase& c = GetParam();
  ThisJob().audioInput1 = "tone.wav";
  // The sine source is mono, hence the -ac 2 that makes the stereo file the channel check expects.
  MakeAudio(ThisJob().workDir + "tone.wav", "sine=frequency=440:sample_rate=48000:duration=2",
            {"-ac", "2", "-c:a", "pcm_s16le"});
  audioFrequency1 = c.frequency;
  audioTempo1 = c.tempo;
  audioPitch1 = c.pitch;
  trimEndFrame = c.trimEnd;
  // The frame rate turns the trim frame into time: frame 25 / 25 fps = 1 s = 100 hundredths.
  previewFps = 25.0f;
  ConvertAudioTrack(1);
  const WavInfo wav = Play();
  ASSERT_EQ(rendererExit, 0);
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.rate, c.rate);
  EXPECT_EQ(wav.channels, 2);
  // One frame of slack is added to each tolerance, so the trim row with 0.0 still accepts 48480
  // frames plus or minus one.
  EXPECT_NEAR(double(wav.frames) / c.rate, c.seconds, c.tolerance + 1.0 / c.rate);
}

INSTANTIATE_TEST_SUITE_P(Options, ChainPlaybackTest, ::testing::ValuesIn(chainPlayCases),
                         [](const ::testing::TestParamInfo<ChainPlayCase>& info) {
                           return std::to_string(info.index);
                         });

// Sources read whole (containers, audio-only files) and a script source's
// FLAC read by its bare name in the work folder.
TEST_F(PlaybackTest, ContainerAudioOnlyAndScriptSourcesPlay) {
  // audioInput1 still names the AC-3 file from SetUp, which this test never creates, so sound here
  // can only come from the source file itself.
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourcePath = sourceDir + "film.mkv";
  ThisJob().source.sourceExtension = "mkv";
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=2", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "mpeg4", "-c:a", "ac3", "-ac", "2",
                         ThisJob().source.sourcePath}));
  ConvertAudioTrack(1);
  WavInfo wav = Play();
  ASSERT_TRUE(wav.ok) << "container";
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_NEAR(double(wav.frames) / 44100, 2.0, 0.05);

  ThisJob().source.sourceType = 5;
  ThisJob().source.sourcePath = sourceDir + "song.mp3";
  MakeAudio(ThisJob().source.sourcePath, "sine=frequency=440:sample_rate=44100:duration=1",
            {"-c:a", "libmp3lame", "-ac", "2"});
  ConvertAudioTrack(1);
  wav = Play();
  ASSERT_TRUE(wav.ok) << "audio-only";
  EXPECT_NEAR(double(wav.frames) / 44100, 1.0, 0.06);

  ThisJob().source.sourceType = 9;
  ThisJob().source.sourcePath = sourceDir + "video.avs";
  // The control holds the full path and audioInput1 the bare name. The script line checked below
  // must use the bare one.
  gui::SetText(GadgetAudioTrack1, sourceDir + "sound.flac");
  ThisJob().audioInput1 = "sound.flac";
  MakeAudio(ThisJob().workDir + "sound.flac", "sine=frequency=440:sample_rate=48000:duration=1", {"-c:a", "flac"});
  ConvertAudioTrack(1);
  EXPECT_EQ(SourceSection(), std::vector<std::string>{"bassAudioSource(\"sound.flac\")"});
  wav = Play();
  ASSERT_TRUE(wav.ok) << "script source";
  // FLAC is lossless and keeps the exact length, so no tolerance is needed, unlike the AC-3 and
  // MP3 above.
  EXPECT_EQ(wav.frames, 48000);
}

// A track whose file is missing or holds no sound plays to nothing: the
// renderer fails, and no sound file is left to pass for a result.
TEST_F(PlaybackTest, MissingOrUnreadableTrackFailsToPlay) {
  ThisJob().audioInput1 = "gone.ac3";
  ConvertAudioTrack(1);
  WavInfo wav = Play();
  EXPECT_NE(rendererExit, 0);
  EXPECT_FALSE(wav.ok);

  ThisJob().audioInput1 = "broken.ac3";
  // The temporary stream closes at the end of the statement, so all 4000 bytes are on disk before
  // the conversion. They contain no AC-3 sync word.
  std::ofstream(ThisJob().workDir + "broken.ac3") << std::string(4000, 'z');
  ConvertAudioTrack(1);
  wav = Play();
  EXPECT_NE(rendererExit, 0);
  EXPECT_FALSE(wav.ok);
  EXPECT_NE(LogText().find("Audio track 1 failed"), std::string::npos);
}

}  // namespace
}  // namespace tolvana::testing
