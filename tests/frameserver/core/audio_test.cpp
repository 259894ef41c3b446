// Audio in the clip model: BlankClip's and ColorBars' sound, AudioDub,
// KillAudio, and the edits that keep sound and picture in step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_support.h"

namespace tolvana::fs::test {
namespace {

ClipPtr Eval(Environment& env, const std::string& script) { return env.EvaluateText(script).as_clip(); }

// The samples as floats; 16-bit ones (ColorBars' tone) scaled to -1 to 1.
std::vector<float> FloatSamples(const ClipPtr& c, std::int64_t start, std::int64_t count) {
  const VideoInfo& vi = c->GetVideoInfo();
  std::vector<float> out(static_cast<std::size_t>(count * vi.audio_channels), -99.0f);
  if (vi.sample_type == SampleType::Int16) {
    std::vector<std::int16_t> ints(out.size(), -9999);
    c->GetAudio(ints.data(), start, count);
    for (std::size_t i = 0; i < ints.size(); ++i) out[i] = ints[i] == -9999 ? -99.0f : ints[i] / 32768.0f;
    return out;
  }
  EXPECT_EQ(vi.sample_type, SampleType::Float);
  c->GetAudio(out.data(), start, count);
  return out;
}

TEST(Audio, BlankClipHasSilenceOfTheDocumentedFormat) {
  auto env = NewEnvironment();
  struct Row {
    const char* call;
    int rate, channels;
    SampleType type;
    std::int64_t samples;
  };
  const Row rows[] = {
      {"BlankClip()", 44100, 1, SampleType::Int16, 441000},
      {"BlankClip(length=50, fps=25, audio_rate=48000, channels=6)", 48000, 6, SampleType::Int16, 96000},
      {"BlankClip(length=24, audio_rate=8000, stereo=true, sixteen_bit=false)", 8000, 2, SampleType::Float, 8000},
      {"BlankClip(length=24, sample_type=\"32bit\")", 44100, 1, SampleType::Int32, 44100},
      {"BlankClip(audio_rate=0)", 0, 0, SampleType::None, 0},
  };
  for (const Row& r : rows) {
    ClipPtr c = Eval(*env, r.call);
    const VideoInfo& vi = c->GetVideoInfo();
    EXPECT_EQ(vi.audio_rate, r.rate) << r.call;
    EXPECT_EQ(vi.audio_channels, r.channels) << r.call;
    EXPECT_EQ(vi.sample_type, r.type) << r.call;
    EXPECT_EQ(vi.num_audio_samples, r.samples) << r.call;
    if (!vi.has_audio()) continue;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(100 * vi.bytes_per_audio_sample()), 0xAA);
    c->GetAudio(buf.data(), 10, 100);
    for (std::uint8_t b : buf) ASSERT_EQ(b, 0) << r.call;
  }
}

TEST(Audio, ReadsOutsideTheClipAreSilent) {
  auto env = NewEnvironment();
  ClipPtr bars = Eval(*env, "ColorBars().Trim(0,29)");
  const std::int64_t n = bars->GetVideoInfo().num_audio_samples;
  auto before = FloatSamples(bars, -50, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(before[i], 0.0f);  // 50 samples before the start, both channels
  EXPECT_NE(before[150], 0.0f);
  auto after = FloatSamples(bars, n - 10, 20);
  for (int i = 20; i < 40; ++i) EXPECT_EQ(after[i], 0.0f);
}

TEST(Audio, AudioDubAndKillAudio) {
  auto env = NewEnvironment();
  ClipPtr dubbed = Eval(*env, "v = TestPattern(64,48,\"YV12\",50)\na = ColorBars().KillVideo()\nAudioDub(v, a)");
  const VideoInfo& vi = dubbed->GetVideoInfo();
  EXPECT_EQ(vi.width, 64);
  EXPECT_EQ(vi.audio_rate, 48000);
  EXPECT_EQ(vi.audio_channels, 2);
  ClipPtr swapped = Eval(*env, "AudioDub(ColorBars().KillVideo(), TestPattern(64,48,\"YV12\",50))");
  EXPECT_EQ(swapped->GetVideoInfo().width, 64);
  EXPECT_TRUE(swapped->GetVideoInfo().has_audio());
  EXPECT_FALSE(Eval(*env, "ColorBars().KillAudio()")->GetVideoInfo().has_audio());
  EXPECT_FALSE(Eval(*env, "ColorBars().KillVideo()")->GetVideoInfo().has_video());
  EXPECT_THROW(env->EvaluateText("AudioDub(TestPattern(), TestPattern())"), ScriptError);
}

TEST(Audio, TrimSelectAndSpliceKeepSoundWithItsPictures) {
  auto env = NewEnvironment();
  ClipPtr bars = Eval(*env, "ColorBars()");
  const VideoInfo& bv = bars->GetVideoInfo();
  // Trim: the sound of frame 25 onwards.
  ClipPtr trimmed = Eval(*env, "ColorBars().Trim(25,49)");
  const std::int64_t offset = bv.audio_samples_from_frames(25);
  EXPECT_EQ(trimmed->GetVideoInfo().num_audio_samples, bv.audio_samples_from_frames(25));
  EXPECT_EQ(FloatSamples(trimmed, 0, 64), FloatSamples(bars, offset, 64));
  // SelectRangeEvery: the second block's sound is that of frame 100.
  ClipPtr sel = Eval(*env, "ColorBars().SelectRangeEvery(100,10)");
  const std::int64_t block = bv.audio_samples_from_frames(10);
  EXPECT_EQ(FloatSamples(sel, block + 5, 32), FloatSamples(bars, bv.audio_samples_from_frames(100) + 5, 32));
  ClipPtr sel_mute = Eval(*env, "ColorBars().SelectRangeEvery(100,10,audio=false)");
  EXPECT_EQ(sel_mute->GetVideoInfo().num_audio_samples, bv.num_audio_samples);
  // Splices: the second clip's sound follows the first's.
  ClipPtr spliced = Eval(*env, "a = ColorBars().Trim(0,9)\nb = ColorBars().Trim(50,59)\na + b");
  const std::int64_t first = Eval(*env, "ColorBars().Trim(0,9)")->GetVideoInfo().num_audio_samples;
  EXPECT_EQ(spliced->GetVideoInfo().num_frames, 20);
  EXPECT_EQ(spliced->GetVideoInfo().num_audio_samples, 2 * first);
  EXPECT_EQ(FloatSamples(spliced, first + 3, 16), FloatSamples(bars, bv.audio_samples_from_frames(50) + 3, 16));
  // Reverse: the sound plays backwards.
  ClipPtr reversed = Eval(*env, "ColorBars().Trim(0,9).Reverse()");
  const auto forward = FloatSamples(Eval(*env, "ColorBars().Trim(0,9)"), first - 8, 8);
  const auto backward = FloatSamples(reversed, 0, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(backward[2 * i], forward[2 * (7 - i)]);
    EXPECT_EQ(backward[2 * i + 1], forward[2 * (7 - i) + 1]);
  }
  // Loop: the looped section's sound repeats.
  ClipPtr looped = Eval(*env, "ColorBars().Trim(0,9).Loop(3)");
  EXPECT_EQ(looped->GetVideoInfo().num_audio_samples, 3 * first);
  EXPECT_EQ(FloatSamples(looped, 2 * first + 7, 16), FloatSamples(bars, 7, 16));
}

TEST(Audio, AssumeFpsWithSyncAudioChangesTheSampleRate) {
  auto env = NewEnvironment();
  ClipPtr synced =
      Eval(*env, "BlankClip(length=100, fps=25, audio_rate=48000).AssumeFPS(24000, 1001, sync_audio=true)");
  EXPECT_EQ(synced->GetVideoInfo().fps_numerator, 24000u);
  EXPECT_EQ(synced->GetVideoInfo().audio_rate, 46034);  // 48000 * 23.976 / 25
  EXPECT_EQ(synced->GetVideoInfo().num_audio_samples, 192000);
  ClipPtr plain = Eval(*env, "BlankClip(length=100, fps=25, audio_rate=48000).AssumeFPS(\"ntsc_film\")");
  EXPECT_EQ(plain->GetVideoInfo().audio_rate, 48000);
  EXPECT_EQ(plain->GetVideoInfo().fps_denominator, 1001u);
  ClipPtr changed = Eval(*env, "BlankClip(length=100, fps=25, audio_rate=48000).ChangeFPS(50)");
  EXPECT_EQ(changed->GetVideoInfo().num_frames, 200);
  EXPECT_EQ(changed->GetVideoInfo().num_audio_samples, 192000);
  ClipPtr delayed = Eval(*env, "BlankClip(length=100, fps=25, audio_rate=48000).DelayAudio(0.5)");
  EXPECT_EQ(delayed->GetVideoInfo().num_audio_samples, 192000 + 24000);
}

TEST(Audio, AudioPropertiesInScripts) {
  auto env = NewEnvironment();
  Value v = env->EvaluateText(
      "c = BlankClip(length=50, fps=25, audio_rate=48000, channels=6)\n"
      "String(Audiorate(c)) + \" \" + String(Audiochannels(c)) + \" \" + String(AudioLength(c)) + \" \" + "
      "String(AudioBits(c)) + \" \" + String(HasAudio(c)) + \" \" + String(IsAudioFloat(c))");
  EXPECT_EQ(v.as_string(), "48000 6 96000 16 true false");
  EXPECT_NEAR(env->EvaluateText("ColorBars().AudioLengthF()").as_float(), 172800000.0, 200.0);
}

}  // namespace
}  // namespace tolvana::fs::test
