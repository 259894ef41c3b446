#include "video/ffmpeg_fallback_encode.h"

#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/source_type.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/ffmpeg_batch.h"
#include "video/ffmpeg_fallback_losses.h"
#include "video/ffmpeg_picture_options.h"
#include "video/ffmpeg_source_probe.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_stage.h"

namespace tolvana {

namespace {

// The codec families that ffmpeg encodes again, and the profile tag that
// holds their rate mode.
struct CodecFamily {
  const char* codec;  // GadgetEncoder text
  void (*readTag)(const std::string& tag);
  const char* tag;
  bool needsContainer;  // only the AVI, MKV and MP4 containers have lines
};

constexpr CodecFamily codecFamilies[] = {
    {"XviD", ReadXvidProfileTag, "EncodingMode", true},
    {"X264", ReadX264ProfileTag, "EncodingMode", false},
    {"WMV", ReadWmvProfileTag, "v_mode", false},
};

// One command line: its template, and {n} and {out} of that line.
struct FallbackLine {
  const char* text;
  const char* pass;
  const char* output;
};

constexpr const char* singleBatch = "ffmpeg_single.bat";
constexpr const char* twoPassBatch = "ffmpeg_2pass.bat";

constexpr const char* xvidBitrate =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -threads {cpus} -i \"{source}\" -vcodec libxvid -bf 2 -b {b}{pic} -r {fps} "
    "-y \"{work}movie.avi\"";
constexpr const char* xvidQuantizer =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -threads {cpus} -i \"{source}\" -vcodec libxvid -bf 2 -qscale 2.5 {pic} "
    "-r {fps} -y \"{work}movie.avi\"";
constexpr const char* xvidAviPass =
    "\"{tools}BeSweet/ffmpeg.exe\" -pass {n} -an -r {fps} -threads {cpus} -i \"{source}\" -vcodec libxvid -bf 2 "
    "-b {b}{pic} -y \"{work}movie.avi\"";
constexpr const char* xvidPass =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -r {fps} -pass {n} -threads {cpus} -i \"{source}\" -vcodec libxvid -bf 2 "
    "-b {b}{pic} -y \"{work}{out}\"";
constexpr const char* xvidMp4Bitrate =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -threads {cpus} -i \"{source}\" -vcodec libxvid -bf 2 -b {b}{pic} -an "
    "-r {fps} -y \"{work}movie.mp4\"";
constexpr const char* xvidMp4Quantizer =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -threads {cpus} -i \"{source}\" -vcodec libxvid -bf 2 -qscale 2.5 {pic} "
    "-an -r {fps} -y \"{work}movie.mp4\"";
constexpr const char* x264Bitrate =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -threads {cpus} -i \"{source}\" -vcodec libx264 -bf 3 -b {b}{pic} -an "
    "-directpred 2 -refs 1 -r {fps} -y \"{work}movie.mp4\"";
constexpr const char* x264Quantizer =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -threads {cpus} -i \"{source}\" -vcodec libx264 -bf 3 -qscale 19 {pic} -an "
    "-directpred 2 -refs 2 -r {fps} -y \"{work}movie.mp4\"";
constexpr const char* x264Pass =
    "\"{tools}BeSweet/ffmpeg.exe\" -an -pass {n} -r {fps} -threads {cpus} -i \"{source}\" -vcodec libx264 -bf 3 "
    "-b {b}{pic} -an -deblockalpha -1 -deblockbeta -1 -directpred 2 -refs 3 -subq 8 -mixed_refs -dct8x8 -o "
    "-y \"{work}movie.mp4\"";
constexpr const char* wmvOnePass =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec wmv1 -b {bw}{pic} -acodec wmav2 -ac 2 -ab 128000 "
    "-ar 48000 -r {fps} -y \"{work}movie.wmv\"";
constexpr const char* wmvPass =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec wmv1 -b {bw}{pic} -acodec wmav2 -ac 2 -ab 128000 "
    "-ar 48000 -r {fps} -passlogfile wmv_2pass -pass {n} -y \"{work}movie.wmv\"";

// The batch file of a codec, container ("" for any) and rate mode (the
// profile's "EncodingMode", WMV's "v_mode").
struct FallbackRow {
  const char* codec;
  const char* container;
  const char* modes[2];  // the mode texts that choose the row (nullptr: none more)
  const char* batchFile;
  const char* output;     // the file ffmpeg writes
  FallbackLine lines[2];  // the second line's text is nullptr for one pass
};

constexpr FallbackRow fallbackRows[] = {
    {"XviD", "AVI", {ProfileModeOnePass}, singleBatch, "movie.avi", {{xvidBitrate, "", ""}}},
    {"XviD", "AVI", {ProfileModeConstantQuantizer}, singleBatch, "movie.avi", {{xvidQuantizer, "", ""}}},
    {"XviD", "AVI", {ProfileModeTwoPass}, twoPassBatch, "movie.avi", {{xvidAviPass, "1", ""}, {xvidAviPass, "2", ""}}},
    {"XviD", "MKV", {ProfileModeOnePass}, singleBatch, "movie.avi", {{xvidBitrate, "", ""}}},
    {"XviD", "MKV", {ProfileModeConstantQuantizer}, singleBatch, "movie.avi", {{xvidQuantizer, "", ""}}},
    {"XviD",
     "MKV",
     {ProfileModeTwoPass},
     twoPassBatch,
     "movie.avi",
     {{xvidPass, "1", "movie.avi"}, {xvidPass, "2", "movie.avi"}}},
    {"XviD", "MP4", {ProfileModeOnePass}, singleBatch, "movie.mp4", {{xvidMp4Bitrate, "", ""}}},
    {"XviD", "MP4", {ProfileModeConstantQuantizer}, singleBatch, "movie.mp4", {{xvidMp4Quantizer, "", ""}}},
    {"XviD",
     "MP4",
     {ProfileModeTwoPass},
     twoPassBatch,
     "movie.mp4",
     {{xvidPass, "1", "movie.mp4"}, {xvidPass, "2", "movie.mp4"}}},
    {"X264", "", {ProfileModeOnePass}, singleBatch, "movie.mp4", {{x264Bitrate, "", ""}}},
    {"X264",
     "",
     {ProfileModeConstantQuantizer, ProfileModeConstantRateFactor},
     singleBatch,
     "movie.mp4",
     {{x264Quantizer, "", ""}}},
    {"X264", "", {ProfileModeTwoPass}, twoPassBatch, "movie.mp4", {{x264Pass, "1", ""}, {x264Pass, "2", ""}}},
    {"WMV", "", {"0", "2"}, singleBatch, "movie.wmv", {{wmvOnePass, "", ""}}},
    {"WMV", "", {"3"}, twoPassBatch, "movie.wmv", {{wmvPass, "1", ""}, {wmvPass, "2", ""}}},
};

// The name the muxer takes for ffmpeg's file, by container and codec.
struct MuxerName {
  const char* container;
  const char* codec;
  const char* from;
  const char* to;
};

constexpr MuxerName muxerNames[] = {
    {"MKV", "XviD", "movie.avi", "movie.mkv"},
    {"MKV", "X264", "movie.mp4", "movie.264"},
    {"MP4", "XviD", "movie.mp4", "movie.m4v"},
    {"MP4", "X264", "movie.mp4", "movie.264"},
};

// Source types whose file ffmpeg reads itself.
bool ReadableSource() {
  return IsSourceTypeOneOf(ThisJob().source.sourceType, {SourceMpegProgram, SourceTransportStream, SourceContainer,
                                                         SourceElementaryVideo, SourceDvrMs, SourceAviSynthScript});
}

bool RowMatches(const FallbackRow& row, const std::string& codec, const std::string& container,
                const std::string& mode) {
  if (codec != row.codec || (*row.container && container != row.container)) return false;
  for (const char* rowMode : row.modes)
    if (rowMode && mode == rowMode) return true;
  return false;
}

// The row of the codec, container and the profile's rate mode; nullptr when
// none (the tag is read only for a codec, and container, that has rows).
const FallbackRow* ChooseRow(const std::string& codec, const std::string& container) {
  for (const CodecFamily& family : codecFamilies) {
    if (codec != family.codec) continue;
    if (family.needsContainer && container != "AVI" && container != "MKV" && container != "MP4") return nullptr;
    family.readTag(family.tag);
    for (const FallbackRow& row : fallbackRows)
      if (RowMatches(row, codec, container, ThisJob().profileTagValue)) return &row;
  }
  return nullptr;
}

void WriteBatchFile(const FallbackRow& row) {
  const float bitsPerSecond = static_cast<float>(ReadWholeNumber(ThisJob().videoBitrate)) * 1000.0f;
  TemplateValues values = CommonFfmpegValues();
  values.push_back({"b", WholeNumberText(bitsPerSecond)});
  values.push_back({"bw", WholeNumberText(bitsPerSecond - 128000.0f)});
  std::vector<std::string> lines;
  for (const FallbackLine& line : row.lines) {
    if (!line.text) continue;
    TemplateValues lineValues = values;
    lineValues.push_back({"n", line.pass});
    lineValues.push_back({"out", line.output});
    lines.push_back(FillTemplate(line.text, lineValues));
  }
  if (!WriteTextLines(ThisJob().workDir + row.batchFile, lines))
    LogLine("Cannot write " + ThisJob().workDir + row.batchFile);
}

void LogAndRun(const std::string& batchFile) {
  if (!FileExists(ThisJob().workDir + batchFile)) return;
  for (const std::string& line : ReadTextLines(ThisJob().workDir + batchFile)) LogLine("FFmpeg.exe String: " + line);
  RunBatchAndWait(batchFile);
}

// Gives ffmpeg's file the name the muxer takes; returns the movie's name then.
// The broken file of that name makes way, but only for a new file: a run that
// wrote nothing leaves the work folder as it was (ffmpeg's file of an earlier
// step is removed before the run, see RemoveEarlierOutput).
std::string NameForMuxer(const std::string& codec, const std::string& container, const std::string& output) {
  for (const MuxerName& name : muxerNames) {
    if (container != name.container || codec != name.codec) continue;
    if (FileExists(ThisJob().workDir + name.from)) {
      DeleteFile(ThisJob().workDir + name.to);
      RenameFile(ThisJob().workDir + name.from, ThisJob().workDir + name.to);
    }
    return name.to;
  }
  return output;
}

// ffmpeg's file before the run: only a file this run writes may take the muxer's name.
void RemoveEarlierOutput(const std::string& codec, const std::string& container) {
  for (const MuxerName& name : muxerNames)
    if (container == name.container && codec == name.codec && name.from != name.to)
      DeleteFile(ThisJob().workDir + name.from);
}

}  // namespace

void RunFfmpegFallbackEncode(const std::string& failure) {
  ComputeVideoBitrate(BitrateVariant::FfmpegFallback);
  ProbeFfmpegSource();
  BuildFfmpegPictureOptions(FfmpegEncodeVariant::Fallback);
  if (!ReadableSource()) return;

  // A rescue, but a visible one: what failed, and what of the job's picture is lost.
  const std::string switched = SwitchedToFfmpegText(
      failure, ChoicesTheReEncodeDrops(ReadTextLines(ThisJob().workDir + "movie.avs"), ThisJob().ffmpegPictureOptions));
  gui::SetText(StatusBarMain, switched);
  LogLine("BREAK ! FILE NOT SUPPORTED ! LAST TRY WITH FFMPEG!");
  LogLine(switched);

  const std::string codec = JobChoices().encoder;
  const std::string container = JobChoices().container;
  const FallbackRow* row = ChooseRow(codec, container);
  if (row) WriteBatchFile(*row);
  RemoveEarlierOutput(codec, container);
  LogAndRun(singleBatch);
  LogAndRun(twoPassBatch);

  const std::string movie = NameForMuxer(codec, container, row ? row->output : "");
  // The re-encode is judged by the file it leaves, as the encode before it was.
  const long long size = row ? static_cast<long long>(FileSize(ThisJob().workDir + movie)) : -1;
  // Without a usable result there is no movie to mux: the job fails here.
  if (!row) {
    LogLine("FFmpeg Encoding FAILED: no FFmpeg command line for codec " + codec + " with this profile");
    FailRunningJob("the video encode failed and FFmpeg has no command line for codec " + codec + " with this profile");
  } else if (EncodedVideoLooksBroken(size)) {
    LogLine("FFmpeg Encoding FAILED: " + movie + " is missing or looks broken (" + std::to_string(size) + " bytes)");
    FailRunningJob("the video encode failed and the FFmpeg re-encode left no usable " + movie);
  } else {
    LogLine("Fished FFmpeg Encoding!");
    NoteJobRescue(switched);
  }
}

}  // namespace tolvana
