// The pieces of the mux command lines, gathered before a container branch runs.
#include "job/mux/mux_switches.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/job_test_window.h"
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

// One row of the table: setup changes the controls and globals, GatherMuxPieces runs, and piece
// then reads a single result. Gathering hands back some pieces in MuxPieces and leaves others in
// the job record or in globals, which is why many piece functions ignore their argument.
struct PieceCase {
  const char* name;
  // Gets the work folder as an argument because the folder is made afresh for each case, so a
  // table built at start-up cannot hold its path.
  std::function<void(const std::string& work)> setup;
  std::function<std::string(const MuxPieces&)> piece;
  std::string expected;  // "{work}" stands for the work folder
};

// Puts the real folder in place of each marker. The search starts at the front again after every
// replacement, so it ends only as long as the folder's path does not itself contain the marker.
std::string WithWork(std::string text, const std::string& work) {
  for (std::size_t at; (at = text.find("{work}")) != std::string::npos;) text.replace(at, 6, work);
  return text;
}

// With the resizer at NONE the aspect comes from the source. The 16:9 itself and the ITU factor of
// 1 are start values from MuxTest::SetUp; the expected 1.777778 is 16/9, not 720/576 = 1.25.
void Unresized169() {
  SetText(GadgetResizer, "NONE");
  ThisJob().source.sourceWidthText = "720";
  ThisJob().source.sourceHeightText = "576";
}

