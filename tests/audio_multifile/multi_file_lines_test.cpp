// The texts of the multi-file audio stage: the stream-copy words, the copy
// command, the source line per extension, the numbered encoder lines, the
// Coding Technologies AAC encode and the result names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/multi_file_audio_lines.h"
#include "audio/stream_copy_words.h"

namespace tolvana::testing {
namespace {

using Texts = std::vector<std::string>;

struct WordCase {
  const char* choice;
  // One extension for each known word found in the choice, so the same extension may appear twice.
  Texts extensions;
};

// "2 ac3 liba52" holds two known words and gives two copies, while "mp3 (mp3float)" gives one,
// although the word occurs twice in it. Matching is by case: "dts (DTS)" counts once and "AC3" not
// at all. The extension belongs to the container of the copy, so pcm_s16le becomes wav and vorbis
// becomes ogg.
const WordCase wordCases[] = {
    {"Stream #0:1: Audio: ac3, 48000 Hz", {"ac3"}},
    {"2 ac3 liba52 48000Hz 6ch", {"ac3", "ac3"}},
    {"Stream #0:2(eng): Audio: dts (DTS)", {"dts"}},
    {"1 dca dts", {"dts", "dts"}},
    {"Stream #0:1: Audio: mp2", {"mp2"}},
    {"Stream #0:1: Audio: mp3 (mp3float)", {"mp3"}},
    {"Stream #0:1: Audio: pcm_s16le", {"wav"}},
    {"Stream #0:1: Audio: flac", {"flac"}},
    {"Stream #0:1: Audio: vorbis", {"ogg"}},
    {"1 faad 44100Hz", {"aac"}},
    {"Stream #0:1(eng): Audio: aac (LC)", {"aac"}},
    {"Stream #0:1: Audio: wmav2 (a1[0][0][0] / 0x0161)", {"wma"}},
    {"Stream #0:1: Audio: wmapro (b[1][0][0] / 0x0162)", {"wma"}},
    {"Stream #0:1: Audio: AC3", {}},
    {"Stream #0:1: Audio: opus", {}},
    {"All Audio Tracks", {}},
};

// The whole list is compared, so the number and order of the copies count as well as their
// extensions.
TEST(StreamCopyWords, EveryWordFoundGivesItsCopy) {
  for (const WordCase& c : wordCases) EXPECT_EQ(StreamCopyExtensions(c.choice), c.extensions) << c.choice;
}

struct CopyCase {
  const char* item;
  // The entry's place in the combo, used as the stream number only when the text itself does not
  // name one.
  int index;
  const char* parameters;
};

// The first number in the brackets is the stream. "Stream #0:3" at place 2 gives [3,0], and "2 ac3
// liba52" at place 2, having no stream text, gives [2,0].
const CopyCase copyCases[] = {
    {"Stream #0:1: Audio: ac3", 1, " -i \"/s/m.mkv\" -vn -map [1,0] -acodec copy \"/w/audio1_ff.ac3\""},
    // Audio before video: the item's own stream number, not its place in the combo.
    {"Stream #0:0: Audio: ac3", 1, " -i \"/s/m.mkv\" -vn -map [0,0] -acodec copy \"/w/audio1_ff.ac3\""},
    {"Stream #0:3: Audio: ac3", 2, " -i \"/s/m.mkv\" -vn -map [3,0] -acodec copy \"/w/audio1_ff.ac3\""},
    // An item without a stream number: its place in the combo.
    {"2 ac3 liba52", 2, " -i \"/s/m.mkv\" -vn -map [2,0] -acodec copy \"/w/audio1_ff.ac3\""},
};

// Runs the three steps in the order they depend on each other: the stream number is read from the
// item, turned into the map text and then put into the ffmpeg parameters.
TEST(StreamCopyWords, CopyCommandMapsTheItemsStream) {
  for (const CopyCase& c : copyCases)
    EXPECT_EQ(
        StreamCopyParameters("/s/m.mkv", StreamCopyMapText(StreamOfTrackItem(c.item, c.index)), "/w/", "audio1_ff.ac3"),
        c.parameters)
        << c.item;
  EXPECT_EQ(StreamCopyParameters("/s/m.avi", "", "/w/", "audio1_ff.mp3"),
            " -i \"/s/m.avi\" -acodec copy \"/w/audio1_ff.mp3\"");
}

// "ac3" is accepted and "AC3" is not, so a caller must pass the extension as it stands in the
// file's name. Scripts, logs and finished mp4 files in the work folder are not taken for input
// either.
TEST(LooseAudioFiles, ExtensionsAreTakenInExactCase) {
  for (const char* e : {"ac3", "mpa", "mp2", "dts", "wav", "lpcm", "pcm", "flac", "mp3", "ogg", "aac", "wma"})
    EXPECT_TRUE(IsLooseAudioExtension(e)) << e;
  for (const char* e : {"AC3", "avs", "bat", "mp4", "m2a", "log", ""}) EXPECT_FALSE(IsLooseAudioExtension(e)) << e;
}

// The file of choice 1 comes first, then that of choice 2, then the rest in the folder's order. No
// file is dropped: when a choice has no file, the others are still converted.
TEST(LooseAudioFiles, TheChosenTracksComeFirstInTheirOrder) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    // The order matters, because files that match neither choice keep it in the result.
    Names names;  // in the folder's order
    std::string choice1, choice2;
    Names converted;
  };
  const Names avc = {"movie PID 1100 AC3 2ch DELAY 0ms.ac3", "movie PID 1101 MPEG Audio 2ch DELAY 0ms.mpa"};
  // The survey writes PIDs with four digits and the files without leading zeros, so "PID 0111" has
  // to find "PID 111". The number must match as a whole, because 110 is also the end of 1110.
  // Choosing 1110 and then 0111 puts the third file first, the second next and the unchosen 110
  // last.
  const Names projectx = {"news PID 110 AC3 2ch.ac3", "news PID 111 MPEG Audio 2ch.mpa", "news PID 1110 AC3.ac3"};
  const Case cases[] = {
      {"an index project's files, the second chosen first", avc, avc[1], avc[0], {avc[1], avc[0]}},
      {"an index project's files in their order", avc, avc[0], avc[1], avc},
      {"one chosen, the rest after it", avc, avc[1], "NONE", {avc[1], avc[0]}},
      {"ProjectX's files by the PIDs of the survey's items",
       projectx,
       "PID 1110,  AC3 Audio Stream 2, 2ch",
       "PID 0111, MPEG Audio Stream 1, 2ch",
       {projectx[2], projectx[1], projectx[0]}},
      {"copies out of a container keep their numbers",
       {"audio1_ff.ac3", "audio2_ff.aac"},
       "Stream #0:2: Audio: ac3",
       "Stream #0:1: Audio: aac (LC) (mp4a / 0x6134706D)",
       {"audio1_ff.ac3", "audio2_ff.aac"}},
      {"all tracks in the folder's order", avc, "All Audio Tracks", "NONE", avc},
      {"a chosen track without its file", avc, "movie PID 1102 AC3.ac3", "NONE", avc},
  };
  // The case's description is printed on a mismatch, since the lists of names alone would not tell
  // which rule was broken.
  for (const Case& c : cases) EXPECT_EQ(LooseFilesInChosenOrder(c.names, c.choice1, c.choice2), c.converted) << c.what;
}

