// The tail of the video script: the filter line, denoising, frame-rate
// change, burnt-in subtitles, trim, colour conversion, Tweak, the user's
// last line, the sound of a WMV encode and "return last", in their order and
// by script variant; and the audio lines read from the work folder.
#include "avisynth/script_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/profile_editor.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/script_test_fixture.h"
#include "avisynth/write_avisynth_script.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

using testing::CrLfLines;
using testing::ReadWholeFile;
using testing::WriteWholeFile;
using Lines = std::vector<std::string>;

// The choice text is normally the line itself: "Deen()" and a call with arguments pass through
// unchanged. "NONE" adds nothing, and the bare names QMLF_Adaptive_LVL and QML_light get the "()"
// of a call.
TEST(ScriptTailLinesTest, FilterLine) {
  EXPECT_EQ(FilterLines("NONE"), Lines{});
  EXPECT_EQ(FilterLines("Deen()"), Lines{"Deen()"});
  EXPECT_EQ(FilterLines("MipSmooth(preset = \"VHS\")"), Lines{"MipSmooth(preset = \"VHS\")"});
  EXPECT_EQ(FilterLines("QMLF_Adaptive_LVL"), Lines{"QMLF_Adaptive_LVL()"});
  EXPECT_EQ(FilterLines("QML_light"), Lines{"QML_light()"});
}

// Each motion block is its vector lines plus one call: MVDenoise adds 4 + 1 = 5, MVDegrain1 2 + 1
// = 3 and MVDegrain3 6 + 1 = 7. The last case therefore sums to 1 + 5 + 7 = 13, with Greyscale
// leading and the degrain call at the end.
TEST(ScriptTailLinesTest, DenoiseLinesInTheirOrder) {
  struct Case {
    // Filled by position: greyscale, limiter, MVDenoise, then the MVDegrain variant or "NONE".
    DenoiseChoice choice;
    std::size_t count;
    std::string first, last;
  };
  const Case cases[] = {
      {{false, false, false, "NONE"}, 0, "", ""},
      {{true, true, false, "NONE"}, 2, "Greyscale()", "Limiter()"},
      {{false, false, true, "NONE"},
       5,
       "backward_vec2 = last.MVAnalyse(isb = true, lambda = 1000, delta = 2, pel = 2, idx = 1)",
       "last.MVDenoise(backward_vec2,backward_vec1,forward_vec1,forward_vec2,tht=10,thSAD=300)"},
      {{false, false, false, "MVDegrain1"},
       3,
       "backward_vec2 = last.MVAnalyse(isb = true, delta = 2, pel = 2, overlap=4, sharp=2, idx = 1)",
       "last.MVDegrain1(backward_vec2,forward_vec2,thSAD=400,idx=1)"},
      {{false, true, false, "MVDegrain2"},
       6,
       "Limiter()",
       "last.MVDegrain2(backward_vec1,forward_vec1,backward_vec2,forward_vec2,thSAD=400,idx=1)"},
      {{true, false, true, "MVDegrain3"},
       13,
       "Greyscale()",
       "last.MVDegrain3(backward_vec1,forward_vec1,backward_vec2,forward_vec2,backward_vec3,forward_vec3,thSAD=300,"
       "idx=1)"},
  };
  for (const Case& c : cases) {
    const Lines lines = DenoiseLines(c.choice);
    ASSERT_EQ(lines.size(), c.count) << c.choice.mvDegrain;
    // front() and back() are undefined on an empty vector, so the case without lines stops at its
    // count.
    if (c.count == 0) continue;
    EXPECT_EQ(lines.front(), c.first);
    EXPECT_EQ(lines.back(), c.last);
  }
}

