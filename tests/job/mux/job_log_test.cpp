// The job log's contents: the settings dump after the start line, the job's
// scripts copied in at the end with the closing line, and fullbatch.bat.
#include <gtest/gtest.h>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/job_test_window.h"
#include "job/log/job_log_full_batch.h"
#include "job/log/job_log_scripts.h"
#include "job/log/job_log_settings_dump.h"
#include "job/mux/mux_globals.h"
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

using gui::SetState;
using gui::SetText;

// Fills the controls and globals that LogSettingsDump reads, so that the value in a row is known
// beforehand. Both tests compare the whole log with a full list, so an extra, missing or moved row
// fails as surely as a wrong one.
class SettingsDumpTest : public MuxTest {
 protected:
  // The base set-up runs first, so the values given here win over whatever it left in the same
  // controls.
  void SetUp() override {
    MuxTest::SetUp();
    ThisJob().source.sourcePath = "/films/in.vob";
    SetText(GadgetContainer, "MKV");
    SetText(GadgetEncoder, "X264");
    SetText(GadgetSizePreset, "700");
    SetText(GadgetFileCount, "1");
    SetText(GadgetProfile, "HQ");
    SetText(GadgetResizer, "Lanczos");
    SetText(GadgetOutputWidth, "640");
    SetText(GadgetFilter, "NONE");
    SetText(GadgetDeinterlacer, "NONE");
    SetText(GadgetFieldOrder, "Auto");
    SetText(GadgetAudioTrack1, "1: eng AC3");
    SetText(GadgetAudioCodec1, "Copy Original");
    SetText(GadgetAudioCodec2, "NONE");
    SetText(GadgetFfmpegEncoding, "NONE");
    // Empty texts and a zero count keep the constant quality, queue and command line rows out of
    // the dump. These are globals, which outlive a test, and the second test below changes them.
    // sizeModeText is the text of the dump's last row.
    cqGoUnlimited = "";
    queueJobCount = 0;
    commandLineFile = "";
    sizeModeText = "Normal";
  }
  // The rows every dump begins with.
  std::vector<std::string> FirstRows() const {
    // The output dir row shows `work`, not the output folder. The name "movie" is not set in this
    // class but comes with MuxTest.
    return {"Selected Input file:     /films/in.vob", "Selected Output dir:     " + work,
            "Selected Final Name:     movie", "Selected Container type: MKV", "Selected Encoder:        X264"};
  }
};

// The rows of a plain job: no optional row but the Nero line (no Nero here).
TEST_F(SettingsDumpTest, PlainJobGivesTheFixedRowsInOrder) {
  LogSettingsDump();
  std::vector<std::string> expected = FirstRows();
  // Two rows join two controls: "700 / 1" is the size preset and the file count, "Lanczos / 640"
  // the resizer and the width. "Copy Original" brings no quality or channel row for track 1; the
  // next test shows those with a codec that encodes.
  expected.insert(expected.end(), {
                                      "Selected Size:           700 / 1",
                                      "Selected Profile:        HQ",
                                      "Selected Resizer:        Lanczos / 640",
                                      "Selected Filters:        NONE",
                                      "Selected Deinterlacer:   NONE",
                                      "Selected Field Order:    Auto",
                                      "NeroAACEnc.exe:          not present",
                                      "Track Language 1:        1: eng AC3",
                                      "Audio Codec 1:           Copy Original",
                                      "Track Language 2:        NONE",
                                      "Audio Codec 2:           NONE",
                                      "Normal",
                                  });
  EXPECT_EQ(expected, LogMessages());
}