TEST(LooseAudioFiles, SourceLineByExtension) {
  // Extensions of one family share a source filter: mpa, mp2 and mp3 go to NicMPG123Source, lpcm
  // and pcm to NicLPCMSource, flac and aac to bassAudioSource.
  const std::pair<const char*, const char*> cases[] = {
      {"dts", "NicDTSSource(\"/w/x.dts\")"},      {"ac3", "NicAC3Source(\"/w/x.ac3\")"},
      {"mpa", "NicMPG123Source(\"/w/x.mpa\")"},   {"mp3", "NicMPG123Source(\"/w/x.mp3\")"},
      {"mp2", "NicMPG123Source(\"/w/x.mp2\")"},   {"wav", "WavSource(\"/w/x.wav\")"},
      {"lpcm", "NicLPCMSource(\"/w/x.lpcm\")"},   {"pcm", "NicLPCMSource(\"/w/x.pcm\")"},
      {"flac", "bassAudioSource(\"/w/x.flac\")"}, {"aac", "bassAudioSource(\"/w/x.aac\")"},
      {"ogg", "DirectShowSource(\"/w/x.ogg\")"},
  };
  for (const auto& [extension, line] : cases)
    EXPECT_EQ(LooseFileSourceLine(extension, std::string("/w/x.") + extension), line) << extension;
}

