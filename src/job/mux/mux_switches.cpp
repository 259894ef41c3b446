// The pieces of the mux command lines (the first stretch of MuxFinalOutput).
#include "job/mux/mux_switches.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/state/chapter_list_path.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/deinterlace_code.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "platform/system/system.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// Field `index` of `text` split at every `separator` ("" when there is none).
std::string Field(const std::string& text, char separator, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t next = text.find(separator, start);
    if (next == std::string::npos) return "";
    start = next + 1;
  }
  const std::size_t end = text.find(separator, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Step 2: the display aspect of the encoded picture.
void ComputeDisplayAspect() {
  const double f = ThisJob().ituResizeFactor;
  const bool notResized = JobChoices().resizer == "NONE" || JobChoices().outputWidth == "Original";
  if (notResized) {
    ThisJob().displayAspect = 0;
    ThisJob().croppedWidthText = ThisJob().source.sourceWidthText;
    ThisJob().croppedHeightText = ThisJob().source.sourceHeightText;
    ThisJob().outputWidth = float(ReadWholeNumber(ThisJob().source.sourceWidthText));
    ThisJob().outputHeight = ReadWholeNumber(ThisJob().source.sourceHeightText);
  }
  const double cw = ReadWholeNumber(ThisJob().croppedWidthText), ch = ReadWholeNumber(ThisJob().croppedHeightText);
  const double sw = ReadWholeNumber(ThisJob().source.sourceWidthText),
               sh = ReadWholeNumber(ThisJob().source.sourceHeightText);
  double aspect = ThisJob().displayAspect;
  if (JobChoices().anamorphic) {
    if (ThisJob().source.sourceAspect == "16:9") {
      aspect = f * 16 / 9 * (cw / sw) / (ch / sh);
    } else if (ThisJob().source.sourceAspect == "4:3") {
      aspect = f * 4 / 3 * (cw / sw) / (ch / sh);
    } else {
      const bool sameHeight = ThisJob().croppedHeightText == ThisJob().source.sourceHeightText;
      const bool sameWidth = ThisJob().croppedWidthText == ThisJob().source.sourceWidthText;
      if (sameHeight && sameWidth)
        aspect = f * cw / sh;
      else if (!sameHeight && !sameWidth)
        aspect = f * (cw / sw) / (ch / sh);
    }
  } else if (notResized) {
    if (ThisJob().source.sourceAspect == "16:9")
      aspect = f * 16 / 9;
    else if (ThisJob().source.sourceAspect == "4:3")
      aspect = f * 4 / 3;
    else if (ThisJob().source.sourceAspect == "1:1" || ThisJob().source.sourceAspect == "1")
      aspect = 1.0;
    else
      aspect = double(ThisJob().outputWidth) / ThisJob().outputHeight;
  } else {
    aspect = double(ThisJob().outputWidth) / ThisJob().outputHeight;
  }
  // A picture size of 0 gives no aspect rather than an infinite one.
  ThisJob().displayAspect = std::isfinite(aspect) ? float(aspect) : 0.0f;
  ThisJob().displayAspectText = DecimalText(ThisJob().displayAspect, 6);
}

// Step 3.
void SetOutputFileName(const std::string& container, const std::string& name) {
  static const std::pair<const char*, const char*> extensions[] = {
      {"MKV", ".mkv"}, {"M2TS", ".m2ts"}, {"MP4", ""}, {"AVI", ".avi"}, {"WMV", ".wmv"}};
  for (const auto& [kind, extension] : extensions)
    if (container == kind) ThisJob().outputFileName = name + extension;
}

// Step 4.
void SetAspectSwitches(const std::string& container) {
  static const std::pair<const char*, const char*> forcedPar[] = {
      {"4:3", ":par=4:3 "},      {"1.66", ":par=16:10 "},   {"16:9", ":par=16:9 "},   {"1.85", ":par=185:100 "},
      {"2.00", ":par=200:100 "}, {"2.21", ":par=221:100 "}, {"2.35", ":par=235:100 "}};
  const std::string muxAspect = JobChoices().muxAspect;
  ThisJob().mkvAspectSwitch = " ";
  ThisJob().mp4ParSwitch = " ";
  if (muxAspect == "Automatic") {
    ThisJob().mkvAspectSwitch = "--aspect-ratio -1:" + ThisJob().displayAspectText + " ";
    ThisJob().mp4ParSwitch = ":par=" + ThisJob().displayAspectText + " ";
  }
  if (ThisJob().displayAspect <= 0) ThisJob().mkvAspectSwitch = ThisJob().mp4ParSwitch = " ";
  if (ThisJob().source.sourceType == SourceDvrMs) ThisJob().mkvAspectSwitch = ThisJob().mp4ParSwitch = " ";
  if (muxAspect != "Automatic") {
    ThisJob().mkvAspectSwitch = "--aspect-ratio -1:" + muxAspect + " ";
    for (const auto& [forced, par] : forcedPar)
      if (muxAspect == forced) ThisJob().mp4ParSwitch = par;
  }
  if (container == "MKV" && !JobChoices().muxHeight.empty()) ThisJob().mkvAspectSwitch = " ";
}

// Step 5.
void SetSplitSwitch(const std::string& container, MuxPieces& pieces) {
  if (ThisJob().size.sliceCount > 1) {
    if (container == "MKV")
      pieces.splitSwitch = "--split " + std::to_string(ThisJob().size.mediaSizeMb) + "M --split-max-files " +
                           std::to_string(ThisJob().size.sliceCount) + " ";
    if (container == "MP4")
      pieces.splitSwitch = "-splits " + WholeNumberText(float(ThisJob().size.mediaSizeMb) * 1024.0f);
  }
  if (!JobChoices().cqSplitSize.empty() && !JobChoices().cqQuantizer.empty()) {
    ThisJob().size.sliceCount = 2;
    const std::int32_t splitMb = ReadWholeNumber(JobChoices().cqSplitSize);
    if (container == "MKV") pieces.splitSwitch = "--split " + JobChoices().cqSplitSize + "M ";
    if (container == "MP4") pieces.splitSwitch = "-splits " + WholeNumberText(float(splitMb) * 1024.0f);
    ThisJob().size.mediaSizeMb = splitMb;
    ThisJob().size.fileSizeMbText = "4096";
  }
}

// Step 6.
void SetChapterSwitches(MuxPieces& pieces) {
  std::string chapters;
  if (!JobChoices().chapterFile.empty()) {
    chapters = JobChoices().chapterFile;
  } else if (FileExists(ChapterListPath()) &&
             (ThisJob().source.sourceType == SourceDvdFolder || JobChoices().chapterSaved == "y")) {
    chapters = ChapterListPath();
  }
  if (chapters.empty()) return;
  pieces.mkvChapterSwitch = "--chapters \"" + chapters + "\" ";
  pieces.mp4ChapterSwitch = " -chap \"" + chapters + "\" ";
}

// Step 7.
void SetTrackLanguages(MuxPieces& pieces) {
  auto language = [](const AudioTrackChoice& choice) -> std::string {
    const std::string& text = choice.track;
    if (text == "NONE") return "";
    return MapTrackLanguage(ThisJob().source.sourceType == SourceDvdFolder ? DvdTrackLanguageField(text) : "und");
  };
  const JobSettings& settings = JobChoices();
  pieces.trackLanguage1 = language(settings.audioTracks[0]);
  pieces.trackLanguage2 = language(settings.audioTracks[1]);
  if (ThisJob().source.sourceType != SourceDvdFolder) pieces.trackLanguage1 = pieces.trackLanguage2 = "und";
}

// Step 8.
void SetTitleSwitch() {
  const std::string title = QuotableText(JobChoices().movieTitle, "movie title");
  if (!title.empty())
    ThisJob().mkvTitleSwitch = " --title \"" + title + "\"";
  else
    ThisJob().mkvTitleSwitch =
        std::string(" --title \"Done with Tolvana ") + versionText + " " + ProgramWebPage + " \"";
}


// Step 9.
void SetMkvAudioArgs(const std::string& work, MuxPieces& pieces) {
  struct Track {
    const AudioTrackChoice& choice;
    std::int32_t delay;
    const std::string& name;
    const std::string& language;
    const std::string& derived;
    const std::string& output;
    const char* defaultFlag;
    std::string& args;
  };
  const JobSettings& settings = JobChoices();
  Track tracks[] = {{settings.audioTracks[0], MuxedAudioDelayMs("MKV", 0), settings.audioTracks[0].audioTrackName,
                     settings.audioTracks[0].audioLanguage, pieces.trackLanguage1, ThisJob().audioOutput1,
                     " --default-track -1:yes", pieces.audioTrackArgs1},
                    {settings.audioTracks[1], MuxedAudioDelayMs("MKV", 1), settings.audioTracks[1].audioTrackName,
                     settings.audioTracks[1].audioLanguage, pieces.trackLanguage2, ThisJob().audioOutput2, "",
                     pieces.audioTrackArgs2}};
  for (Track& track : tracks) {
    std::string sync;
    if (track.delay != 0) sync = " --sync 0:" + WholeNumberText(track.delay) + " ";
    if (track.choice.track == "NONE") continue;
    const std::string name = QuotableText(track.name, "audio track name");
    if (!name.empty()) track.args = " --track-name -1:\"" + name + "\" ";
    track.args += "--language -1:" + (track.language.empty() ? track.derived : track.language) + sync +
                  track.defaultFlag + " \"" + work + track.output + "\" ";
  }
}

// Step 10.
void SetMp4AudioArgs(const std::string& work, MuxPieces& pieces) {
  struct Track {
    const AudioTrackChoice& choice;
    std::int32_t delay;
    const std::string& language;
    std::string& derived;
    const std::string& output;
    std::string& args;
  };
  const JobSettings& settings = JobChoices();
  Track tracks[] = {{settings.audioTracks[0], MuxedAudioDelayMs("MP4", 0), settings.audioTracks[0].audioLanguage,
                     pieces.trackLanguage1, ThisJob().audioOutput1, pieces.audioTrackArgs1},
                    {settings.audioTracks[1], MuxedAudioDelayMs("MP4", 1), settings.audioTracks[1].audioLanguage,
                     pieces.trackLanguage2, ThisJob().audioOutput2, pieces.audioTrackArgs2}};
  for (Track& track : tracks) {
    std::string sync;
    if (track.delay != 0) sync = ":delay=" + WholeNumberText(track.delay);
    if (track.choice.track == "NONE") continue;
    if (!track.language.empty()) track.derived = track.language;
    track.args = "-add \"" + work + track.output + ":lang=" + track.derived + sync + "\" ";
  }
}

// Step 11: the list of the work folder's audio files in place of the tracks.
void ListAudioFiles(const std::string& container, const std::string& work, const std::string& pattern,
                    bool anyExtension, MuxPieces& pieces) {
  static const char* audioExtensions[] = {"ac3", "mp4", "pcm", "mp3", "dts", "aac", "ogg", "wav", "mp2", "mpa"};
  pieces.audioTrackArgs1 = container == "MP4" ? "-add " : "";
  pieces.audioTrackArgs2 = "";
  for (const DirectoryEntry& entry : ListDirectory(work, pattern)) {
    if (entry.isDirectory) continue;
    bool audio = anyExtension;
    for (const char* extension : audioExtensions) audio = audio || Extension(entry.name) == extension;
    if (!audio) continue;
    if (container == "MKV") pieces.audioTrackArgs1 += " \"" + work + entry.name + "\" ";
    if (container == "MP4") pieces.audioTrackArgs1 += " -add \"" + work + entry.name + "\" ";
  }
  if (container == "MP4") pieces.audioTrackArgs1.erase(0, 6);
}

void SetAudioLists(const std::string& container, const std::string& work, MuxPieces& pieces) {
  if (JobChoices().audioTracks[0].track == "All Audio Tracks" || ThisJob().source.sourceExtension == "avi" ||
      ThisJob().source.sourceExtension == "mkv" || ThisJob().source.sourceType == SourceAvcM2ts ||
      ThisJob().source.sourceType == SourceDgaProject || ThisJob().source.sourceType == SourceVc1Demuxed)
    ListAudioFiles(container, work, "*.*", false, pieces);
  if (ThisJob().source.sourceType == SourceTransportStream && container != "WMV" && JobChoices().useProjectX)
    ListAudioFiles(container, work, "audio*.*", true, pieces);
}

// Step 12.
void SetVobSubSwitches(const std::string& container, const std::string& work, const std::string& name) {
  const std::string idx = work + name + ".idx";
  const int index1 = std::max(0, JobChoices().subtitleTracks[0].index);
  const int index2 = std::max(0, JobChoices().subtitleTracks[1].index);
  const std::string sub1 = JobChoices().subtitleTracks[0].track;
  const std::string sub2 = JobChoices().subtitleTracks[1].track;
  if (!JobChoices().burnSubtitle && index1 != 0) {
    if (container == "MKV" && JobChoices().hideSubtitles) ThisJob().subtitleMuxSwitches = "--default-track -1:no ";
    ThisJob().subtitleMuxSwitches += "\"" + idx + "\"";
    if (container == "MP4") {
      if (index2 == 0) {
        if (sub1 != "NONE") ThisJob().subtitleMuxSwitches = " -add \"" + idx + "#" + std::to_string(index1) + "\" ";
      } else if (sub2 != "NONE") {
        ThisJob().subtitleMuxSwitches = " -add \"" + idx + "#" + std::to_string(index1) + "\"  -add \"" + idx + "#" +
                                        std::to_string(index2) + "\" ";
      }
      if (sub1 == "RIP ALL SUBS") ThisJob().subtitleMuxSwitches = " -add \"" + idx + "\" ";
    }
  }
  if (JobChoices().burnSubtitle) ThisJob().subtitleMuxSwitches = "";
  if (!FileExists(idx)) {
    ThisJob().subtitleMuxSwitches = "";
    return;
  }
  SleepMilliseconds(5);
  RewriteVobSubIndex(idx, JobChoices().onlyForcedSubs);
}

// Step 13.
void SetExternalSubtitleMuxForm(const std::string& container) {
  const std::string& list = JobChoices().externalSubtitleList;
  if (list.empty()) return;
  if (JobChoices().burnSubtitle) {
    ChangeKeptChoice(&JobSettings::externalSubtitleList, "");
  } else if (container == "MP4") {
    ChangeKeptChoice(&JobSettings::externalSubtitleList, " -add " + list + ":font=sans-serif:size=24 ");
  } else if (container == "MKV") {
    ChangeKeptChoice(&JobSettings::externalSubtitleList,
                     (JobChoices().hideSubtitles ? "--default-track -1:no  " : " ") + list + " ");
  }
}

// Step 14.
void SetVideoStreamFile() {
  static const std::pair<const char*, const char*> files[] = {
      {"WMV", "movie.wmv"},       {"XviD", "movie.avi"}, {"DivX", "movie.avi"},     {"VFW 1Pass", "movie.avi"},
      {"VFW 2Pass", "movie.avi"}, {"X264", "movie.264"}, {"DivXH264", "movie.264"}, {"HCenc", "movie.m2v"}};
  const std::string encoder = JobChoices().encoder;
  for (const auto& [codec, file] : files)
    if (encoder == codec) ThisJob().videoStreamFile = file;
}

// Step 15. The video is the first input of the mux, so its track number in
// mkvmerge's numbering is 0 (a raw stream's only track, an AVI's video).
void SetDisplaySizeSwitch() {
  const std::string width = JobChoices().muxWidth, height = JobChoices().muxHeight;
  ThisJob().mkvDisplaySizeSwitch = "";
  if (!height.empty() && !width.empty())
    ThisJob().mkvDisplaySizeSwitch = " --display-dimensions 0:" + width + "x" + height + " ";
}

// Step 16: the last word of the table found in the profile name wins.
void SetMp4DeviceSwitch() {
  static const std::pair<const char*, const char*> devices[] = {
      {"ipod", " -ipod "}, {"psp", " -psp "}, {"iphone", " -ipod -brand M4VP "}, {"apple_tv", " -ipod -brand M4VH:1 "}};
  std::string profile = JobChoices().profile;
  for (char& c : profile)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  ThisJob().mp4DeviceSwitch = "";
  for (const auto& [word, switches] : devices)
    if (profile.find(word) != std::string::npos) ThisJob().mp4DeviceSwitch = switches;
}

// Step 17.
void RewriteFpsAfterInverseTelecine() {
  const std::string deinterlacer = JobChoices().deinterlacer;
  if (ThisJob().source.fpsText.substr(0, 5) == "29.97" &&
      (ThisJob().deinterlaceCode == DeinterlaceTelecined || ThisJob().deinterlaceCode == DeinterlaceFilm ||
       deinterlacer == "Film" || deinterlacer == "Decimating" || deinterlacer == "Decimating Anime"))
    ThisJob().source.fpsText = "23.976";
}

}  // namespace