// Each row names only what differs from the start values of MuxTest::SetUp: MKV, X264, 25.000 fps,
// source type 0, one output file, output name "movie". The comparison is exact, so leading,
// trailing and doubled blanks in the expected text count.
const PieceCase pieceCases[] = {
    {"no resize, 16:9 source: aspect text", [](auto&) { Unresized169(); },
     [](auto&) { return ThisJob().displayAspectText; }, "1.777778"},
    {"no resize, 16:9 source: mkvmerge aspect", [](auto&) { Unresized169(); },
     [](auto&) { return ThisJob().mkvAspectSwitch; }, "--aspect-ratio -1:1.777778 "},
    {"no resize, 16:9 source: MP4Box aspect", [](auto&) { Unresized169(); },
     [](auto&) { return ThisJob().mp4ParSwitch; }, ":par=1.777778 "},
    {"no resize takes the source size",
     [](auto&) {
       Unresized169();
       // Left over from a crop: without a resize this 704 has to be overwritten by the source
       // width 720, and the output height, 0 at the start, becomes 576.
       ThisJob().croppedWidthText = "704";
     },
     [](auto&) { return ThisJob().croppedWidthText + "x" + std::to_string(ThisJob().outputHeight); }, "720x576"},
    {"no resize, 4:3 source with the ITU factor",
     [](auto&) {
       Unresized169();
       ThisJob().source.sourceAspect = "4:3";
       // The factor multiplies the source aspect: 4/3 × 1.0256404 = 1.367520.
       ThisJob().ituResizeFactor = 1.0256404f;
     },
     [](auto&) { return ThisJob().displayAspectText; }, "1.367520"},
    {"resized: output width over height",
     [](auto&) {
       SetText(GadgetResizer, "Lanczos");
       // With a resizer and no anamorphic flag the source aspect plays no part: 640 / 272 =
       // 2.352941.
       ThisJob().outputWidth = 640;
       ThisJob().outputHeight = 272;
     },
     [](auto&) { return ThisJob().displayAspectText; }, "2.352941"},
    {"anamorphic 16:9 with a crop",
     [](auto&) {
       // The source aspect is scaled by what the crop left of each side: 16/9 × (704/720) /
       // (432/576) = 1.777778 × 0.977778 / 0.75 = 2.317695.
       SetText(GadgetResizer, "Lanczos");
       SetState(GadgetAnamorphic, 1);
       ThisJob().source.sourceWidthText = "720";
       ThisJob().source.sourceHeightText = "576";
       ThisJob().croppedWidthText = "704";
       ThisJob().croppedHeightText = "432";
     },
     [](auto&) { return ThisJob().displayAspectText; }, "2.317695"},
    {"anamorphic, other aspect, one size cropped keeps the aspect",
     [](auto&) {
       SetText(GadgetResizer, "Lanczos");
       SetState(GadgetAnamorphic, 1);
       // An aspect that is neither 16:9 nor 4:3, with only the width cropped (704 of 720, while
       // the height stays 576). Both switches are then a single blank instead of a ratio.
       ThisJob().source.sourceAspect = "2.35";
       ThisJob().source.sourceWidthText = "720";
       ThisJob().source.sourceHeightText = "576";
       ThisJob().croppedWidthText = "704";
       ThisJob().croppedHeightText = "576";
     },
     [](auto&) { return ThisJob().mkvAspectSwitch + "|" + ThisJob().mp4ParSwitch; }, " | "},
    {"forced 1.66 wins over a DVR-MS source",
     [](auto&) {
       Unresized169();
       // Type 7 blanks the aspect only while the aspect control says "Automatic"; a value chosen
       // there is still written, in its own notation for each muxer.
       ThisJob().source.sourceType = 7;
       SetText(GadgetMuxAspect, "1.66");
     },
     [](auto&) { return ThisJob().mkvAspectSwitch + "|" + ThisJob().mp4ParSwitch; },
     "--aspect-ratio -1:1.66 |:par=16:10 "},
    {"forced 4:3", [](auto&) { SetText(GadgetMuxAspect, "4:3"); },
     [](auto&) { return ThisJob().mkvAspectSwitch + "|" + ThisJob().mp4ParSwitch; },
     "--aspect-ratio -1:4:3 |:par=4:3 "},
    {"forced 2.35", [](auto&) { SetText(GadgetMuxAspect, "2.35"); }, [](auto&) { return ThisJob().mp4ParSwitch; },
     ":par=235:100 "},
    {"DVR-MS source blanks the automatic aspect",
     [](auto&) {
       Unresized169();
       // The same source type with the control left at "Automatic": both switches shrink to one
       // blank, although the sizes and the 16:9 aspect are known.
       ThisJob().source.sourceType = 7;
     },
     [](auto&) { return ThisJob().mkvAspectSwitch + "|" + ThisJob().mp4ParSwitch; }, " | "},
    {"MKV display height alone blanks the aspect and gives no size",
     [](auto&) {
       Unresized169();
       // The width field stays empty. One filled field is enough to blank the aspect switch, but
       // the display size needs both, so that switch stays empty.
       SetText(GadgetMuxHeight, "360");
     },
     [](auto&) { return ThisJob().mkvAspectSwitch + "|" + ThisJob().mkvDisplaySizeSwitch; }, " |"},
    {"MKV display size",
     [](auto&) {
       // Set in the order height, width, but written as width x height.
       SetText(GadgetMuxHeight, "360");
       SetText(GadgetMuxWidth, "640");
     },
     [](auto&) { return ThisJob().mkvDisplaySizeSwitch; }, " --display-dimensions 0:640x360 "},
    {"two MKV files of 700 MB",
     [](auto&) {
       // The slice count limits the number of files and the media size is the size of each;
       // mkvmerge takes the size in megabytes with an M suffix.
       ThisJob().size.sliceCount = 2;
       ThisJob().size.mediaSizeMb = 700;
     },
     [](const MuxPieces& p) { return p.splitSwitch; }, "--split 700M --split-max-files 2 "},
    {"two MP4 files of 700 MB",
     [](auto&) {
       // MP4Box takes the split size in kilobytes: 700 × 1024 = 716800. No limit on the number of
       // files is written here.
       SetText(GadgetContainer, "MP4");
       ThisJob().size.sliceCount = 2;
       ThisJob().size.mediaSizeMb = 700;
     },
     [](const MuxPieces& p) { return p.splitSwitch; }, "-splits 716800"},
    {"one file: no split", [](auto&) { ThisJob().size.mediaSizeMb = 700; },
     [](const MuxPieces& p) { return p.splitSwitch; }, ""},
    {"constant-quality split of 4000 MB in MKV",
     [](auto&) {
       // Size and quantizer must both be set to ask for this split. They are texts of their own,
       // apart from the slice count and media size that drive the split in the rows above.
       cqSplitSize = "4000";
       cqQuantizer = "20";
     },
     [](const MuxPieces& p) {
       // Gathering also writes the split back into the job's size record, so the row reads the
       // slice count, media size and file size along with the switch. The switch carries no
       // --split-max-files, even though the slice count becomes 2.
       return p.splitSwitch + "|" + std::to_string(ThisJob().size.sliceCount) + "|" +
              std::to_string(ThisJob().size.mediaSizeMb) + "|" + ThisJob().size.fileSizeMbText;
     },
     "--split 4000M |2|4000|4096"},
    {"constant-quality split in MP4",
     [](auto&) {
       // The kilobyte rule of MP4 holds here too: 4000 × 1024 = 4096000.
       SetText(GadgetContainer, "MP4");
       cqSplitSize = "4000";
       cqQuantizer = "20";
     },
     [](const MuxPieces& p) { return p.splitSwitch; }, "-splits 4096000"},
    {"split size without a quantizer is no split", [](auto&) { cqSplitSize = "4000"; },
     [](const MuxPieces& p) { return p.splitSwitch; }, ""},
    {"saved chapter file", [](auto&) { chapterFile = "/c/my chapters.txt"; },
     [](const MuxPieces& p) { return p.mkvChapterSwitch + "|" + p.mp4ChapterSwitch; },
     "--chapters \"/c/my chapters.txt\" | -chap \"/c/my chapters.txt\" "},
    {"the tools folder's chapters of a DVD",
     [](auto&) {
       // SetUp only names these two folders and does not create them. The tools folder lies inside
       // the app folder, so the outer one is made first.
       CreateDirectory(appDir);
       CreateDirectory(toolsDir);
       WriteFileBytes(toolsDir + "chapters.txt", "CHAPTER01=00:00:00.000\r\n");
       // Source type 1 is what lets the chapter file of the tools folder in without the editor
       // having saved it; the next row leaves the type at 0 and gets nothing.
       ThisJob().source.sourceType = 1;
     },
     [](const MuxPieces& p) {
       // The tools folder lies under the output folder, for which the expected text has no marker.
       // The comparison is therefore made here and answers with a fixed phrase; on a mismatch the
       // real switches come back, so the failure message shows them.
       const std::string chapters = "\"" + toolsDir + "chapters.txt\" ";
       return p.mkvChapterSwitch == "--chapters " + chapters && p.mp4ChapterSwitch == " -chap " + chapters
                  ? "the tools folder's file"
                  : p.mkvChapterSwitch + "|" + p.mp4ChapterSwitch;
     },
     "the tools folder's file"},
    {"the tools folder's chapters of another source, not saved since start-up",
     [](auto&) {
       // The file exists, but the source type is 0 and chapterSaved is empty, so a file that may
       // come from another job is not muxed.
       CreateDirectory(appDir);
       CreateDirectory(toolsDir);
       WriteFileBytes(toolsDir + "chapters.txt", "CHAPTER01=00:00:00.000\r\n");
     },
     [](const MuxPieces& p) { return p.mkvChapterSwitch + p.mp4ChapterSwitch; }, ""},
    {"the tools folder's chapters once the editor saved them",
     [](auto&) {
       CreateDirectory(appDir);
       CreateDirectory(toolsDir);
       WriteFileBytes(toolsDir + "chapters.txt", "CHAPTER01=00:00:00.000\r\n");
       // The only difference from the row before: this flag alone makes the same file count for a
       // source that is no DVD.
       chapterSaved = "y";
     },
     [](const MuxPieces& p) {
       return p.mkvChapterSwitch == "--chapters \"" + toolsDir + "chapters.txt\" " ? "saved" : p.mkvChapterSwitch;
     },
     "saved"},
    {"DVD track language jap is muxed as jpn",
     [](auto&) {
       // For source type 1 the language is read from the track control's text: the word after the
       // colon and blank, "jap", which the language table then turns into "jpn".
       ThisJob().source.sourceType = 1;
       SetText(GadgetAudioTrack1, "1: jap AC3 6ch");
       ThisJob().audioOutput1 = "a.ac3";
     },
     [](const MuxPieces& p) { return p.trackLanguage1; }, "jpn"},
    {"DVD track language is lower-cased and cut to three letters",
     [](auto&) {
       // "English" becomes "eng", a code the table leaves as it is.
       ThisJob().source.sourceType = 1;
       SetText(GadgetAudioTrack1, "2: English AC3");
     },
     [](const MuxPieces& p) { return p.trackLanguage1; }, "eng"},
    {"non-DVD source is und",
     [](auto&) {
       // The text names a language, but with source type 0 it is not read. Both tracks fall back
       // to "und", hence the doubled "undund".
       SetText(GadgetAudioTrack1, "1: jap AC3 6ch");
       ThisJob().audioOutput1 = "a.ac3";
     },
     [](const MuxPieces& p) { return p.trackLanguage1 + p.trackLanguage2; }, "undund"},
    {"Director track with delay fixed in the mux",
     [](auto&) {
       ThisJob().source.sourceType = 1;
       SetText(GadgetAudioTrack1, "1: eng AC3 6ch");
       audioTrackName1 = "Director";
       ThisJob().audioDelayMs1 = 120;
       // Entry 2 of the combo is "Fix in Mux", the setting under which the delay of 120 ms turns
       // into --sync.
       SetState(GadgetDelayHandling, 2);
       ThisJob().audioOutput1 = "audio1.ac3";
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1; },
     " --track-name -1:\"Director\" --language -1:eng --sync 0:120  --default-track -1:yes \"{work}audio1.ac3\" "},
    {"a track name that would end its quotes is left out",
     [](auto&) {
       ThisJob().source.sourceType = 1;
       SetText(GadgetAudioTrack1, "1: eng AC3 6ch");
       // The quote after the x would end the quoted argument and turn the rest into command-line
       // text of its own. The whole name is dropped, not repaired, while language, default flag
       // and file stay.
       audioTrackName1 = "x\" > y.txt \"";
       ThisJob().audioOutput1 = "audio1.ac3";
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1; },
     "--language -1:eng --default-track -1:yes \"{work}audio1.ac3\" "},
    {"delay not fixed in the mux gives no sync",
     [](auto&) {
       SetText(GadgetAudioTrack1, "1");
       // The delay is known but the combo still stands at entry 0, "Ignore Delay", so no --sync
       // appears.
       ThisJob().audioDelayMs1 = 120;
       ThisJob().audioOutput1 = "audio1.ac3";
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1; },
     "--language -1:und --default-track -1:yes \"{work}audio1.ac3\" "},
    {"MKV second track: its own language and delay, no default flag",
     [](auto&) {
       // Only the second track has a file, so the first part stays empty. A negative delay passes
       // through with its sign, and --default-track is kept for the first track.
       SetText(GadgetAudioTrack2, "2");
       audioLanguage2 = "ita";
       ThisJob().audioDelayMs2 = -40;
       SetState(GadgetDelayHandling, 2);
       ThisJob().audioOutput2 = "audio2.mp3";
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1 + "|" + p.audioTrackArgs2; },
     "|--language -1:ita --sync 0:-40  \"{work}audio2.mp3\" "},
    {"MP4 tracks with language and delay",
     [](auto&) {
       SetText(GadgetContainer, "MP4");
       SetText(GadgetAudioTrack1, "1");
       SetText(GadgetAudioTrack2, "2");
       // The first track has a language but no delay, the second a delay but no language. A delay
       // of 0 adds no option, while a missing language is still written as "und". For MP4Box both
       // go behind the file name, inside the quotes.
       audioLanguage1 = "eng";
       ThisJob().audioDelayMs2 = 80;
       SetState(GadgetDelayHandling, 2);
       ThisJob().audioOutput1 = "audio1.mp4";
       ThisJob().audioOutput2 = "audio2.mp4";
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1 + "|" + p.audioTrackArgs2; },
     "-add \"{work}audio1.mp4:lang=eng\" |-add \"{work}audio2.mp4:lang=und:delay=80\" "},
    {"AVI source in MKV: every audio file of the work folder",
     [](const std::string& w) {
       // An AVI source makes the mux list the folder and ignore the named output x.ac3. Files are
       // taken by their audio extension, so movie.264 stays out, and the two names that differ
       // only in case give one entry.
       ThisJob().source.sourceExtension = "avi";
       SetText(GadgetAudioTrack1, "1");
       ThisJob().audioOutput1 = "x.ac3";
       for (const char* f : {"audio1.ac3", "audio1.AC3", "audio2.mp3", "movie.264", "b.dts"})
         WriteFileBytes(w + f, "x");
       // A folder whose name ends like an audio file must not be listed.
       CreateDirectory(w + "sub.aac");
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1 + "|" + p.audioTrackArgs2; },
     " \"{work}audio1.ac3\"  \"{work}audio2.mp3\"  \"{work}b.dts\" |"},
    {"All Audio Tracks in MP4",
     [](const std::string& w) {
       SetText(GadgetContainer, "MP4");
       // This text in the first track's control has the same effect as an AVI source: the work
       // folder is listed, here with -add for each file.
       SetText(GadgetAudioTrack1, "All Audio Tracks");
       WriteFileBytes(w + "t1.aac", "x");
       WriteFileBytes(w + "t2.ac3", "x");
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1; }, "-add \"{work}t1.aac\"  -add \"{work}t2.ac3\" "},
    {"All Audio Tracks in MP4 without files",
     [](auto&) {
       SetText(GadgetContainer, "MP4");
       // An empty listing must give an empty text, with no -add left standing without a file.
       SetText(GadgetAudioTrack1, "All Audio Tracks");
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1; }, ""},
    {"ProjectX transport stream: every audio* file",
     [](const std::string& w) {
       // Here the name decides and not the extension: audio.abc is taken for its beginning, while
       // other.ac3 is left out. The two matches come out in name order, not in the order they are
       // written.
       ThisJob().source.sourceType = 2;
       SetState(GadgetUseProjectX, 1);
       WriteFileBytes(w + "audio_x.mpa", "x");
       WriteFileBytes(w + "audio.abc", "x");
       WriteFileBytes(w + "other.ac3", "x");
     },
     [](const MuxPieces& p) { return p.audioTrackArgs1; }, " \"{work}audio.abc\"  \"{work}audio_x.mpa\" "},
    {"MP4 with one VobSub track at index 2",
     [](const std::string& w) {
       SetText(GadgetContainer, "MP4");
       // The combo's entry number goes behind the # as it is; entry 0 is "NONE", so the tracks
       // count from 1.
       SetState(GadgetSubtitleTrack1, 2);
       WriteFileBytes(w + "movie.idx", "# VobSub index file, v7\r\n");
     },
     [](auto&) { return ThisJob().subtitleMuxSwitches; }, " -add \"{work}movie.idx#2\" "},
    {"MP4 with two VobSub tracks",
     [](const std::string& w) {
       SetText(GadgetContainer, "MP4");
       SetState(GadgetSubtitleTrack1, 1);
       SetState(GadgetSubtitleTrack2, 2);
       WriteFileBytes(w + "movie.idx", "x\r\n");
     },
     [](auto&) { return ThisJob().subtitleMuxSwitches; }, " -add \"{work}movie.idx#1\"  -add \"{work}movie.idx#2\" "},
    {"MP4 with every subtitle ripped",
     [](const std::string& w) {
       SetText(GadgetContainer, "MP4");
       // Entry 3 is "RIP ALL SUBS": the index is added once, without a #, so no single track is
       // picked.
       SetState(GadgetSubtitleTrack1, 3);
       WriteFileBytes(w + "movie.idx", "x\r\n");
     },
     [](auto&) { return ThisJob().subtitleMuxSwitches; }, " -add \"{work}movie.idx\" "},
    {"MKV hidden VobSub",
     [](const std::string& w) {
       // Hidden means muxed but not switched on by default, so the index is still added, behind
       // --default-track -1:no.
       SetState(GadgetHideSubtitles, 1);
       SetState(GadgetSubtitleTrack1, 1);
       WriteFileBytes(w + "movie.idx", "x\r\n");
     },
     [](auto&) { return ThisJob().subtitleMuxSwitches; }, "--default-track -1:no \"{work}movie.idx\""},
    {"second subtitle track alone gives none",
     [](const std::string& w) {
       // The first combo stays at "NONE", and it decides whether any VobSub switch is written at
       // all.
       SetState(GadgetSubtitleTrack2, 1);
       WriteFileBytes(w + "movie.idx", "x\r\n");
     },
     [](auto&) { return ThisJob().subtitleMuxSwitches; }, ""},
    {"a missing index gives no VobSub switch", [](auto&) { SetState(GadgetSubtitleTrack1, 1); },
     [](auto&) { return ThisJob().subtitleMuxSwitches; }, ""},
    {"burned subtitles: no VobSub or external switch",
     [](const std::string& w) {
       // Burned subtitles are already part of the picture. Both sources that would otherwise give
       // a switch are filled here, and gathering must also empty the external list.
       SetState(GadgetBurnSubtitle, 1);
       SetState(GadgetSubtitleTrack1, 1);
       WriteFileBytes(w + "movie.idx", "x\r\n");
       externalSubtitleList = "\"/s/a.srt\"";
     },
     [](auto&) { return ThisJob().subtitleMuxSwitches + "|" + externalSubtitleList; }, "|"},
    {"external subtitles in MP4",
     [](auto&) {
       SetText(GadgetContainer, "MP4");
       // Gathering rewrites this global in place: the row sets a plain list of quoted paths and
       // reads back finished switches.
       externalSubtitleList = "\"/s/a.srt\"";
     },
     [](auto&) { return externalSubtitleList; }, " -add \"/s/a.srt\":font=sans-serif:size=24 "},
    {"external subtitles hidden in MKV",
     [](auto&) {
       SetState(GadgetHideSubtitles, 1);
       // The flag appears once, in front of the whole list, not once per file.
       externalSubtitleList = "\"/s/a.srt\" \"/s/b.srt\"";
     },
     [](auto&) { return externalSubtitleList; }, "--default-track -1:no  \"/s/a.srt\" \"/s/b.srt\" "},
    {"external subtitles in MKV", [](auto&) { externalSubtitleList = "\"/s/a.srt\""; },
     [](auto&) { return externalSubtitleList; }, " \"/s/a.srt\" "},
    {"external subtitles in M2TS stay as they are",
     [](auto&) {
       SetText(GadgetContainer, "M2TS");
       externalSubtitleList = "\"/s/a.srt\"";
     },
     [](auto&) { return externalSubtitleList; }, "\"/s/a.srt\""},
    {"typed title", [](auto&) { SetText(GadgetMovieTitle, "My Film"); }, [](auto&) { return ThisJob().mkvTitleSwitch; },
     " --title \"My Film\""},
    {"default title", [](auto&) {}, [](auto&) { return ThisJob().mkvTitleSwitch.substr(0, 35); },
     " --title \"Done with Tolvana 0.98.3 "},
    {"a title that would end its quotes gives the default title",
     [](auto&) { SetText(GadgetMovieTitle, "a\" > x.txt \""); },
     [](auto&) { return ThisJob().mkvTitleSwitch.substr(0, 35); }, " --title \"Done with Tolvana 0.98.3 "},
    {"profile with iPod and iPhone", [](auto&) { SetText(GadgetProfile, "iPod-iPhone HQ"); },
     [](auto&) { return ThisJob().mp4DeviceSwitch; }, " -ipod -brand M4VP "},
    {"profile with Apple_TV", [](auto&) { SetText(GadgetProfile, "Apple_TV 720p"); },
     [](auto&) { return ThisJob().mp4DeviceSwitch; }, " -ipod -brand M4VH:1 "},
    {"profile for the PSP", [](auto&) { SetText(GadgetProfile, "PSP"); },
     [](auto&) { return ThisJob().mp4DeviceSwitch; }, " -psp "},
    {"plain profile", [](auto&) { SetText(GadgetProfile, "HQ-Slow"); }, [](auto&) { return ThisJob().mp4DeviceSwitch; },
     ""},
    {"29.970 with Film becomes 23.976",
     [](auto&) {
       // Film material at 29.970 is taken back to its film rate: 29.970 × 4/5 = 23.976.
       ThisJob().source.fpsText = "29.970";
       SetText(GadgetDeinterlacer, "Film");
     },
     [](auto&) { return ThisJob().source.fpsText; }, "23.976"},
    {"29.970 with decision code 5 becomes 23.976",
     [](auto&) {
       ThisJob().source.fpsText = "29.970";
       // The decision code alone is enough; the deinterlacer control is not touched in this row.
       ThisJob().deinterlaceCode = "5";
     },
     [](auto&) { return ThisJob().source.fpsText; }, "23.976"},
    {"29.970 with Partly Film stays",
     [](auto&) {
       ThisJob().source.fpsText = "29.970";
       // The text contains "Film" without being equal to it, so a search for the word instead of a
       // full comparison would change the rate here.
       SetText(GadgetDeinterlacer, "Partly Film");
       ThisJob().deinterlaceCode = "3";
     },
     [](auto&) { return ThisJob().source.fpsText; }, "29.970"},
    {"25.000 with Film stays", [](auto&) { SetText(GadgetDeinterlacer, "Film"); },
     [](auto&) { return ThisJob().source.fpsText; }, "25.000"},
    {"X264 streams movie.264", [](auto&) {}, [](auto&) { return ThisJob().videoStreamFile; }, "movie.264"},
    {"XviD streams movie.avi", [](auto&) { SetText(GadgetEncoder, "XviD"); },
     [](auto&) { return ThisJob().videoStreamFile; }, "movie.avi"},
    {"MKV output name", [](auto&) {}, [](auto&) { return ThisJob().outputFileName; }, "movie.mkv"},
    {"M2TS output name", [](auto&) { SetText(GadgetContainer, "M2TS"); },
     [](auto&) { return ThisJob().outputFileName; }, "movie.m2ts"},
    {"MP4 output name has no extension yet", [](auto&) { SetText(GadgetContainer, "MP4"); },
     [](auto&) { return ThisJob().outputFileName; }, "movie"},
};