struct EncoderCase {
  const char* codec;
  const char* value;
  // Matters to Lame alone; the other codecs build their line from the value and the number.
  const char* mp3Mode;
  // Goes into the result's name within the line, so 3 with Lame ends in audio3.mp3.
  int number;
  const char* line;
  const char* log;
};

// For Lame the mode decides how the value is passed: ABR gives "--abr 128", CBR gives "-b 192
// --cbr", and in VBR the value "-V 2" already is the switch and goes in unchanged. The log line
// repeats the value as it was chosen, in the wording of each codec. Coding Tech. AAC has a command
// line of its own, built by NumberedCctEncodeLine.
const EncoderCase encoderCases[] = {
    {"Lame", "128", "ABR", 1,
     "Soundout(output=\"cmd\",type=0,format=0,autoclose=true,executable=\"/t/besweet/lame.exe\",prefilename=\" "
     "--abr 128 - audio1.mp3\",postfilename=\"\",nofilename=true,showoutput=false)",
     "Encoding /w/x.ac3 To Mp3 with 128 Bitrate"},
    {"Lame", "192", "CBR", 2,
     "Soundout(output=\"cmd\",type=0,format=0,autoclose=true,executable=\"/t/besweet/lame.exe\",prefilename=\" -b "
     "192 --cbr - audio2.mp3\",postfilename=\"\",nofilename=true,showoutput=false)",
     "Encoding /w/x.ac3 To Mp3 with 192 Bitrate"},
    {"Lame", "-V 2", "VBR", 3,
     "Soundout(output=\"cmd\",type=0,format=0,autoclose=true,executable=\"/t/besweet/lame.exe\",prefilename=\" -V "
     "2 - audio3.mp3\",postfilename=\"\",nofilename=true,showoutput=false)",
     "Encoding /w/x.ac3 To Mp3 with -V 2 Bitrate"},
    {"Ogg Vorbis", "0.5", "", 1,
     "Soundout(output=\"cmd\",type=1,autoclose=true,executable=\"/t/besweet/oggenc2.exe\",prefilename=\" -q 0.5 - "
     "-o audio1.ogg\",postfilename=\"\",nofilename=true,showoutput=false)",
     "Encoding /w/x.ac3 to Ogg with 0.5 quality"},
    {"Nero AAC", "0.35", "", 2,
     "Soundout(output=\"cmd\",type=1,autoclose=true,executable=\"/t/besweet/neroaacenc.exe\",prefilename=\" "
     "-ignorelength -q 0.35 -if - -of audio2.mp4\",postfilename=\"\",nofilename=true,showoutput=false)",
     "Encoding /w/x.ac3 to NeroAAC with 0.35 quality"},
    {"AC3", "192", "", 4,
     "Soundout(output=\"cmd\",type=1,format=3,autoclose=true,executable=\"/t/besweet/aften.exe\",prefilename=\" -b "
     "192 - audio4.ac3\",nofilename=true,showoutput=false)",
     "Encoding /w/x.ac3 to AC3 with 192 bitrate"},
    {"Coding Tech. AAC", "128", "", 1, "", ""},
    {"Copy Original", "1", "", 1, "", ""},
    {"Custom BAT", "1", "", 1, "", ""},
};

TEST(NumberedEncoders, LineAndLogByCodec) {
  for (const EncoderCase& c : encoderCases) {
    // The tools folder is put in front of "besweet/" as it is, so it has to end in a slash: "/t/"
    // gives "/t/besweet/lame.exe".
    EXPECT_EQ(NumberedEncoderLine(c.codec, c.value, c.mp3Mode, c.number, "/t/"), c.line) << c.codec;
    EXPECT_EQ(NumberedEncoderLogLine(c.codec, "/w/", "x.ac3", c.value), c.log) << c.codec;
  }
}

