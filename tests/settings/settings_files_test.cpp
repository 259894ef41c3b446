// The three kinds of settings file: their exact form, the key order of each
// kind as the file format fixes it, and round trips through a new instance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/profile_editor.h"
#include "app/settings_loaders.h"
#include "app/settings_writers.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "platform/ini/ini.h"
#include "settings/main_window_fixture.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

using testing::MainWindowTest;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// The key table of the file format: key, line position in tolvana.ini, in a
// preset and in a queue job file (0: the kind never carries it), and whether
// the value is an integer.
struct FormatKey {
  // The spelling counts to the letter, odd ones such as "SoundOut FLAAC" and the blank at the end
  // of "Tolvana version " included, because the tests compare it with the key text cut out of the
  // saved bytes.
  const char* key;
  // Positions count from 1 among the key lines alone, without comments and the group line. The
  // same key may stand elsewhere in each kind: "Container" is 14th in tolvana.ini but 5th in a
  // preset and in a queue job file.
  int defaults, preset, queue;
  // Read by WritesValuesInTheirForm, which demands a plain decimal number for these keys. The
  // order tests ignore it.
  bool integer;
};
// The rows follow the order of tolvana.ini; the other two orders come from sorting by their own
// column. The rows whose keys begin with "SoundOut " must keep their order here, because
// ExpectedKeys carries the answer for a flag row over to the bitrate or compression row after it.
// A new key needs a row here and new counts in the KindCase list.
const FormatKey kFormat[] = {
    {"Tolvana version ", 1, 0, 0, false},
    {"Input Folder", 2, 3, 2, false},
    {"Output Folder", 3, 4, 3, false},
    {"Input File", 4, 2, 1, false},
    {"Audio Track 1", 5, 12, 13, false},
    {"Audio Track 2", 6, 17, 18, false},
    {"FPS", 7, 56, 87, false},
    {"Hit Media/Go Unlimited", 8, 26, 27, false},
    {"Movie Title Name", 9, 79, 104, false},
    {"Sub Track 1", 10, 22, 23, false},
    {"Sub Track 2", 11, 23, 24, false},
    {"Trim from", 12, 55, 86, false},
    {"Source on DVD", 13, 1, 4, true},
    {"Container", 14, 5, 5, false},
    {"Movie Name", 15, 6, 6, false},
    {"Size", 16, 7, 7, false},
    {"Slice", 17, 8, 8, false},
    {"Resizer", 18, 9, 9, true},
    {"Width", 19, 10, 10, false},
    {"Set encoding mode", 20, 11, 11, false},
    {"Allow Expert Profile", 21, 0, 12, true},
    {"Audio Codec 1", 22, 13, 14, false},
    {"Audio Bit 1", 23, 14, 15, true},
    {"Audio Bitrate 1", 24, 15, 16, false},
    {"Audio Channel 1", 25, 16, 17, false},
    {"Audio Codec 2", 26, 18, 19, false},
    {"Audio Bit 2", 27, 19, 20, true},
    {"Audio Bitrate 2", 28, 20, 21, false},
    {"Audio Channel 2", 29, 21, 22, false},
    {"Encoding Profiles", 30, 25, 26, false},
    {"Bitrate Encoding", 31, 38, 41, true},
    {"Bitrate Value", 32, 39, 42, false},
    {"Quality Encoding", 33, 40, 43, true},
    {"Quality Value", 34, 41, 44, false},
    {"External Sub", 35, 24, 25, false},
    {"Delete temporary files", 36, 42, 45, true},
    {"Encrust/Burn Subtitles", 37, 43, 46, true},
    {"Enable Shutdown", 38, 44, 47, true},
    {"Allow AVS check", 39, 108, 48, true},
    {"Process this IFO", 40, 45, 55, true},
    {"PGC to Process", 41, 47, 56, true},
    {"Force ITU Resizing", 42, 48, 57, true},
    {"Anamorphic Encoding", 43, 49, 59, true},
    {"Force Mux AR", 44, 62, 49, true},
    {"Force Mux W*H Width", 45, 63, 51, true},
    {"Force Mux W*H Height", 46, 64, 52, true},
    {"High Quality First Pass", 47, 65, 53, true},
    {"Do the Third Pass", 48, 66, 54, true},
    {"Filter", 49, 50, 60, false},
    {"Enable Last Line AVS Script", 50, 51, 61, true},
    {"Last Line AVS Script", 51, 35, 38, false},
    {"Deinterlacer", 52, 52, 62, false},
    {"Field Order", 53, 53, 63, false},
    {"HQ Deinterlacer", 54, 60, 70, true},
    {"Allow Hybrid Order/Pattern", 55, 87, 71, true},
    {"Language", 56, 54, 64, false},
    {"Use CRF/CQ for AutoResize", 57, 30, 32, true},
    {"AQ Strenght (x10)", 58, 32, 36, true},
    {"AQ Mode", 59, 33, 37, true},
    {"xcrfsplitvalue", 60, 0, 28, false},
    {"xcrfgounlimited", 61, 27, 29, false},
    {"xcrfhitmediasize", 62, 28, 30, false},
    {"xcrfcrfquantitizer", 63, 29, 31, false},
    {"CRF/CQ Value", 64, 37, 33, false},
    {"Auto adjust CRF", 65, 31, 34, true},
    {"Use Last line AVS Script", 66, 34, 35, true},
    {"Use %Comp Check", 67, 0, 39, true},
    {"Value of %Comp Check", 68, 0, 40, false},
    {"Handle Delay using", 69, 57, 68, true},
    {"Use ProjectX for TS files", 70, 58, 67, true},
    {"Use custom X.ini", 71, 59, 69, true},
    {"Matrix", 72, 61, 72, false},
    {"Chapter file", 73, 0, 65, false},
    {"Save Temp Folder", 74, 36, 66, true},
    {"Specify AR input", 75, 67, 73, false},
    {"--sar", 76, 68, 74, false},
    {"FFmpeg Encoding", 77, 0, 75, false},
    {"Use DirectShowSource for Audio/Video", 78, 69, 76, true},
    {"Use DirectShowSource for Audio", 79, 70, 77, true},
    {"No Colormatrix", 80, 0, 78, true},
    {"GreyScale", 81, 0, 79, true},
    {"MVDenoise", 82, 0, 82, true},
    {"X264 Psy-RDO", 83, 46, 80, true},
    {"MOD16 Crop", 84, 0, 58, true},
    {"MVDegrain", 85, 0, 81, true},
    {"Limiter", 86, 0, 83, true},
    {"Use FFVideoSource", 87, 0, 84, true},
    {"DGDecode_Deblock(cpu=)", 88, 0, 85, true},
    {"TFM PP value", 89, 0, 50, false},
    {"Enable QMtrim", 90, 0, 88, true},
    {"Enable HGAVS", 91, 0, 89, true},
    {"Unsaw Frames", 92, 0, 90, false},
    {"Motion Levels", 93, 0, 91, false},
    {"QMtrim Script", 94, 0, 92, false},
    {"Hide Subtitle", 95, 109, 93, true},
    {"Enable Manual Crop And Resize", 96, 71, 94, true},
    {"Enable Manual Crop Only", 97, 0, 95, true},
    {"Use VobSub.dll (not vsrip)", 98, 0, 96, true},
    {"Crop Top", 99, 72, 97, false},
    {"Crop Left", 100, 73, 98, false},
    {"Crop Bottom", 101, 74, 99, false},
    {"Crop Right", 102, 75, 100, false},
    {"Manual Width", 103, 76, 101, false},
    {"Manual Height", 104, 77, 102, false},
    {"Audio Track Name 1", 105, 78, 103, false},
    {"Audio Track Desc 1", 106, 80, 105, false},
    {"Nero Profiles 1", 107, 81, 106, false},
    {"Nero Encoding Mode 1", 108, 82, 107, false},
    {"CCT Profiles 1", 109, 83, 108, false},
    {"Channel Options 1", 110, 84, 109, false},
    {"MP3 Settings 1", 111, 85, 110, false},
    {"Windows Media Audio", 112, 86, 111, false},
    {"Windows Media Channel", 113, 88, 112, false},
    {"Normalize Audio 1", 114, 89, 113, true},
    {"Frequency 1", 115, 90, 114, false},
    {"Tempo 1", 116, 91, 115, false},
    {"Pitch 1", 117, 92, 116, false},
    {"OtherADD 1", 118, 93, 117, false},
    {"Audio Track Name 2", 119, 94, 118, false},
    {"Audio Track Desc 2", 120, 95, 119, false},
    {"Nero Profiles 2", 121, 96, 120, false},
    {"Nero Encoding Mode 2", 122, 97, 121, false},
    {"CCT Profiles 2", 123, 98, 122, false},
    {"Channel Options 2", 124, 99, 123, false},
    {"MP3 Settings 2", 125, 100, 124, false},
    {"Normalize Audio 2", 126, 101, 125, true},
    {"Frequency 2", 127, 102, 126, false},
    {"Tempo 2", 128, 103, 127, false},
    {"Pitch 2", 129, 104, 128, false},
    {"OtherADD 2", 130, 105, 129, false},
    {"Nero 2 Pass Encoding 1 track", 131, 106, 130, false},
    {"Nero 2 Pass Encoding 2 track", 132, 107, 131, false},
    {"Enable ChangeFps", 133, 0, 132, false},
    {"Changed FPS Value", 134, 0, 133, false},
    {"engage keep_bitstream_ar_info", 135, 110, 134, true},
    {"Number of Threads to use", 136, 111, 135, true},
    {"SoundOut Ogg", 137, 0, 136, false},
    {"SoundOut Ogg Bitrate", 138, 0, 137, false},
    {"SoundOut FLAAC", 139, 0, 138, false},
    {"SoundOut FLAAC Compression", 140, 0, 139, false},
    {"SoundOut WAVEXT", 141, 0, 140, false},
    {"SoundOut MP2", 142, 0, 141, false},
    {"SoundOut MP2 Bitrate", 143, 0, 142, false},
    {"SoundOut S.F. WAVE64", 144, 0, 143, false},
};