// A rate comes as "num,den" or as one number in hundredths: "24000,1001" becomes num=24000,
// den=1001, while "5000" becomes num=5000, den=100, which is 50 frames per second. "NONE" as mode
// or value adds nothing.
TEST(ScriptTailLinesTest, FrameRateChange) {
  const std::string back = "backward_vec = last.MVAnalyse(isb = true, truemotion=true, pel=2, idx=1)";
  const std::string forward = "forward_vec = last.MVAnalyse(isb = false, truemotion=true, pel=2, idx=1)";
  struct Case {
    std::string mode, value;
    Lines lines;
  };
  const Case cases[] = {
      {"AssumeFPS", "NONE", {}},
      {"NONE", "25,1", {}},
      {"AssumeFPS", "25,1", {"AssumeFPS(25,1)"}},
      {"ChangeFPS", "24000,1001", {"ChangeFPS(24000,1001)"}},
      {"MVFlowFps",
       "24000,1001",
       {back, forward, "last.MVFlowFps(backward_vec, forward_vec, num=24000, den=1001, ml=100, idx=1)"}},
      {"MVFlowFps", "5000", {back, forward, "last.MVFlowFps(backward_vec, forward_vec, num=5000, den=100, ml=100, idx=1)"}},
      {"MVFlowFps2",
       "5000",
       {back, forward, "cropped = last.crop(4,4,-4,-4) # by half of block Size 8",
        "backward_vec2 = last.MVAnalyse(isb = true, truemotion=true, pel=2, idx=2)",
        "forward_vec2 = last.MVAnalyse(isb = false, truemotion=true, pel=2, idx=2)",
        "last.MVFlowFps2(backward_vec,forward_vec,backward_vec2,forward_vec2,num=5000,den=100,idx2=2)"}},
      {"MVFlowBlur", "5000", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameRateChangeLines(c.mode, c.value), c.lines) << c.mode << " " << c.value;
}

// The ripped track comes first, as work folder + base name + ".idx". The external file follows,
// its reader chosen by extension: VobSub for .idx, TextSub for .srt, .ass and .ssf. No file is
// created here; the lines are made from the text alone.
TEST(ScriptTailLinesTest, SubtitlesOfTheRippedTrackAndTheExternalFile) {
  ThisJob().workDir = "/jobs/temp/";
  struct Case {
    std::string track, external;
    Lines lines;
  };
  const Case cases[] = {
      {"NONE", "", {}},
      {"1 English", "/subs/film.srt", {"VobSub(\"/jobs/temp/movie.idx\")", "TextSub(\"/subs/film.srt\")"}},
      {"NONE", "/subs/film.idx", {"VobSub(\"/subs/film.idx\")"}},
      {"NONE", "/subs/film.ass", {"TextSub(\"/subs/film.ass\")"}},
      {"NONE", "/subs/film.ssf", {"TextSub(\"/subs/film.ssf\")"}},
      // The extension is compared in lower case as written.
      {"NONE", "/subs/film.SRT", {}},
      {"NONE", "/subs/film.txt", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SubtitleLines(c.track, "movie", c.external), c.lines) << c.external;
}

// Filter and resizer start at "NONE" so that a test sees only the sections it switches on; with
// both off, movie.avs ends in "return last". The output name fixes the log's name, which some
// tests read as outputDir + "film.log".
class ScriptTailTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetResizer, "NONE");
    gui::SetText(GadgetOutputName, "film");
  }

  // The lines after the crop, aspect and size lines (with a resizer, its line first).
  Lines Tail(const std::string& name) {
    const Lines script = CrLfLines(ThisJob().workDir + name);
    const auto height = std::find_if(script.rbegin(), script.rend(),
                                     [](const std::string& l) { return l.rfind("out_height = ", 0) == 0; });
    // A marker instead of an empty result, so that a script without size lines fails the
    // comparison with a readable text.
    if (height == script.rend()) return {"<no out_height>"};
    return Lines(height.base(), script.end());
  }

  // Every tail control set: the lines all tail sections write for movie.avs.
  void EveryTailChoice() {
    gui::SetText(GadgetFilter, "Deen()");
    gui::SetState(GadgetAvsGreyscale, 1);
    gui::SetState(GadgetLimiter, 1);
    gui::SetText(GadgetChangeFpsMode, "AssumeFPS");
    gui::SetText(GadgetChangeFpsValue, "25,1");
    gui::SetState(GadgetBurnSubtitle, 1);
    externalSubtitlePath = "/subs/film.srt";
    // Trim includes its end frame and counts from 0, so "499" keeps 500 frames.
    trimEndFrame = "499";
    gui::SetText(GadgetColorConversion, "ConvertToYUY2(interlaced=true)");
    tweakEnabled = "s";
    tweakHue = "10.0";
    tweakSaturation = "1.2";
    tweakBrightness = "-5.0";
    tweakContrast = "1.1";
    gui::SetState(GadgetUseLastAvsLine, 1);
    gui::SetText(GadgetLastAvsLine, "Sharpen(0.3)");
  }
};