std::int32_t MuxedAudioDelayMs(const std::string& container, int track) {
  if (JobChoices().delayHandling != 2 || (container != "MKV" && container != "MP4")) return 0;  // "Fix in Mux"
  return track == 0 ? ThisJob().audioDelayMs1 : ThisJob().audioDelayMs2;
}

std::string QuotableText(const std::string& text, const std::string& what) {
  if (IsSafePathText(text)) return text;
  LogLine("The " + what + " holds a double quote or a control character and is not used: " + text);
  return "";
}

std::string DvdTrackLanguageField(const std::string& trackText) {
  std::string code = Field(Field(trackText, ':', 1), ' ', 1).substr(0, 3);
  for (char& c : code)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return code;
}

std::string MapTrackLanguage(const std::string& code) {
  static const std::pair<const char*, const char*> mapping[] = {
      {"jap", "jpn"}, {"suo", "fin"}, {"ser", "sla"}, {"esp", "spa"}, {"sve", "swe"}, {"rom", "rum"}, {"???", "und"}};
  std::string result = code;
  for (const auto& [from, to] : mapping)
    if (result == from) result = to;
  return result;
}

void RewriteVobSubIndex(const std::string& idxPath, bool onlyForced) {
  const std::string copyPath = idxPath.substr(0, idxPath.rfind('/') + 1) + "tolvana_test.idx";
  std::FILE* in = OpenFileRead(idxPath);
  if (!in) return;
  std::FILE* out = CreateFileAnew(copyPath);
  if (!out) {
    std::fclose(in);
    return;
  }
  bool written = true;
  std::string line;
  while (ReadTextLine(in, line)) {
    if (line == "timestamp: 00:00:00:000, filepos: 000000000") continue;
    if (onlyForced && line == "forced subs: OFF") line = "forced subs: ON";
    written = WriteTextLine(out, line) && written;
  }
  std::fclose(in);
  written = std::fclose(out) == 0 && written;
  if (!written) {
    DeleteFile(copyPath);
    return;
  }
  if (DeleteFile(idxPath)) RenameFile(copyPath, idxPath);
}

MuxPieces GatherMuxPieces() {
  MuxPieces pieces;
  const std::string container = JobChoices().container;
  const std::string name = JobChoices().outputName;
  gui::SetText(StatusBarMain, "Let's mux!");
  ComputeDisplayAspect();
  SetOutputFileName(container, name);
  SetAspectSwitches(container);
  SetSplitSwitch(container, pieces);
  SetChapterSwitches(pieces);
  SetTrackLanguages(pieces);
  SetTitleSwitch();
  if (container == "MKV") SetMkvAudioArgs(ThisJob().workDir, pieces);
  if (container == "MP4") SetMp4AudioArgs(ThisJob().workDir, pieces);
  ThisJob().subtitleMuxSwitches = "";
  SetAudioLists(container, ThisJob().workDir, pieces);
  SetVobSubSwitches(container, ThisJob().workDir, name);
  SetExternalSubtitleMuxForm(container);
  SetVideoStreamFile();
  SetDisplaySizeSwitch();
  SetMp4DeviceSwitch();
  RewriteFpsAfterInverseTelecine();
  return pieces;
}

}  // namespace tolvana