// The numeric values matter: KeptFile uses them as an index into its list of file names, so a new
// or moved kind has to be matched there.
enum class Kind { Defaults, Preset, Queue };

// Also the suffix of the parameterised test names, so it may hold only letters, digits and
// underscores.
std::string KindName(Kind kind) {
  return kind == Kind::Defaults ? "Defaults" : kind == Kind::Preset ? "Preset" : "QueueJob";
}

// Picks the column of the kind; 0 means that the kind does not carry the key, which callers have
// to test before they use the result as a position.
int PositionIn(const FormatKey& key, Kind kind) {
  return kind == Kind::Defaults ? key.defaults : kind == Kind::Preset ? key.preset : key.queue;
}

// Tells the five switches from the three detail keys that share their prefix, "SoundOut Ogg
// Bitrate", "SoundOut FLAAC Compression" and "SoundOut MP2 Bitrate". Those are written when their
// switch is.
bool IsSoundOutFlag(const std::string& key) {
  return key == "SoundOut Ogg" || key == "SoundOut FLAAC" || key == "SoundOut WAVEXT" || key == "SoundOut MP2" ||
         key == "SoundOut S.F. WAVE64";
}

// The key lines a kind holds, in order, when the given SoundOut flags are "s"
// and the external subtitle list is or is not empty.
std::vector<std::string> ExpectedKeys(Kind kind, const std::vector<std::string>& soundOutSet, bool externalSub) {
  // Position first, name second, so that sorting the pairs puts the names into the order of the
  // file.
  std::vector<std::pair<int, std::string>> rows;
  // Lives outside the loop on purpose: it remembers the last SoundOut switch seen, for the detail
  // row that follows it.
  bool flagSet = false;
  for (const FormatKey& key : kFormat) {
    // A preset has 0 in every SoundOut row, so for that kind the switches given by the caller make
    // no difference.
    const int at = PositionIn(key, kind);
    if (at == 0) continue;
    std::string name = key.key;
    if (name.rfind("SoundOut ", 0) == 0) {
      if (IsSoundOutFlag(name)) {
        // With only "SoundOut MP2" given, the Ogg and FLAAC rows set this to false and drop their
        // detail rows, the MP2 row sets it to true and keeps "SoundOut MP2 Bitrate", and the
        // WAVE64 row sets it back to false.
        flagSet = std::find(soundOutSet.begin(), soundOutSet.end(), name) != soundOutSet.end();
        if (!flagSet) continue;
      } else if (!flagSet) {
        continue;
      }
    }
    // A preset leaves the line out when the list is empty, which moves all later keys up by one.
    // The other two kinds write the key with an empty value.
    if (name == "External Sub" && kind == Kind::Preset && !externalSub) continue;
    // Written twice in two letter cases; the line takes the later one.
    if (name == "Last Line AVS Script" && kind == Kind::Defaults) name = "Last line AVS Script";
    rows.emplace_back(at, name);
  }
  // Pairs compare by their first member, so the position decides and the name would matter only
  // between equal positions.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> keys;
  for (auto& row : rows) keys.push_back(row.second);
  return keys;
}