// One set of controls goes through three script names, so only the subtitle line between the frame
// rate and Trim may differ. As a filter is set, none of them ends in "return last".
TEST_F(ScriptTailTest, EverySectionInItsOrderByVariant) {
  EveryTailChoice();
  const Lines common = {"Deen()", "Greyscale()", "Limiter()", "AssumeFPS(25,1)"};
  const Lines after = {"Trim(0,499)", "ConvertToYUY2(interlaced=true)", "Tweak(hue=10.0,sat=1.2,bright=-5.0,cont=1.1)",
                       "Sharpen(0.3)"};
  auto join = [](std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Subtitles are burnt in only by the final scripts.
  EXPECT_TRUE(gui::GetText(GadgetSubtitleTrack1) == "NONE");
  for (const char* name : {"movie.avs", "hgmovie.avs"}) {
    WriteAviSynthScript(name);
    EXPECT_EQ(Tail(name), join({common, {"TextSub(\"/subs/film.srt\")"}, after})) << name;
  }
  WriteAviSynthScript("hgmovieres.avs");
  EXPECT_EQ(Tail("hgmovieres.avs"), join({common, after}));
}

// DelayAudio takes seconds, so the -120 ms in the file name becomes -120 / 1000 = -0.1200, while
// the job record and the log keep milliseconds. The sample script has to end in its frame
// selection, hence Comptest as its last line instead of the dub.
TEST_F(ScriptTailTest, WmvSoundIsDubbedInExceptForTheSample) {
  gui::SetText(GadgetAudioCodec1, "WMV");
  ASSERT_EQ(gui::GetText(GadgetAudioCodec1), "WMV");
  // Lets the delay in the file name count. The file can be empty because the expected lines come
  // from its name.
  gui::SetState(GadgetDelayHandling, 1);
  WriteWholeFile(ThisJob().workDir + "audio1 DELAY -120ms.ac3", "");
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Tail("movie.avs"), (Lines{"audio=NicAC3Source(\"" + ThisJob().workDir + "audio1 DELAY -120ms.ac3\")",
                                      "audio=DelayAudio(audio,-0.1200)", "audio=Normalize(audio)", "",
                                      "HasAudio(audio) ? AudioDub(audio,last) : last", "return last"}));
  EXPECT_EQ(ThisJob().audioDelayMs1, -120);
  EXPECT_NE(
      ReadWholeFile(outputDir + "film.log").find("Applying DelayAudio of -120 to audio file: audio1 DELAY -120ms.ac3"),
      std::string::npos);
  WriteAviSynthScript("resmovie.avs");
  EXPECT_EQ(Tail("resmovie.avs").back(), "Comptest(last,5)");
}

