/*
 * Turns the current job into the texts that drive mkvmerge, MP4Box and tsMuxeR, without running a
 * program or writing a file. The frame-rate functions come first in the flow: the caller hands
 * their result to the function that builds the mkvmerge command or the tsMuxeR header. The rest is
 * read from the job record, the job's choices and the gathered mux pieces, which must therefore be
 * filled beforehand. Most switches are joined with nothing between them, so each has to bring its
 * own blanks.
 */
#include "job/mux/mux_command_lines.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/number_texts.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

// The known rates are matched on five characters, so "23.97" and "23.976" both give 24000/1001. A
// rate that is neither matched nor a 1001 fraction is read from six characters and multiplied by
// 1000: "12.500" becomes 12500/1000.
std::string MkvDurationSwitch(const std::string& fps, const std::string& keepAspectSwitch,
                              const std::string& changeFps) {
  const std::string prefix = fps.substr(0, 5);
  std::string duration;
  if (prefix == "29.97")
    duration = " --default-duration 0:30000/1001fps ";
  else if (prefix == "23.97")
    duration = " --default-duration 0:24000/1001fps ";
  else if (prefix == "25.00")
    duration = " --default-duration 0:25000/1000fps ";
  else if (const RateFraction common = CommonFrameRateOfText(fps); common.den == 1001)
    duration = " --default-duration 0:" + std::to_string(common.num) + "/1001fps ";
  else
    duration = " --default-duration 0:" + WholeNumberText(ReadDecimalNumber(fps.substr(0, 6)) * 1000.0f) + "/1000fps ";
  duration += keepAspectSwitch;
  // A change discards the whole switch built above, which is why keepAspectSwitch is appended
  // again below. "24000,1001" gives "0:24000/1001fps". Callers pass "NONE" for no change; an empty
  // text is not taken as that.
  if (changeFps != "NONE") {
    const std::size_t first = changeFps.find(',');
    const std::size_t second = first == std::string::npos ? std::string::npos : changeFps.find(',', first + 1);
    const std::string numerator = changeFps.substr(0, first);
    // The denominator ends at a second comma, so a third field would be ignored.
    const std::string denominator =
        first == std::string::npos
            ? ""
            : changeFps.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    duration = " --default-duration 0:" + numerator + "/" + denominator + "fps " + keepAspectSwitch;
  }
  return duration;
}

// The result starts with a comma because M2tsHeaderLines puts it directly behind the quoted video
// path. A plain "25" misses the five-character match and takes the numeric way at the end.
std::string M2tsFpsParameter(const std::string& fps) {
  const std::string prefix = fps.substr(0, 5);
  if (prefix == "29.97") return ", fps=29.97";
  if (prefix == "23.97") return ", fps=23.976";
  if (prefix == "25.00") return ", fps=25";
  // Other rates as they are: 59.94 is not 60, nor 12.5 13.
  if (const RateFraction common = CommonFrameRateOfText(fps); common.den == 1001)
    return ", fps=" + ShortDecimalText(double(common.num) / 1001.0);
  return ", fps=" + ShortDecimalText(ReadDecimalNumber(fps.substr(0, 6)));
}

// The order matters: mkvmerge applies track options to the input file that follows them, so the
// duration and aspect switches stand before the video path and the audio arguments after it. An
// empty durationSwitch is fine and sets no rate.
std::string MkvMergeParameters(const std::string& outputPath, const std::string& durationSwitch,
                               const std::string& videoPath, const MuxPieces& p) {
  return "-o \"" + outputPath + "\"" + durationSwitch + ThisJob().mkvDisplaySizeSwitch + " --track-name -1:\"" +
         JobChoices().outputName + "\" " + ThisJob().mkvAspectSwitch + p.splitSwitch + p.mkvChapterSwitch + "\"" +
         videoPath + "\" " + p.audioTrackArgs1 + p.audioTrackArgs2 + ThisJob().subtitleMuxSwitches +
         JobChoices().externalSubtitleList + ThisJob().mkvTitleSwitch;
}

// The frame rate is cut to seven characters, so "23.976024" is passed as "23.9760"; a shorter text
// is passed whole. "-new" has MP4Box create the output file instead of adding to an existing one.
std::string Mp4BoxParameters(const std::string& videoPath, const std::string& newPath, const MuxPieces& p) {
  return ThisJob().mp4DeviceSwitch + " -add \"" + videoPath + "\"" + ThisJob().mp4ParSwitch + p.mp4ChapterSwitch + " " +
         p.audioTrackArgs1 + p.audioTrackArgs2 + p.splitSwitch + ThisJob().subtitleMuxSwitches +
         JobChoices().externalSubtitleList + " -fps " + ThisJob().source.fpsText.substr(0, 7) + " -new \"" + newPath +
         "\"";
}

// `work` must end with a separator, as the file name is joined straight to it. For "mp4" the line
// names a stream that MuxWithTsMuxer has yet to extract, so this name and the renaming there must
// change together. An empty `file` gives "", which the caller takes as no track.
std::string M2tsAudioLine(const std::string& work, const std::string& file, const std::string& language, int track) {
  const std::size_t dot = file.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
  const std::string tail = ", timeshift=0, lang=" + language;
  if (extension == "ac3") return "A_AC3, \"" + work + file + "\"" + tail;
  if (extension == "mp4") return "A_AAC, \"" + work + "audio_enc_" + std::to_string(track) + "_track1.aac\"" + tail;
  if (extension == "dts") return "A_DTS, \"" + work + file + "\"" + tail;
  if (extension == "mp3" || extension == "mpa" || extension == "mp2") return "A_MP3, \"" + work + file + "\"" + tail;
  return "";
}

std::vector<std::string> M2tsHeaderLines(const std::string& work, const std::string& fpsParameter) {
  std::string muxopt = "MUXOPT --no-pcr-on-video-pid --new-audio-pes --vbr ";
  // A split replaces the buffer length option: 2 slices of 700 MB give "--split-size=700MB", a
  // single file gives "--vbv-len=500".
  muxopt += ThisJob().size.sliceCount > 1 ? "--split-size=" + std::to_string(ThisJob().size.mediaSizeMb) + "MB"
                                          : std::string("--vbv-len=500");
  const std::string video = "\"" + work + ThisJob().videoStreamFile + "\"" + fpsParameter;
  // Whatever is not "m2v" is declared as H.264, and only that line gets the two extra stream
  // options.
  if (ExtensionOfPath(ThisJob().videoStreamFile) == "m2v") return {muxopt, "V_MPEG-2, " + video};
  return {muxopt, "V_MPEG4/ISO/AVC," + video + ", insertSEI, contSPS"};
}

}  // namespace tolvana