// A settings file taken apart by Parse. It keeps order, repeated keys and line ends, which the
// reader of the program would hide, so the tests can check the exact form.
struct ParsedFile {
  std::vector<std::string> lines;  // without their ends
  // Key and value in file order, repeated keys included.
  std::vector<std::pair<std::string, std::string>> keys;
  // Starts as true and is cleared by the first line that ends in a bare line feed or in nothing,
  // so an empty file counts as correct; callers check for emptiness themselves.
  bool crlfOnly = true;
};

// Splits at line feeds and then demands a carriage return before each, so a line with a wrong end
// is still parsed and shows up in crlfOnly instead of swallowing the next line.
ParsedFile Parse(const std::string& bytes) {
  ParsedFile file;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // The last line has no line feed. Its end is set to the end of the bytes, so that it is still
    // taken and the step past it ends the loop.
    if (end == std::string::npos) {
      file.crlfOnly = false;
      end = bytes.size();
    }
    std::string line = bytes.substr(start, end - start);
    if (line.empty() || line.back() != '\r')
      file.crlfOnly = false;
    else
      line.pop_back();
    file.lines.push_back(line);
    // The first separator splits the line, so "Movie Title Name = My Film = Title" gives the value
    // "My Film = Title". In "Tolvana version  = 0.98.3" the match begins at the second blank,
    // which leaves the first one in the key. An empty value gives an empty string, since the
    // separator's own last blank is still there.
    const std::size_t eq = line.find(" = ");
    // An empty line is fine here: the standard gives a null character for the index one past the
    // end of a string.
    if (line[0] != ';' && line[0] != '[' && eq != std::string::npos)
      file.keys.emplace_back(line.substr(0, eq), line.substr(eq + 3));
    start = end + 1;
  }
  return file;
}

// Drops the values, to compare the order of the keys alone with ExpectedKeys.
std::vector<std::string> KeyNames(const ParsedFile& file) {
  std::vector<std::string> names;
  for (auto& key : file.keys) names.push_back(key.first);
  return names;
}

// The first line with the key wins and the case of letters counts. The text for a missing key is
// no decimal number and no likely value, so a comparison with it fails and shows the reason in its
// message.
std::string ValueOf(const ParsedFile& file, const std::string& key) {
  for (auto& row : file.keys)
    if (row.first == key) return row.second;
  return "<missing>";
}