// Audio files in the work folder win over the source; their reader follows the extension, or is
// DirectShowSource when dssAudio is set. Without such files, lossless.avi is read if the lossless
// option is on and ffmpegSource is off, otherwise the source file.
TEST_F(ScriptTailTest, AudioLinesFromTheWorkFolderOrTheSource) {
  struct Case {
    // Names to create in the work folder; one ending in '/' becomes a folder.
    Lines files;
    int dssAudio, ffmpegSource, lossless, delayHandling;
    Lines source;  // the lines before Normalize
    int delay;
  };
  const std::string W = ThisJob().workDir;
  const Case cases[] = {
      {{"a.flac"}, 0, 0, 0, 1, {"audio=bassAudioSource(\"" + W + "a.flac\")"}, 0},
      {{"a.dts", "b.mp2", "notes.txt"},
       0,
       0,
       0,
       0,
       {"audio=NicDTSSource(\"" + W + "a.dts\")", "audio=NicMPG123Source(\"" + W + "b.mp2\")"},
       0},
      {{"a.lpcm", "b.wav", "c.ogg"},
       0,
       0,
       0,
       0,
       {"audio=NicLPCMSource(\"" + W + "a.lpcm\")", "audio=WavSource(\"" + W + "b.wav\")",
        "audio=DirectShowSource(\"" + W + "c.ogg\")"},
       0},
      {{"t DELAY 40ms.mp3"},
       1,
       0,
       0,
       1,
       {"audio=DirectShowSource(\"" + W + "t DELAY 40ms.mp3\")", "audio=DelayAudio(audio,0.0400)"},
       40},
      // Upper-case extensions and folders are not converted audio files.
      {{"A.AC3", "dir.ac3/"}, 0, 0, 0, 0, {"audio=DirectShowSource(\"/media/films/film.mkv\")"}, 0},
      {{}, 0, 0, 1, 0, {"audio=DirectShowSource(\"" + W + "lossless.avi\")"}, 0},
      {{}, 0, 1, 1, 0, {"audio=DirectShowSource(\"/media/films/film.mkv\")"}, 0},
      {{}, 1, 0, 0, 0, {"audio=DirectShowSource(\"/media/films/film.mkv\")"}, 0},
      // A name that would end the quoted path is left out.
      {{"bad\".ac3"}, 0, 0, 0, 0, {"audio=DirectShowSource(\"/media/films/film.mkv\")"}, 0},
  };
  gui::SetText(GadgetAudioCodec1, "WMV");
  // A chosen resizer gives the tail one known first line, skipped by the + 1 below, and keeps
  // "return last" off its end.
  gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
  for (const Case& c : cases) {
    // Emptied for each case, or audio files of the case before would add their lines to this one.
    std::filesystem::remove_all(ThisJob().workDir);
    std::filesystem::create_directories(ThisJob().workDir);
    for (const std::string& f : c.files) {
      if (f.back() == '/')
        std::filesystem::create_directories(W + f);
      else
        WriteWholeFile(W + f, "");
    }
    gui::SetState(GadgetDirectShowAudioOnly, c.dssAudio);
    gui::SetState(GadgetUseFfmpegSource, c.ffmpegSource);
    gui::SetState(GadgetPreProcessLossless, c.lossless);
    gui::SetState(GadgetDelayHandling, c.delayHandling);
    // A value that tells "left alone" from "set to 0": a file from the work folder overwrites it
    // with the delay in its name, 0 if there is none, while reading the source or lossless.avi
    // leaves the 7.
    ThisJob().audioDelayMs1 = 7;
    WriteAviSynthScript("movie.avs");
    Lines expected = c.source;
    if (c.ffmpegSource == 0) expected.push_back("audio=Normalize(audio)");
    expected.push_back("");
    expected.push_back("HasAudio(audio) ? AudioDub(audio,last) : last");
    const Lines tail = Tail("movie.avs");
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(Lines(tail.begin() + 1, tail.end()), expected) << (c.files.empty() ? "" : c.files.front());
    EXPECT_EQ(ThisJob().audioDelayMs1,
              c.files.empty() || c.source.front().find("film.mkv") != std::string::npos ? 7 : c.delay);
  }
}