// Both paths are quoted so that blanks in them do not split the command. The /x switch makes
// VirtualDubMod close when it is done, so the batch does not wait for the user.
TEST(NumberedEncoders, ScriptPlayerBatchLine) {
  EXPECT_EQ(ScriptPlayerBatchLine("/t/matroska/", "/w/", "mkvmaudio.avs"),
            "\"/t/matroska/VirtualDubMod/VirtualDubMod.exe\" \"/w/mkvmaudio.avs\" /x");
}

struct CctCase {
  // The bitrate in units of 1024 bits per second, while the encoder's --cbr wants plain bits: 128
  // becomes 131072.
  const char* value;
  const char* mode;
  const char* line;
};

// The rows 127 and 128 mark the border for --lc, which is given from 128 upwards and left out
// below it. Stereo and DPL II both ask ffmpeg for two channels and Mono for one, while Original
// has no -ac and keeps the channels of the input.
const CctCase cctCases[] = {
    {"128", "Stereo",
     "\"/b/ffmpeg.exe\" -i \"/w/x.ac3\" -ac 2 -vol 256 -f wav - | \"/t/besweet/enc_aacPlus.exe\" - "
     "\"/w/audio1.aac\" --lc --cbr 131072"},
    {"127", "Stereo",
     "\"/b/ffmpeg.exe\" -i \"/w/x.ac3\" -ac 2 -vol 256 -f wav - | \"/t/besweet/enc_aacPlus.exe\" - "
     "\"/w/audio1.aac\" --cbr 130048"},
    {"64", "Mono",
     "\"/b/ffmpeg.exe\" -i \"/w/x.ac3\" -ac 1 -vol 256 -f wav - | \"/t/besweet/enc_aacPlus.exe\" - "
     "\"/w/audio1.aac\" --cbr 65536"},
    {"192", "Original",
     "\"/b/ffmpeg.exe\" -i \"/w/x.ac3\" -vol 256 -f wav - | \"/t/besweet/enc_aacPlus.exe\" - \"/w/audio1.aac\" "
     "--lc --cbr 196608"},
    {"160", "DPL II",
     "\"/b/ffmpeg.exe\" -i \"/w/x.ac3\" -ac 2 -vol 256 -f wav - | \"/t/besweet/enc_aacPlus.exe\" - "
     "\"/w/audio1.aac\" --lc --cbr 163840"},
    {"128", "Other", ""},
};

TEST(NumberedEncoders, CodingTechAacEncodeLine) {
  for (const CctCase& c : cctCases)
    EXPECT_EQ(NumberedCctEncodeLine("/b/", "/t/", "/w/", "x.ac3", 1, c.value, c.mode), c.line) << c.mode;
}

// For an encode the codec decides the extension, whatever the input was: AC3 turns x.dts into
// audio1.ac3. Copy Original keeps the input's extension, since the data stays the same, and so
// x.dts becomes audio2.dts.
TEST(NumberedEncoders, ResultNames) {
  EXPECT_EQ(NumberedResultName("Lame", "x.ac3", 1), "audio1.mp3");
  EXPECT_EQ(NumberedResultName("Ogg Vorbis", "x.ac3", 2), "audio2.ogg");
  EXPECT_EQ(NumberedResultName("Nero AAC", "x.ac3", 3), "audio3.mp4");
  EXPECT_EQ(NumberedResultName("AC3", "x.dts", 1), "audio1.ac3");
  EXPECT_EQ(NumberedResultName("Coding Tech. AAC", "x.ac3", 1), "audio1.mp4");
  EXPECT_EQ(NumberedResultName("Copy Original", "x.dts", 2), "audio2.dts");
  EXPECT_EQ(NumberedResultName("WMV", "x.wav", 1), "audio1.wav");
  EXPECT_EQ(NumberedResultName("Custom BAT", "x.ac3", 1), "");
}

}  // namespace
}  // namespace tolvana::testing