// Adds to the fresh window of MainWindowTest one way to save and load all three kinds, and a state
// rich enough to fill their keys. The parameterised suites below build on it.
class SettingsFilesTest : public MainWindowTest {
 protected:
  // Returns the path of the file written, for the caller to read back. The name is used for a
  // preset alone; the other two kinds have fixed file names, and a name given for them is ignored.
  std::string Save(Kind kind, const std::string& name = "") {
    switch (kind) {
      case Kind::Defaults:
        SaveDefaultSettings();
        return Path("tolvana.ini");
      case Kind::Preset: {
        const std::string path = Path(name.empty() ? "mine.ini" : name);
        SavePresetSettings(path);
        return path;
      }
      case Kind::Queue:
        // An expectation, not an assertion: the assert macros return without a value and so cannot
        // stand in a function that returns a string. The job number 7 is what makes the name
        // queue7.ini.
        EXPECT_TRUE(WriteQueueJobFile(7));
        return Path("queue7.ini");
    }
    // Not reached with the three kinds above; it gives the compiler a return value on every path.
    return "";
  }

  // The loaders get the bare name, not the path, so the file has to lie in the test's folder,
  // which the fixture has made the working directory.
  void Load(Kind kind, const std::string& path) {
    const std::string name = std::filesystem::path(path).filename();
    if (kind == Kind::Defaults) LoadDefaultSettings(name);
    if (kind == Kind::Preset) LoadPresetSettings(name);
    if (kind == Kind::Queue) LoadJobSettings(name);
  }