// Switches the optional rows on together, so that their places among the fixed rows are checked as
// well as their texts.
TEST_F(SettingsDumpTest, OptionalRowsAppearWhereTheirSwitchesAreOn) {
  // Parents come before children, because the file written below needs its whole path to be there.
  CreateDirectory(appDir);
  CreateDirectory(toolsDir);
  CreateDirectory(toolsDir + "BeSweet");
  // One byte will do, as only the file's presence counts: the "not present" row is gone from the
  // list below and no other row takes its place.
  WriteFileBytes(toolsDir + "BeSweet/neroAacEnc.exe", "x");  // found without regard to case
  // The control keeps the text 700 from SetUp, yet the size row below reads "Unlimited File Size".
  gui::DisableControl(GadgetSizePreset, true);
  SetState(GadgetManualCrop, 1);
  SetText(GadgetCropLeft, "8");
  SetText(GadgetCropTop, "4");
  SetText(GadgetCropRight, "8");
  SetText(GadgetCropBottom, "4");
  // This switch brings two rows some way apart, "Specify Bitrate" before the crop rows and
  // "Enabled Bitrate encoding" after them, both with the value 1200.
  SetState(GadgetSpecifyBitrate, 1);
  SetText(GadgetBitrate, "1200");
  // The text "0" is not empty, so the row appears, in its "With Fixed Size" wording and with the
  // quantizer 20 in brackets. SetUp's empty text gives no row.
  cqGoUnlimited = "0";
  cqQuantizer = "20";
  SetState(GadgetPrepareOnly, 1);
  // A count above zero turns the queue row on; the row then names the settings file before the
  // number of works.
  queueJobCount = 2;
  queueJobTotal = 2;
  settingsFileName = "job1.ini";
  commandLineFile = "/q/job1.ini";
  // An encoding codec on track 1 adds its quality and channel rows and, near the end, the advanced
  // dump made from the globals below. Track 2 stays at NONE and gets neither.
  SetText(GadgetAudioCodec1, "Nero AAC");
  SetText(GadgetAudioBitrateValue1, "128");
  SetText(GadgetChannelMode1, "Stereo");
  audioLanguage1 = "eng";
  neroProfile1 = "LC";
  neroMode1 = "VBR";
  cctProfile1 = "HE";
  cctChannelOption1 = "2";
  mp3Mode1 = "CBR";
  normalizeAudio1 = "1";
  audioFrequency1 = "48000";
  audioTempo1 = "0";
  audioPitch1 = "0";
  // With nothing to add, the row still ends in "Other Add: " with its trailing blank, which the
  // expected text has to keep.
  extraAudioLine1 = "";
  // The list carries its paths in double quotes, and the log shows them as they are.
  externalSubtitleList = "\"/s/a.srt\"";
  SetText(GadgetMovieTitle, "Film");
  SetState(GadgetSubtitleTrack2, 1);
  SetState(GadgetAnamorphic, 1);
  LogSettingsDump();
  std::vector<std::string> expected = FirstRows();
  // The texts are compared to the letter, spelling and column padding included, so a change of
  // wording in the dump has to be made here too.
  expected.insert(expected.end(), {
                                      "Selected Size:           Unlimited File Size",
                                      "Selected Profile:        HQ",
                                      "Selected Resizer:        Lanczos / 640",
                                      "Selected Filters:        NONE",
                                      "Selected Deinterlacer:   NONE",
                                      "Selected Field Order:    Auto",
                                      "Specify Bitrate:         1200",
                                      "Manual Crop              Enabled",
                                      "Left Crop:               8",
                                      "Top Crop:                4",
                                      "Right Crop:              8",
                                      "Botton Crop:             4",
                                      "Enabled Constant Quality With Fixed Size (Q 20)",
                                      "Enabled Bitrate encoding with value 1200",
                                      "Enabled Prepare Phase Only",
                                      "Using Queue:             job1.ini of 2 works",
                                      "Working by Command Line: /q/job1.ini",
                                      "Track Language 1:        1: eng AC3",
                                      "Audio Codec 1:           Nero AAC",
                                      "Audio Quality 1:         128",
                                      "Audio Channel 1:         Stereo",
                                      "Track Language 2:        NONE",
                                      "Audio Codec 2:           NONE",
                                      "Load external subtitle file: \"/s/a.srt\"",
                                      "Movie title Name:        Film",
                                      "Advanced Audio Settings DUMP Track 1",
                                      "Audio Track Language:    eng",
                                      "Nero Option Profiles:    LC --- Encoding Mode:   VBR",
                                      "CCT Option Profiles:     HE --- Channel Options: 2",
                                      "Lame Settings:           CBR",
                                      "Audio Normalization:     1",
                                      "Frequency: 48000 --- Tempo: 0 --- Pitch: 0 --- Other Add: ",
                                      "Selected 2' Sub tracks:  1 English",
                                      "Activate Anamorphic Encoding",
                                      "Normal",
                                  });
  EXPECT_EQ(expected, LogMessages());
}

class ScriptsInLogTest : public MuxTest {};

// Five files are written in an order unlike that of the log, so the expected list shows the order
// to be AppendScriptsToLog's own: AutoCrop.log comes before movie.avs although it is written
// second.
TEST_F(ScriptsInLogTest, SectionsInTableOrderWithTheirFilterAndSizeTest) {
  // Of these three lines the LoadPlugin one is filtered out, and the other two reach the log
  // without their line ends.
  WriteFileBytes(work + "movie.avs", "LoadPlugin(\"x.dll\")\r\nAVISource(\"a.avi\")\r\nLanczosResize(640,272)\r\n");
  WriteFileBytes(work + "AutoCrop.log", "crop 8 8 8 8\r\n");
  WriteFileBytes(work + "mkvmaudio.bat", "0123456789");    // 10 bytes: left out
  WriteFileBytes(work + "mkvmaudio2.bat", "0123456789A");  // 11 bytes: copied
  WriteFileBytes(work + "ffmpegmux.bat", "ffmpeg -i a b\r\nrem done\r\n");
  AppendScriptsToLog();
  const std::string dashes(71, '-');
  // A section is a row of dashes, a heading, a blank row and the script's lines. After the last
  // section comes a blank row and the closing line, with no dashes between.
  const std::vector<std::string> expected = {
      dashes,
      "Script AutoCrop.log",
      " ",
      "crop 8 8 8 8",
      dashes,
      "Script movie.avs",
      " ",
      "AVISource(\"a.avi\")",
      "LanczosResize(640,272)",
      dashes,
      "Script mkvmaudio2.bat",
      " ",
      "0123456789A",
      dashes,
      "Script ffmpegmux.bat",
      " ",
      "ffmpeg -i a b",
      "rem done",
      " ",
      "- - - - - - - - - - - - FINISHED JOBS - - - - - - - - - - - - - - - - -",
  };
  EXPECT_EQ(expected, LogMessages());
  // The same call that closes the log also marks the job as finished and sets the status text.
  EXPECT_EQ(1, jobFinished);
  EXPECT_EQ("Saving Log", gui::GetText(StatusBarMain));
}