class MuxPiecesTest : public MuxTest {};

// Runs the whole table within one test. Mismatches use EXPECT, so one wrong row does not hide the
// later ones, and the trace names the row.
TEST_F(MuxPiecesTest, EachCaseGivesItsPiece) {
  for (const PieceCase& c : pieceCases) {
    SCOPED_TRACE(c.name);
    // GoogleTest has already called SetUp once, so each round first closes that window and removes
    // its folders, then builds new ones. No row sees files or globals of the row before, and
    // GoogleTest's own TearDown ends the last round.
    TearDown();
    SetUp();
    c.setup(work);
    const MuxPieces pieces = GatherMuxPieces();
    // Read before the next round resets the globals that many pieces live in.
    const std::string got = c.piece(pieces);
    EXPECT_EQ(WithWork(c.expected, work), got);
  }
  // Checks the status text left by the last row's gathering, while its window is still open.
  EXPECT_EQ("Let's mux!", gui::GetText(StatusBarMain));
}

TEST(MuxLanguageCodes, MappedInTableOrder) {
  const std::pair<const char*, const char*> cases[] = {{"jap", "jpn"}, {"suo", "fin"}, {"ser", "sla"}, {"esp", "spa"},
                                                       {"sve", "swe"}, {"rom", "rum"}, {"???", "und"}, {"eng", "eng"}};
  for (const auto& [from, to] : cases) EXPECT_EQ(to, MapTrackLanguage(from)) << from;
  // Without a colon followed by a blank there is no language field, and the answer is an empty
  // text instead of a guess.
  EXPECT_EQ("", DvdTrackLanguageField("no colon here"));
  EXPECT_EQ("", DvdTrackLanguageField("1:eng"));  // no blank before the code
}