  // A window far from the builder's defaults, every value one its control can hold.
  void SetRichState() {
    // The folder lies inside the temporary one and goes with it in TearDown. Only the folder is
    // made; no clip.mkv is written into it.
    std::filesystem::create_directories(Path("src"));
    ThisJob().source.sourcePath = Path("src/clip.mkv");
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
    outputDir = Path("out/");
    gui::SetText(GadgetOutputFolder, outputDir);
    // The result of AddItem is used as the state, so the new track becomes the chosen one wherever
    // it lands in the list.
    gui::SetState(GadgetAudioTrack1, gui::AddItem(GadgetAudioTrack1, -1, "1: AC3 5.1 eng"));
    gui::SetState(GadgetSubtitleTrack1, gui::AddItem(GadgetSubtitleTrack1, -1, "Sub 2 eng (VobSub)"));
    previewFps = 23.976f;
    sizeModeText = "Selected Hit Media Size";
    // Holds the separator of the format inside a value, so a reader that split at the last " = "
    // would lose half the title.
    gui::SetText(GadgetMovieTitle, "My Film = Title");
    trimEndFrame = "1500";
    gui::SetText(GadgetContainer, "MKV");
    gui::SetText(GadgetEncoder, "XviD");
    gui::SetText(GadgetOutputName, "holiday");
    gui::SetText(GadgetSizePreset, "2 CD");
    gui::SetText(GadgetFileCount, "2");
    gui::SetState(GadgetResizer, 6);
    gui::SetText(GadgetOutputWidth, "640");
    gui::SetState(GadgetAllProfiles, 1);
    gui::SetText(GadgetAudioCodec1, "Lame");
    gui::SetState(GadgetAudioBitrateSlider1, 9);
    gui::SetText(GadgetAudioBitrateValue1, "128");
    // The list is filled anew so that "DPL II" is among its items before it is chosen by its text.
    gui::ClearItems(GadgetChannelMode1);
    for (const char* mode : {"DPL", "DPL II", "Stereo", "Mono"}) gui::AddItem(GadgetChannelMode1, -1, mode);
    gui::SetText(GadgetChannelMode1, "DPL II");
    gui::SetText(GadgetAudioCodec2, "AC3");
    gui::SetState(GadgetAudioBitrateSlider2, 12);
    gui::SetText(GadgetAudioBitrateValue2, "384");
    gui::SetText(GadgetChannelMode2, "Original");
    // One of the three profiles StartInstance adds to the list and writes to the codec folders. A
    // new instance therefore has it as well and can choose it again on loading.
    gui::SetText(GadgetProfile, "HQ-Slow_CQ_.xml");
    gui::SetState(GadgetSpecifyBitrate, 1);
    gui::SetText(GadgetBitrate, "1500");
    gui::SetState(GadgetSpecifyQuality, 1);
    gui::SetText(GadgetQuality, "60");
    externalSubtitleList = "\"/subs/a.srt\" \"/subs/b.srt\"";
    for (int box : {GadgetDeleteTemp,      GadgetBurnSubtitle,      GadgetProcessThisIfo, GadgetForceItu,
                    GadgetAnamorphic,      GadgetHqFirstPass,       GadgetThirdPass,      GadgetHqDeinterlace,
                    GadgetHybridOrder,     GadgetAutoAdjustCrf,     GadgetUseLastAvsLine, GadgetCustomCompCheck,
                    GadgetUseProjectX,     GadgetCustomProjectXIni, GadgetKeepTempNoMux,  GadgetNoColormatrix,
                    GadgetAvsGreyscale,    GadgetMvDenoise,         GadgetMod16Crop,      GadgetLimiter,
                    GadgetUseFfmpegSource, GadgetUseQmtrim,         GadgetHideSubtitles,  GadgetManualCropResize,
                    GadgetManualCrop,      GadgetUseVobSubDll,      GadgetKeepBitstreamAr})
      gui::SetState(box, 1);
    // These two boxes are put to 0 while the loop above puts its boxes to 1, so the state covers
    // both values of a box.
    gui::SetState(GadgetUseCrfForAutoresize, 0);
    gui::SetState(GadgetAllowAvsCheck, 0);
    gui::SetState(GadgetEndAction, 2);
    gui::SetState(GadgetMuxAspect, 3);
    gui::SetText(GadgetMuxWidth, "720");
    gui::SetText(GadgetMuxHeight, "400");
    gui::SetText(GadgetFilter, "Deen()");
    gui::SetText(GadgetLastAvsLine, "Sharpen(0.2)");
    gui::SetText(GadgetDeinterlacer, "Film");
    gui::SetText(GadgetFieldOrder, "TFF");
    gui::SetState(GadgetAqStrength, 12);
    gui::SetState(GadgetAqMode, 2);
    // These four are plain strings and not controls, so they reach the file as the text given
    // here.
    cqSplitSize = "700";
    cqGoUnlimited = "0";
    cqHitMediaSize = "1";
    cqQuantizer = "21";
    gui::SetText(GadgetCrfTestValue, "21.5");
    gui::SetText(GadgetCompCheckPercent, "7");
    gui::SetState(GadgetDelayHandling, 0);
    gui::SetText(GadgetMatrix, "custom.cqm");
    chapterFile = "/chapters/film.txt";
    gui::SetText(GadgetInputAspect, "1.777778");
    gui::SetText(GadgetSar, "64:45");
    gui::SetText(GadgetFfmpegEncoding, "flv");
    gui::SetState(GadgetDirectShowAudioOnly, 1);
    gui::SetState(GadgetPsyRd, 7);
    gui::SetState(GadgetMvDegrain, 2);
    gui::SetState(GadgetDeblock, 3);
    gui::SetText(GadgetTfmPp, "PP=2");
    gui::SetText(GadgetQmtrimUnsaw, "15");
    gui::SetText(GadgetQmtrimMotionLevels, "1,1,1,1,1,1,1,1");
    const int crops[] = {GadgetCropTop, GadgetCropLeft, GadgetCropBottom, GadgetCropRight};
    const char* cropValues[] = {"8", "4", "6", "2"};
    for (int i = 0; i < 4; ++i) gui::SetText(crops[i], cropValues[i]);
    gui::SetText(GadgetManualWidth, "704");
    gui::SetText(GadgetManualHeight, "400");
    audioLanguage1 = "ita";
    audioTrackName1 = "Director's commentary";
    neroProfile1 = "HE";
    neroMode1 = "Bitrate";
    cctProfile1 = "LC";
    cctChannelOption1 = "2";
    mp3Mode1 = "VBR";
    wmaCodec = "WMA Pro";
    wmaChannels = "6";
    // Kept to a digit, since both Normalize Audio keys are marked as integers in the key table.
    normalizeAudio1 = "0";
    audioFrequency1 = "48000";
    audioTempo1 = "25->23.976";
    audioPitch1 = "-1";
    extraAudioLine1 = "Amplify(2.0)";
    audioLanguage2 = "eng";
    audioTrackName2 = "Stereo mix";
    neroProfile2 = "LC";
    neroMode2 = "Quality";
    cctProfile2 = "HE";
    cctChannelOption2 = "1";
    mp3Mode2 = "CBR";
    normalizeAudio2 = "0";
    audioFrequency2 = "44100";
    audioTempo2 = "NONE";
    audioPitch2 = "2";
    extraAudioLine2 = "Normalize()";
    neroTwoPass1 = "y";
    neroTwoPass2 = "y";
    gui::SetText(GadgetChangeFpsMode, "ChangeFPS");
    gui::SetText(GadgetChangeFpsValue, "25,1");
    gui::SetState(GadgetThreads, 4);
    // Two of the five switches are set, each with its detail key, and the others stay clear. A
    // queue job file of this state therefore has 135 + 4 = 139 keys; the order test sets the other
    // three itself.
    soundOutOgg = "s";
    soundOutOggBitrate = "128";
    soundOutMp2 = "s";
    soundOutMp2Bitrate = "192";
  }
};

// ---------------------------------------------------------------- the form

struct KindCase {
  // One row per kind: the kind to save and what the form tests expect of it.
  Kind kind;
  // The comment lines at the top of the file, in order and without the "; " before them.
  std::vector<std::string> comments;
  // The counts are written out as numbers besides the list from ExpectedKeys, so a row lost from
  // the key table cannot go unnoticed.
  std::size_t keysAll;    // every key written
  std::size_t keysPlain;  // no SoundOut flag set, no external subtitle
};
// GoogleTest finds this by the type of the argument, so it has to stay in the namespace of
// KindCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* out) { *out << KindName(c.kind); }

