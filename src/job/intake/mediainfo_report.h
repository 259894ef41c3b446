#pragma once
// Readers of the MediaInfo reports that the job runs on a source. Each reader
// reads the report lines the way one step of the job reads them and returns
// what that step stores; std::nullopt means that no line matched, so the step
// leaves its global as it was. All tests are case-sensitive substring tests,
// and where several lines match, the last one wins. Lines end at LF; a CR
// before it is dropped. "Blanks" are spaces only (tabs stay).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvana {

// Container probe of the source analysis (MediaInfo " -full", avi/mkv/mp4/flv):
// a line holding "FrameCount" gives the frame count, one holding "Frame rate"
// the frame rate; the value is the second blank-separated field of the text
// after the line's first colon (the first word after ": "), trimmed.
struct ContainerProbeValues {
  std::optional<std::string> frameCount;
  std::optional<std::string> fps;
};
ContainerProbeValues ReadContainerProbeReport(std::string_view report);

// MPEG probe of the source analysis (MediaInfo " -full"): every line is tested
// against the eight format rules in their order, the last assignment winning.
// videoFormat is "", "mpeg2", "avc" or "vc1"; container "" or "transportstream".
struct MpegProbeValues {
  std::string videoFormat;
  std::string container;
};
MpegProbeValues ReadMpegProbeReport(std::string_view report);

// Aspect probe of m2ts and dga sources (MediaInfo --full): a line holding
// "Display Aspect ratio" and "/" gives the second blank-separated field of
// the text between its first and second colon, trimmed (" 16/9" gives "16/9").
std::optional<std::string> ReadProbedDisplayAspect(std::string_view report);
// The mapping of that aspect text: "16/9" to "16:9", "4/3" to "4:3", "1/1" to
// "1:1", "2.35" to "2.35", "5/4" to "1.25"; any other text gives std::nullopt
// (the source aspect stays as it was).
std::optional<std::string> MapProbedDisplayAspect(std::string_view aspect);

// The picture properties that two readings below take from a report.
struct PictureValues {
  std::optional<std::string> aspect{};
  std::optional<std::string> width{};
  std::optional<std::string> height{};
  std::optional<std::string> frameCount{};
  std::optional<std::string> fps{};
};

// Source properties read from MediaInfo alone (its plain report of a bare file
// path). Per line: one holding "aspect" gives the aspect, the text between the
// first and the next colon, trimmed; one holding "Width", "Height",
// "FrameCount" or "fps" gives the second blank-separated field of that text,
// trimmed, as width, height, frame count or frame rate.
PictureValues ReadSourcePropertiesReport(std::string_view report);
// The aspect normalisation that follows it: "4/3" to "4:3", "16/9" to "16:9",
// "1/1" to "1:1", "2.35" to "16:9", "5/4" to "1:1"; other texts unchanged.
std::string NormaliseSourceAspect(std::string_view aspect);

// The five line rules of the full report redirected to frame.txt (the
// MediaInfo fallback of the autocrop analysis and the ffmpeg source probe).
// The value of a line is the text between its first colon and the next one
// (or the line's end), trimmed of blanks:
//   "Aspect ratio" without "/"  -> aspect
//   "FrameCount"                -> frameCount
//   "Frame rate" without "fps"  -> fps
//   "Height" without "pixels"   -> height
//   "Width" without "pixels"    -> width
PictureValues ReadFullReport(std::string_view report);
// The aspect conversion of the ffmpeg source probe: "4:3" to "1.3333", "16:9"
// to "1.7777", "1:1" to "1"; other texts unchanged.
std::string ConvertAspectForFfmpeg(std::string_view aspect);

// The truncation mark of a report of the source: a line holding
// "IsTruncated" whose text after its first colon, trimmed, is "Yes" (the
// file is shorter than its header says).
bool ReadTruncationMark(std::string_view report);

// What ffmpeg's report of a stream copy of the source to nothing (" -i"
// source " -c copy -f null -") tells of its length: the container's duration,
// the text after the first "Duration: " up to its comma ("00:00:10.03"), and
// the length read, the text after the last "time=" up to the next blank;
// std::nullopt where the report holds none. Lines may end with CR alone (the
// progress lines).
struct StreamCopyDurations {
  std::optional<std::string> container;
  std::optional<std::string> read;
};
StreamCopyDurations ReadStreamCopyReport(std::string_view report);

// The audio track items that the container probe of the source analysis takes
// from ffmpeg's report of " -i" + the source (its error output, which it
// reads beside the MediaInfo probe): for each line holding "Audio: ", the
// text before the line's first comma, trimmed.
std::vector<std::string> ReadFfmpegAudioItems(std::string_view report);

}  // namespace tolvana