// This section differs from the others: its heading is followed by the command line that would run
// the script. The file has 8 bytes, six characters and the line end, and is still copied, so the
// 10-byte test seen above does not hold for it.
TEST_F(ScriptsInLogTest, AviMuxGuiScriptWhenThatMuxerIsChosen) {
  SetText(GadgetMuxTool, "AviMux_Gui");
  WriteFileBytes(work + "muxavi", "LOAD a\r\n");
  AppendScriptsToLog();
  const std::string dashes(71, '-');
  const std::vector<std::string> expected = {
      dashes,
      "AviMux_Gui Script",
      matroskaDir + "AviMux_Gui/AVIMux_GUI.exe " + work + "muxavi",
      " ",
      "LOAD a",
      " ",
      "- - - - - - - - - - - - FINISHED JOBS - - - - - - - - - - - - - - - - -",
  };
  EXPECT_EQ(expected, LogMessages());
}

class FullBatchTest : public MuxTest {
 protected:
  // Leaves two profile files with different modes: 0 in the library's default and the mode under
  // test in x264profile.xml. Mode 0 would pick the "abr" file, so the cases with another mode pass
  // only if x264profile.xml is the one that decides.
  void WriteProfileMode(const std::string& mode) {
    // The x264 reader works once the profile library is there.
    CreateDirectory(appDir);
    CreateDirectory(appDir + "profiles");
    CreateDirectory(appDir + "profiles/X264-profiles");
    WriteFileBytes(appDir + "profiles/X264-profiles/default.xml", "<EncodingMode>0</EncodingMode>\r\n");
    WriteFileBytes(appDir + "x264profile.xml", "<EncodingMode>" + mode + "</EncodingMode>\r\n");
  }
};

// Puts the batch files of both encoders in the work folder in every round, so the test shows which
// ones are chosen and not merely which ones exist.
TEST_F(FullBatchTest, EncoderBatchFilesThenTheMuxLines) {
  struct Case {
    const char* encoder;
    const char* mode;
    std::vector<std::string> lines;
  };
  // For X264 the mode decides: 4 and 8 take both passes, 0, 1 and 9 take one file. XviD has no
  // mode here and takes its four files in a fixed order. DivX takes none, which leaves the mux
  // line alone.
  const Case cases[] = {
      {"X264", "4", {"pass 1", "pass 2", "mux"}},
      {"X264", "8", {"pass 1", "pass 2", "mux"}},
      {"X264", "0", {"abr", "mux"}},
      {"X264", "1", {"qp", "mux"}},
      {"X264", "9", {"crf", "mux"}},
      {"XviD", "", {"single", "first", "second", "xabr", "mux"}},
      {"DivX", "", {"mux"}},
  };
  // fullbatch.bat stays in the folder between rounds, so the comparison also shows that
  // WriteFullBatch replaces the old contents and does not add to them.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoder) + " " + c.mode);
    WriteProfileMode(c.mode);
    SetText(GadgetEncoder, c.encoder);
    for (const auto& [file, line] : std::vector<std::pair<const char*, const char*>>{{"x264cmdq_pass1.bat", "pass 1"},
                                                                                     {"x264cmdq_pass2.bat", "pass 2"},
                                                                                     {"x264cmdq_ABR.bat", "abr"},
                                                                                     {"x264cmdq_QP.bat", "qp"},
                                                                                     {"x264cmdq_CRF.bat", "crf"},
                                                                                     {"xvidsingle.bat", "single"},
                                                                                     {"xvidfirstpass.bat", "first"},
                                                                                     {"xvidsecondpass.bat", "second"},
                                                                                     {"xvidcmdq_ABR.bat", "xabr"}})
      WriteFileBytes(work + file, std::string(line) + "\r\n");
    WriteFileBytes(work + "muxing.bat", "mux");  // the M2TS branch writes no line end
    WriteFullBatch();
    std::string expected;
    // The mux line is expected with a line end although its file has none, so WriteFullBatch has
    // to supply it.
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(expected, ReadFileBytes(work + "fullbatch.bat"));
  }
}

// Neither the first pass nor muxing.bat is there. The result is exactly the one file's text,
// without an empty line for the absent ones.
TEST_F(FullBatchTest, MissingFilesContributeNothing) {
  WriteProfileMode("4");
  WriteFileBytes(work + "x264cmdq_pass2.bat", "pass 2\r\n");
  WriteFullBatch();
  EXPECT_EQ("pass 2\r\n", ReadFileBytes(work + "fullbatch.bat"));
  EXPECT_EQ("Saving Scripts", gui::GetText(StatusBarMain));
}

}  // namespace
}  // namespace tolvana::testing