// The base fixture also serves tests without parameters, so the parameter comes in through the
// interface class.
class SettingsFileFormTest : public SettingsFilesTest, public ::testing::WithParamInterface<KindCase> {};

// Saves twice from one instance. The first save has to come before SetRichState, because the fresh
// window is the state without SoundOut switches and subtitles that the plain list describes.
TEST_P(SettingsFileFormTest, FollowsTheKeyOrderOfItsKind) {
  const KindCase& c = GetParam();
  const ParsedFile plain = Parse(ReadWholeFile(Save(c.kind)));
  EXPECT_EQ(KeyNames(plain), ExpectedKeys(c.kind, {}, false));
  EXPECT_EQ(plain.keys.size(), c.keysPlain);

  SetRichState();
  // SetRichState has set Ogg and MP2; with these three all five switches are on and each optional
  // key is written.
  soundOutFlac = "s";
  soundOutFlacCompression = "8";
  soundOutWavExt = "s";
  soundOutWave64 = "s";
  const ParsedFile all = Parse(ReadWholeFile(Save(c.kind)));
  EXPECT_EQ(
      KeyNames(all),
      ExpectedKeys(
          c.kind, {"SoundOut Ogg", "SoundOut FLAAC", "SoundOut WAVEXT", "SoundOut MP2", "SoundOut S.F. WAVE64"}, true));
  // A separate check of the total. Defaults has 136 plain keys and gains 8 SoundOut keys to make
  // 144, a preset gains the one subtitle key, 110 to 111, and a queue job goes from 135 to 143.
  EXPECT_EQ(all.keys.size(), c.keysAll);
}

TEST_P(SettingsFileFormTest, HasCommentsThenTheGroupAndCrLfLines) {
  const KindCase& c = GetParam();
  const std::string bytes = ReadWholeFile(Save(c.kind));
  // Stops the test before the first byte is read from an empty string, which is also what
  // ReadWholeFile gives for a file that does not exist.
  ASSERT_FALSE(bytes.empty());
  // 0xEF is the first byte of the UTF-8 mark. The cast is needed because char may be signed, and
  // the byte would then compare as a negative number.
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF) << "no byte-order mark";
  const ParsedFile file = Parse(bytes);
  EXPECT_TRUE(file.crlfOnly);
  // An assertion, because the lines are indexed just below: there must be at least one line after
  // the comments and the group.
  ASSERT_GT(file.lines.size(), c.comments.size() + 1);
  for (std::size_t i = 0; i < c.comments.size(); ++i) EXPECT_EQ(file.lines[i], "; " + c.comments[i]);
  EXPECT_EQ(file.lines[c.comments.size()], "[Tolvana]");
  // Parse puts each line in lines but only key lines in keys, so a blank or stray line breaks the
  // sum. For Defaults in a fresh window it is 2 + 1 + 136 = 139 lines.
  EXPECT_EQ(file.lines.size(), c.comments.size() + 1 + file.keys.size()) << "nothing but comments, group and keys";
}

TEST_P(SettingsFileFormTest, WritesValuesInTheirForm) {
  const KindCase& c = GetParam();
  // The mux aspect stays as the fresh window has it. The file is then to show 0 for both sizes
  // although the fields hold 720 and 576.
  gui::SetText(GadgetMuxWidth, "720");
  gui::SetText(GadgetMuxHeight, "576");
  const std::string bytes = ReadWholeFile(Save(c.kind));
  const ParsedFile file = Parse(bytes);
  // The fixture sets previewFps to 0; the value is written with six decimals.
  EXPECT_EQ(ValueOf(file, "FPS"), "0.000000");
  EXPECT_EQ(ValueOf(file, "Force Mux W*H Width"), "0");
  EXPECT_EQ(ValueOf(file, "Force Mux W*H Height"), "0");
  // The line break in front pins the key to the start of a line, and the one behind shows that
  // nothing follows the blank.
  EXPECT_NE(bytes.find("\r\nMovie Title Name = \r\n"), std::string::npos) << "an empty value keeps the blank";
  // Used with regex_match, which needs the whole value to fit, so "12 " or "1.0" fails, as does
  // the text ValueOf gives for a missing key.
  const std::regex decimal("-?[0-9]+");
  for (const FormatKey& key : kFormat)
    if (key.integer && PositionIn(key, c.kind) > 0)
      EXPECT_TRUE(std::regex_match(ValueOf(file, key.key), decimal)) << key.key << " = " << ValueOf(file, key.key);
}