class VobSubIndexTest : public MuxTest {};

// Gathering also edits the index file on disk, so this test ignores the returned pieces and
// compares the file's bytes, CR LF included.
TEST_F(VobSubIndexTest, ZeroTimestampLineDroppedAndForcedSubsTurnedOn) {
  SetState(GadgetSubtitleTrack1, 1);
  // This box turns "forced subs: OFF" into ON. The line at time zero goes regardless of it, while
  // the one at one second stays.
  SetState(GadgetOnlyForcedSubs, 1);
  WriteFileBytes(work + "movie.idx",
                 "# VobSub index file, v7\r\nforced subs: OFF\r\nid: en, index: 0\r\n"
                 "timestamp: 00:00:00:000, filepos: 000000000\r\ntimestamp: 00:00:01:000, filepos: 000000800\r\n");
  GatherMuxPieces();
  EXPECT_EQ(
      "# VobSub index file, v7\r\nforced subs: ON\r\nid: en, index: 0\r\n"
      "timestamp: 00:00:01:000, filepos: 000000800\r\n",
      ReadFileBytes(work + "movie.idx"));
  EXPECT_FALSE(FileExists(work + "tolvana_test.idx"));
}

// With the forced-subs box clear and no line at time zero, the rewrite must give back the same
// bytes. The kept line has file position 0 but time 2 s, so it is the time that decides.
TEST_F(VobSubIndexTest, IndexWithoutSuchLinesIsUnchangedAndBurnedSubsStillRewriteIt) {
  SetState(GadgetBurnSubtitle, 1);
  const std::string index =
      "# VobSub index file, v7\r\nforced subs: OFF\r\ntimestamp: 00:00:02:000, filepos: 000000000\r\n";
  WriteFileBytes(work + "movie.idx", index);
  // A working file of the same name from an earlier run: its text must not end up in movie.idx,
  // and the file must be gone afterwards.
  WriteFileBytes(work + "tolvana_test.idx", "left over from an earlier job\r\n");
  GatherMuxPieces();
  EXPECT_EQ(index, ReadFileBytes(work + "movie.idx"));
  EXPECT_FALSE(FileExists(work + "tolvana_test.idx"));
}

}  // namespace
}  // namespace tolvana::testing