// Options at "0", "AUTO", "NONE" or empty add nothing; the others follow in the order shown, tempo
// before pitch and the extra line last. "a to b" is written as the formula 100 * b / a with exact
// NTSC fractions: "25 to 23.976" is about 95.904 percent, "29.97 to 23.976" exactly 80. A plain
// number such as 104.1 is passed on as typed.
TEST_F(ScriptTailTest, TrackOneOptionsOfTheSound) {
  struct Case {
    std::string normalize, frequency, tempo, pitch, extra;
    Lines lines;  // after the source line
  };
  const Case cases[] = {
      {"0",
       "48000",
       "25 to 23.976",
       "NONE",
       "",
       {"audio=SSRC(audio,48000)", "audio=TimeStretch(audio,tempo = (100.0*24000.0/1001.0)/25.0)"}},
      {"0",
       "AUTO",
       "29.97 to 23.976",
       "NONE",
       "",
       {"audio=TimeStretch(audio,tempo = (100.0*24000.0/1001.0)/(30000.0/1001.0))"}},
      {"1",
       "AUTO",
       "104.1",
       "-2",
       "audio=Amplify(audio,0.9)",
       {"audio=Normalize(audio)", "audio=TimeStretch(audio,tempo=104.1)", "audio=TimeStretch(audio,pitch=-2)",
        "audio=Amplify(audio,0.9)"}},
  };
  gui::SetText(GadgetAudioCodec1, "WMV");
  gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
  for (const Case& c : cases) {
    // These globals outlive a case, so all five are set each time.
    normalizeAudio1 = c.normalize;
    audioFrequency1 = c.frequency;
    audioTempo1 = c.tempo;
    audioPitch1 = c.pitch;
    extraAudioLine1 = c.extra;
    WriteAviSynthScript("movie.avs");
    Lines expected = {"audio=DirectShowSource(\"/media/films/film.mkv\")"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("HasAudio(audio) ? AudioDub(audio,last) : last");
    const Lines tail = Tail("movie.avs");
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(Lines(tail.begin() + 1, tail.end()), expected) << c.tempo;
  }
}

// The first case is the only one to end in "return last". Each other case changes one thing from
// it, so a failure points at the condition that broke.
TEST_F(ScriptTailTest, ReturnLastOnlyForTheFinalScriptWithoutFilterResizeOrQmtrim) {
  struct Case {
    std::string name, filter, resizer;
    int qmtrim;
    bool returnLast;
  };
  const Case cases[] = {
      {"movie.avs", "NONE", "NONE", 0, true},
      {"movie.avs", "Deen()", "NONE", 0, false},
      {"movie.avs", "NONE", "SimpleResize (neutral soft)", 0, false},
      {"movie.avs", "NONE", "NONE", 1, false},
      {"hgmovie.avs", "NONE", "NONE", 0, false},
  };
  for (const Case& c : cases) {
    gui::SetText(GadgetFilter, c.filter);
    gui::SetText(GadgetResizer, c.resizer);
    gui::SetState(GadgetUseQmtrim, c.qmtrim);
    WriteAviSynthScript(c.name);
    EXPECT_EQ(CrLfLines(ThisJob().workDir + c.name).back() == "return last", c.returnLast)
        << c.name << " " << c.filter << " " << c.resizer << " " << c.qmtrim;
  }
}

// The double quote in the path would close the string inside TextSub and turn the rest, here
// .Invert(".srt"), into script code. Such a path is dropped and noted in the log, which leaves
// "return last" as the whole tail.
TEST_F(ScriptTailTest, ExternalSubtitleThatWouldBreakTheLineIsLeftOut) {
  gui::SetState(GadgetBurnSubtitle, 1);
  externalSubtitlePath = "/subs/a\").Invert(\".srt";
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Tail("movie.avs"), Lines{"return last"});
  EXPECT_NE(ReadWholeFile(outputDir + "film.log").find("External subtitle not burnt in"), std::string::npos);
}

}  // namespace
}  // namespace tolvana