// A save must neither change the state it writes nor put anything into the file that differs
// between runs, such as a time.
TEST_P(SettingsFileFormTest, TwoSavesOfTheSameStateAreByteIdentical) {
  SetRichState();
  const std::string first = ReadWholeFile(Save(GetParam().kind));
  const std::string second = ReadWholeFile(Save(GetParam().kind));
  // Two files that could not be read would both be empty and compare as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// The rich state with paths outside the test's folder and values at the edges
// of the form: blanks and a tab at their ends, an "=", an empty value.
void SetFixedState() {
  // Call it after SetRichState, whose values it replaces. The test's folder has a random name, so
  // paths inside it could not match a file kept between runs.
  ThisJob().source.sourcePath = "/media/films/clip.mkv";
  gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
  outputDir = "/media/out/";
  gui::SetText(GadgetOutputFolder, outputDir);
  // A writer that trimmed values would lose the tab or the blank, and the comparison of the bytes
  // would show it.
  gui::SetText(GadgetFilter, "\tDeen() ");
  audioTrackName2 = " Stereo mix ";
  extraAudioLine2 = "";
}

// The file each kind saves from that state, byte for byte as the settings
// writers have always written it.
std::string KeptFile(Kind kind) {
  // Indexed by the value of the kind, so the order has to be that of the enum. The name for a
  // preset differs from the one Save uses, which does no harm because only the contents are
  // compared.
  const char* const names[] = {"tolvana.ini", "preset.ini", "queue7.ini"};
  // The fixture has moved the working directory to a temporary folder, so a relative path would
  // not reach the source tree; its root comes from the environment.
  return std::string(getenv("TOLVANA_SOURCE")) + "/tests/settings/saved_files/" + names[static_cast<int>(kind)];
}

// Guards the whole output at once, values and spacing included, where the other form tests look at
// single properties. A wanted change of the format needs new kept files.
TEST_P(SettingsFileFormTest, RichStateSavesTheKeptBytes) {
  SetRichState();
  SetFixedState();
  const std::string kept = ReadWholeFile(KeptFile(GetParam().kind));
  // Without this an unreadable kept file would show up as a long difference; the message names the
  // path instead.
  ASSERT_FALSE(kept.empty()) << KeptFile(GetParam().kind);
  EXPECT_EQ(ReadWholeFile(Save(GetParam().kind)), kept);
}

// The last argument turns the kind into the end of the test name, for example "/Preset", in place
// of a bare index.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsFileFormTest,
    ::testing::Values(KindCase{Kind::Defaults,
                               {"Tolvana default parameters",
                                "If Tolvana.ini is present then specified parameters will be loaded"},
                               144,
                               136},
                      KindCase{Kind::Preset, {"Tolvana parameters"}, 111, 110},
                      KindCase{Kind::Queue, {"Tolvana queue parameters"}, 143, 135}),
    [](const auto& info) { return KindName(info.param.kind); });

// The version key has a blank of its own at its end, and the separator adds another. The test
// fixes both bytes of that and the way the settings reader copes with it.
TEST_F(SettingsFilesTest, DefaultsFileStartsWithTheVersionKeyAndItsTwoBlanks) {
  SaveDefaultSettings();
  const std::string bytes = ReadWholeFile(Path("tolvana.ini"));
  const std::string start =
      "; Tolvana default parameters\r\n"
      "; If Tolvana.ini is present then specified parameters will be loaded\r\n"
      "[Tolvana]\r\n"
      "Tolvana version  = 0.98.3\r\n";
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  // Reads the same file through the program's own reader, in the order open, choose the group,
  // read, close.
  ASSERT_TRUE(OpenSettingsFile(Path("tolvana.ini")));
  SelectSettingsGroup("Tolvana");
  EXPECT_EQ(ReadSettingsString("Tolvana version", ""), "0.98.3") << "the reader trims the key's blank";
  CloseSettingsFile();
  // StartInstance cleared the messages at its end, so the list holds what this one save has shown.
  EXPECT_EQ(gui::ShownMessages(), std::vector<std::string>{"Default Setting\nSaved"});
}

// Shows the shift of the optional line. "External Sub" is key 24 of a preset, index 23; without it
// "Encoding Profiles", key 25, moves up into that index.
TEST_F(SettingsFilesTest, PresetWithoutSubtitlesHasEncodingProfilesAsItsTwentyFourthKey) {
  ParsedFile file = Parse(ReadWholeFile(Save(Kind::Preset)));
  ASSERT_GE(file.keys.size(), 24u);
  EXPECT_EQ(file.keys[23].first, "Encoding Profiles");
  // The fixture starts with an empty list, so this is the one change between the two saves.
  externalSubtitleList = "\"/a.srt\"";
  file = Parse(ReadWholeFile(Save(Kind::Preset)));
  EXPECT_EQ(file.keys[23].first, "External Sub");
  EXPECT_EQ(file.keys[23].second, "\"/a.srt\"");
}

// The switch is compared as exact text, so the capital "S" for Ogg writes neither of the Ogg keys
// and MP2 is left as the last pair in the file.
TEST_F(SettingsFilesTest, QueueFileWithOnlyMp2SoundOutEndsWithItsTwoKeys) {
  soundOutMp2 = "s";
  soundOutMp2Bitrate = "224";
  soundOutOgg = "S";  // only exactly "s" counts
  const ParsedFile file = Parse(ReadWholeFile(Save(Kind::Queue)));
  ASSERT_GE(file.keys.size(), 2u);
  // The pair stands in brackets because the macro would take the comma between its template
  // arguments for the start of a further argument.
  EXPECT_EQ(file.keys[file.keys.size() - 2], (std::pair<std::string, std::string>{"SoundOut MP2", "s"}));
  EXPECT_EQ(file.keys.back(), (std::pair<std::string, std::string>{"SoundOut MP2 Bitrate", "224"}));
  // 135 plain keys of a queue job file and the two for MP2.
  EXPECT_EQ(file.keys.size(), 137u);
}

// -------------------------------------------------------------- round trips

struct RoundTripCase {
  // Chooses the writer, the loader and the file name of the round trip.
  Kind kind;
  bool restoresSource;  // the loader of the kind takes source and tracks too
};
// Prints the name of the kind in failures, in the same way as the one for KindCase.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << KindName(c.kind); }

// Shares the helpers of SettingsFilesTest and takes one RoundTripCase for each run.
class SettingsRoundTripTest : public SettingsFilesTest, public ::testing::WithParamInterface<RoundTripCase> {};

// The lines of a file, without those the kind's loader does not apply.
std::vector<std::pair<std::string, std::string>> ComparableKeys(const ParsedFile& file, bool withSource) {
  // Keeps the order of the remaining keys, so comparing two results still checks order as well as
  // values.
  std::vector<std::pair<std::string, std::string>> keys;
  for (auto& key : file.keys) {
    // "Audio Track 1" is 13 characters long. The length keeps "Audio Track Name 1" and "Audio
    // Track Desc 1" out of this, which begin alike but hold settings that each loader restores.
    const bool source = key.first == "Input File" || key.first == "Input Folder" ||
                        key.first.rfind("Audio Track ", 0) == 0 && key.first.size() == 13 ||
                        key.first.rfind("Sub Track ", 0) == 0;
    if (withSource || !source) keys.push_back(key);
  }
  return keys;
}

// Saves a rich state, starts a new instance, loads the file there and saves again. Equal files
// then show that no key was lost on the way, and the direct checks in between look at what the
// window shows.
TEST_P(SettingsRoundTripTest, NewInstanceLoadsTheSameState) {
  const RoundTripCase& c = GetParam();
  SetRichState();
  // The bytes are held in memory, so the comparison at the end does not depend on the file, which
  // the second save overwrites. The name given is used for a preset alone.
  const std::string saved = ReadWholeFile(Save(c.kind, "round.ini"));
  const std::filesystem::path kept = Path("kept.ini");
  WriteWholeFile(kept, saved);

  // Throws away the window and sets the start values again, so that what is found later can only
  // come from the file. The folder on disk stays.
  StartInstance();
  // Defaults and queue jobs are loaded under the fixed names Save writes; the preset takes the
  // name chosen above.
  const std::string loadName = c.kind == Kind::Defaults ? "tolvana.ini"
                               : c.kind == Kind::Preset ? "round.ini"
                                                        : "queue7.ini";
  // Written again after the restart, so the loader reads exactly the bytes saved before, whatever
  // the start of the instance did in the folder.
  WriteWholeFile(Path(loadName), saved);
  Load(c.kind, Path(loadName));

  // Controls the loaders must not lose to the reactions they call.
  EXPECT_EQ(gui::GetText(GadgetEncoder), "XviD");
  // The codec, slider, bitrate text and channel mode are checked together, because a reaction to
  // the codec could reset the other three after they were loaded.
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Lame");
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider1), 9);
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "128");
  EXPECT_EQ(gui::GetText(GadgetChannelMode1), "DPL II");
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 0);
  EXPECT_EQ(gui::GetText(GadgetProfile), "HQ-Slow_CQ_.xml");
  // The visibility of a control is not in the file. It shows that loading also ran the reaction
  // that fits the loaded encoder and profile.
  EXPECT_FALSE(gui::IsControlHidden(GadgetCqTune));
  EXPECT_EQ(gui::GetText(GadgetCropTop), "8");
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "640");
  EXPECT_FALSE(gui::IsControlHidden(GadgetLastAvsLine));
  EXPECT_EQ(outputDir, Path("out/"));
  EXPECT_EQ(trimEndFrame, "1500");
  // Compared as floats, since the value has been through a decimal text and back.
  EXPECT_FLOAT_EQ(previewFps, 23.976f);
  // Only the queue loader takes the source and the tracks from the file. For the other kinds the
  // new instance keeps its own, and the same keys are left out of the comparison below.
  if (c.restoresSource) {
    EXPECT_EQ(ThisJob().source.sourcePath, Path("src/clip.mkv"));
    EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "1: AC3 5.1 eng");
    EXPECT_EQ(gui::GetText(GadgetSubtitleTrack1), "Sub 2 eng (VobSub)");
    EXPECT_EQ(gui::GetState(GadgetSubtitleTrack1), 3) << "two fillers put the track at index 3";
  }

  const std::string again = ReadWholeFile(Save(c.kind, "round.ini"));
  // Covers the keys that have no check of their own above. A new key is tested here as soon as
  // SetRichState gives it a value that differs from the start value.
  EXPECT_EQ(ComparableKeys(Parse(again), c.restoresSource), ComparableKeys(Parse(saved), c.restoresSource));
}

// The flag is true for the queue job alone.
INSTANTIATE_TEST_SUITE_P(Kinds, SettingsRoundTripTest,
                         ::testing::Values(RoundTripCase{Kind::Defaults, false}, RoundTripCase{Kind::Preset, false},
                                           RoundTripCase{Kind::Queue, true}),
                         [](const auto& info) { return KindName(info.param.kind); });

}  // namespace
}  // namespace tolvana
