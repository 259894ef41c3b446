#include "video/ffmpeg_format_encode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "job/services/source_type.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/ffmpeg_batch.h"
#include "video/ffmpeg_picture_options.h"
#include "video/ffmpeg_source_probe.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// The audio switches of a video format ({a}: the audio bitrate in bit/s).
enum class AudioSet { None, Mp3, Mp2, Aac, Wma, Pcm };

struct AudioSwitches {
  AudioSet set;
  const char* text;
};

constexpr AudioSwitches audioSwitches[] = {
    {AudioSet::Mp3, " -acodec libmp3lame -ac 2 -ab {a} -ar 44100 "},
    {AudioSet::Mp2, " -acodec mp2 -ac 2 -ab {a} -ar 48000 "},
    {AudioSet::Aac, " -acodec libfaac -ac 2 -ab {a} -ar 44100 "},
    {AudioSet::Wma, " -acodec wmav2 -ac 2 -ab {a} -ar 48000 "},
    {AudioSet::Pcm, " -acodec pcm_s16le -ac 2 -ar 48000 "},
};
// WMA below 16 kbit/s: a fixed rate in its place.
constexpr const char* wmaLowRate = " -acodec wmav2 -ac 2 -ab 96000 -ar 48000 ";
constexpr int wmaLowestBitrate = 16;

// One command line of a format: its template, {n}, and whether it carries {aud}.
struct FormatLine {
  const char* text;
  const char* pass;
  bool audio;
};

constexpr const char* flvFirst =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec flv -b {vb}{pic} -pass 1 -r {fps}{aud} \"{work}movie.flv\"";
constexpr const char* flvSecond =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec flv -b {vb}{pic} -pass 2 -r {fps}{aud} "
    "-y \"{work}movie.flv\"";
constexpr const char* mpeg4First =
    "\"{tools}BeSweet/ffmpeg.exe\" -threads {cpus} -i \"{source}\" -vcodec mpeg4 -b {vb}{pic} -an -bf 2 -pass 1 "
    "-r {fps} -y \"{work}movie.avi\"";
constexpr const char* mpeg4Second =
    "\"{tools}BeSweet/ffmpeg.exe\" -threads {cpus} -i \"{source}\" -vcodec mpeg4 -b {vb}{pic} -bf 2 -pass 2 "
    "-r {fps}{aud} -y \"{work}movie.avi\"";
constexpr const char* xvidPass =
    "\"{tools}BeSweet/ffmpeg.exe\" -threads {cpus} -i \"{source}\" -vcodec libxvid -b {vb}{pic} -bf 2 -pass {n} "
    "-r {fps}{aud} -y \"{work}movie.avi\"";
constexpr const char* h264First =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -pass 1 -r {fps} -threads {cpus} -vcodec libx264 -b {vb}{pic} "
    "-qmin 10 -qmax 51 -an -partitions all -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -bf 3 -subq 7 "
    "-mixed_refs -dct8x8 -o -y \"{work}movie.mp4\"";
constexpr const char* h264Second =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -pass 2 -r {fps}{aud} -threads {cpus} -vcodec libx264 "
    "-b {vb}{pic} -qmin 10 -qmax 51 -partitions all -deblockalpha -2 -deblockbeta -1 -directpred 2 -refs 3 -bf 3 "
    "-subq 7 -mixed_refs -dct8x8 -o -y \"{work}movie.mp4\"";
// The one pass carries the sound it builds (a line with "-an" made a movie without it).
constexpr const char* h264Fast =
    "\"{tools}BeSweet/ffmpeg.exe\" -threads {cpus} -i \"{source}\" -vcodec libx264 -b {vb}{pic} -qmin 10 -qmax 51"
    "{aud}-directpred 2 -refs 3 -bf 3 -subq 8 -threads 0 -r {fps} -y \"{work}movie.mp4\"";
// wmv1 (wmv7) and wmv2 (wmv8) in two passes: wmv2's one pass overshoots its
// bitrate by 2 to 14 % on grain, its second pass meets it within 0.3 %.
constexpr const char* wmvFirst =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec {codec} -b {vb}{pic} -an -pass 1 -r {fps} "
    "-passlogfile wmv_2pass \"{work}movie.wmv\"";
constexpr const char* wmvSecond =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec {codec} -b {vb}{pic} -pass 2 -r {fps}{aud} "
    "-passlogfile wmv_2pass -y \"{work}movie.wmv\"";
constexpr const char* dv = "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -target dv -r {fps}{aud} \"{work}movie.dv\"";
constexpr const char* huffyuv =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec huffyuv {pic} -r {fps}{aud} \"{work}movie.avi\"";
constexpr const char* snowPass =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec snow -pass {n} -cmp 2 -subcmp 2 -mbcmp 1 -qpel "
    "-vstrict=-2 -strict -2 -b {vb}{pic} -pass {n} -r {fps}{aud} -y \"{work}movie.avi\"";
constexpr const char* yuv = "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" {pic}\"{work}movie.yuv\"";
// The first pass of the codec formats, without "-y" (A1) or with it (B1), and their second pass.
constexpr const char* codecFirst =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec {codec} -b {vb}{pic} -an -pass 1 -r {fps} "
    "\"{work}{file}\"";
constexpr const char* codecFirstReplacing =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec {codec} -b {vb}{pic} -an -pass 1 -r {fps} "
    "-y \"{work}{file}\"";
constexpr const char* codecSecond =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -vcodec {codec} -b {vb}{pic} -pass 2 -r {fps}{aud} "
    "-y \"{work}{file}\"";

// The bitrate a format's {vb} is made from: the one of the common step
// (nullopt), or a variant computed again.
constexpr std::optional<BitrateVariant> baseRate;
constexpr std::optional<BitrateVariant> totalRate = BitrateVariant::FfmpegMpeg4Family;
constexpr std::optional<BitrateVariant> withAudioRate = BitrateVariant::FfmpegWmv78;
constexpr std::optional<BitrateVariant> lessAudioRate = BitrateVariant::FfmpegSnow;

struct VideoFormat {
  const char* entry;  // GadgetFfmpegEncoding text
  const char* batchFile;
  FormatLine lines[2];  // the second line's text is nullptr for one line
  std::optional<BitrateVariant> bitrate;
  AudioSet audio;
  const char* codec;  // {codec}
  const char* file;   // ffmpeg's file in the work folder
  const char* extension;
  bool normalisedFps;  // dv and huffyuv take a rate of their norms
  bool logged;         // the batch file's lines go to the job log
};

constexpr VideoFormat videoFormats[] = {
    {"flv",
     "ffmpeg_flv.bat",
     {{flvFirst, "", true}, {flvSecond, "", true}},
     baseRate,
     AudioSet::Mp3,
     "",
     "movie.flv",
     ".flv",
     false,
     true},
    {"mpeg4",
     "ffmpeg_mpeg4.bat",
     {{mpeg4First, "", false}, {mpeg4Second, "", true}},
     totalRate,
     AudioSet::Mp3,
     "",
     "movie.avi",
     ".avi",
     false,
     true},
    {"xvid",
     "ffmpeg_xvid.bat",
     {{xvidPass, "1", true}, {xvidPass, "2", true}},
     totalRate,
     AudioSet::Mp3,
     "",
     "movie.avi",
     ".avi",
     false,
     true},
    {"h264 High Quality",
     "ffmpeg_h264.bat",
     {{h264First, "", false}, {h264Second, "", true}},
     totalRate,
     AudioSet::Aac,
     "",
     "movie.mp4",
     ".mp4",
     false,
     true},
    {"h264 Fast",
     "ffmpeg_h264.bat",
     {{h264Fast, "", true}},
     totalRate,
     AudioSet::Aac,
     "",
     "movie.mp4",
     ".mp4",
     false,
     true},
    {"wmv8",
     "ffmpeg_wmv8.bat",
     {{wmvFirst, "", false}, {wmvSecond, "", true}},
     withAudioRate,
     AudioSet::Wma,
     "wmv2",
     "movie.wmv",
     ".wmv",
     false,
     true},
    {"wmv7",
     "ffmpeg_wmv7.bat",
     {{wmvFirst, "", false}, {wmvSecond, "", true}},
     withAudioRate,
     AudioSet::Wma,
     "wmv1",
     "movie.wmv",
     ".wmv",
     false,
     true},
    {"msmpeg4",
     "ffmpeg_msmpeg.bat",
     {{codecFirstReplacing, "", false}, {codecSecond, "", true}},
     baseRate,
     AudioSet::Mp3,
     "msmpeg4",
     "movie.avi",
     ".avi",
     false,
     true},
    {"msmpeg4v2",
     "ffmpeg_msmpeg4v2.bat",
     {{codecFirst, "", false}, {codecSecond, "", true}},
     baseRate,
     AudioSet::Mp3,
     "msmpeg4v2",
     "movie.avi",
     ".avi",
     false,
     true},
    {"mpeg2video",
     "ffmpeg_mpeg2video.bat",
     {{codecFirst, "", false}, {codecSecond, "", true}},
     baseRate,
     AudioSet::Mp2,
     "mpeg2video",
     "movie.mpeg",
     ".mpeg",
     false,
     true},
    {"mpeg1video",
     "ffmpeg_mpeg1video.bat",
     {{codecFirstReplacing, "", false}, {codecSecond, "", true}},
     baseRate,
     AudioSet::Mp2,
     "mpeg1video",
     "movie.mpg",
     ".mpg",
     false,
     true},
    {"dv", "ffmpeg_dv.bat", {{dv, "", true}}, std::nullopt, AudioSet::Pcm, "", "movie.dv", ".dv", true, false},
    {"huffyuv",
     "ffmpeg_huffyuv.bat",
     {{huffyuv, "", true}},
     std::nullopt,
     AudioSet::Pcm,
     "",
     "movie.avi",
     ".avi",
     true,
     true},
    {"rv10",
     "ffmpeg_rv10.bat",
     {{codecFirst, "", false}, {codecSecond, "", true}},
     baseRate,
     AudioSet::Mp3,
     "rv10",
     "movie.rm",
     ".rm",
     false,
     true},
    {"mjpeg",
     "ffmpeg_mjpeg.bat",
     {{codecFirstReplacing, "", false}, {codecSecond, "", true}},
     baseRate,
     AudioSet::Mp3,
     "mjpeg",
     "movie.avi",
     ".avi",
     false,
     true},
    {"snow",
     "ffmpeg_snow.bat",
     {{snowPass, "1", false}, {snowPass, "2", true}},
     lessAudioRate,
     AudioSet::Mp3,
     "",
     "movie.avi",
     ".avi",
     false,
     true},
    {"yuv", "ffmpeg_yuv.bat", {{yuv, "", false}}, std::nullopt, AudioSet::None, "", "movie.yuv", ".yuv", false, true},
};

// The audio extractions: one stream of the source, by the first track's item.
constexpr const char* extractionLine =
    "\"{tools}BeSweet/ffmpeg.exe\" -i \"{source}\" -map 0:{track} -acodec {acodec} -ac {ac} -vol 256 -ab {ab} "
    "\"{work}{file}\"";

struct AudioFormat {
  const char* entry;
  const char* batchFile;
  const char* audioCodec;
  const char* channels;
  const char* file;
  const char* extension;
};

constexpr AudioFormat audioFormats[] = {
    {"AUDIO aac 2ch", "ffmpeg_AUDIO_aac_2ch.bat", "libfaac", "2", "audio.aac", ".aac"},
    {"AUDIO aac 5.1ch", "ffmpeg_AUDIO_aac_51ch.bat", "libfaac", "6", "audio.aac", ".aac"},
    {"AUDIO ac3 2ch", "ffmpeg_AUDIO_ac3_2ch.bat", "ac3", "2", "audio.ac3", ".ac3"},
    {"AUDIO ac3 5.1ch", "ffmpeg_AUDIO_ac3_51ch.bat", "ac3", "6", "audio.ac3", ".ac3"},
    {"AUDIO flac 2ch", "ffmpeg_AUDIO_flac_2ch.bat", "flac", "2", "audio.flac", ".flac"},
    {"AUDIO flac 5.1ch", "ffmpeg_AUDIO_flac_51ch.bat", "flac", "6", "audio.flac", ".flac"},
    {"AUDIO mp2", "ffmpeg_AUDIO_mp2.bat", "mp2", "2", "audio.mp2", ".mp2"},
    {"AUDIO mp3", "ffmpeg_AUDIO_mp3.bat", "libmp3lame", "2", "audio.mp3", ".mp3"},
    {"AUDIO vorbis", "ffmpeg_AUDIO_vorbis.bat", "vorbis", "2", "audio.ogg", ".ogg"},
};

// The codecs of each video format's movie, as libavcodec names them.
constexpr std::pair<const char*, const char*> formatVideoCodecs[] = {
    {"flv", "flv1"},
    {"mpeg4", "mpeg4"},
    {"xvid", "mpeg4"},
    {"h264 High Quality", "h264"},
    {"h264 Fast", "h264"},
    {"wmv8", "wmv2"},
    {"wmv7", "wmv1"},
    {"msmpeg4", "msmpeg4v3"},
    {"msmpeg4v2", "msmpeg4v2"},
    {"mpeg2video", "mpeg2video"},
    {"mpeg1video", "mpeg1video"},
    {"dv", "dvvideo"},
    {"huffyuv", "huffyuv"},
    {"rv10", "rv10"},
    {"mjpeg", "mjpeg"},
    {"snow", "snow"},
    {"yuv", "rawvideo"},
};
constexpr std::pair<AudioSet, const char*> audioSetCodecs[] = {
    {AudioSet::Mp3, "mp3"},   {AudioSet::Mp2, "mp2"},       {AudioSet::Aac, "aac"},
    {AudioSet::Wma, "wmav2"}, {AudioSet::Pcm, "pcm_s16le"},
};

// Source types whose file ffmpeg reads itself.
bool ReadableSource() {
  return IsSourceTypeOneOf(ThisJob().source.sourceType,
                           {SourceMpegProgram, SourceTransportStream, SourceContainer, SourceAudioOnly,
                            SourceElementaryVideo, SourceDvrMs, SourceAviSynthScript});
}

std::int64_t AudioKilobits() { return ReadWholeNumber(JobChoices().audioTracks[0].bitrate); }

// Without a chosen track the movie has no sound: ffmpeg given no audio
// switches would encode the source's first sound with its own defaults.
constexpr const char* noSound = " -an ";

void SetAudioOptions(AudioSet set) {
  if (JobChoices().audioTracks[0].track == "NONE") {
    ThisJob().ffmpegAudioOptions = noSound;
    return;
  }
  if (set == AudioSet::Wma && AudioKilobits() < wmaLowestBitrate) {
    ThisJob().ffmpegAudioOptions = wmaLowRate;
    return;
  }
  for (const AudioSwitches& switches : audioSwitches)
    if (switches.set == set)
      ThisJob().ffmpegAudioOptions = FillTemplate(switches.text, {{"a", std::to_string(AudioKilobits() * 1000)}});
}

// The rates of the DV norms, and the whole rate of PAL.
void NormaliseFps() {
  if (ThisJob().source.fpsText.compare(0, 4, "29.9") == 0)
    ThisJob().source.fpsText = "29.970";
  else if (ThisJob().source.fpsText.compare(0, 4, "23.9") == 0)
    ThisJob().source.fpsText = "23.976";
  else if (ThisJob().source.fpsText.compare(0, 2, "25") == 0)
    ThisJob().source.fpsText = "25";
}

// Runs the batch file, moves ffmpeg's file to the output folder and copies
// the batch lines into the log (`logged`).
void RunAndMove(const std::string& batchFile, const std::string& file, const std::string& extension, bool logged,
                bool checked) {
  RunBatchAndWait(batchFile);
  const std::string target = JobChoices().outputDir + JobChoices().outputName + extension;
  // Either way the job fails, so that its work folder, and a result that
  // could not be moved, are kept.
  if (!FileExists(ThisJob().workDir + file)) {
    LogLine("FFmpeg Encoding FAILED: FFmpeg left no " + file);
    FailRunningJob("FFmpeg left no " + file);
  } else if (FileSize(ThisJob().workDir + file) <= 0) {
    // FFmpeg opens its output before it finds that it cannot encode (a rate
    // its codec refuses, a sound its muxer refuses): an empty file is no movie.
    LogLine("FFmpeg Encoding FAILED: FFmpeg left an empty " + file);
    FailRunningJob("FFmpeg left an empty " + file + "; it stays in the work folder");
  } else if (!RenameFile(ThisJob().workDir + file, target)) {
    LogLine("FFmpeg Encoding: " + target + " exists; the result stays in the work folder as " + file);
    FailRunningJob(target + " exists; the result stays in the work folder as " + ThisJob().workDir + file);
  } else if (checked) {
    ThisJob().muxedMoviePath = target;
  }
  if (!logged) return;
  for (const std::string& line : ReadTextLines(ThisJob().workDir + batchFile)) LogLine(line);
}

bool SpendsTheBitrate(const VideoFormat& format) {
  return std::string(format.lines[0].text).find("{vb}") != std::string::npos;
}

void EncodeVideoFormat(const VideoFormat& format) {
  if (format.bitrate) ComputeVideoBitrate(*format.bitrate);
  if (format.audio != AudioSet::None) SetAudioOptions(format.audio);
  if (format.normalisedFps) NormaliseFps();
  const float videoBitsPerSecond =
      static_cast<float>(ReadWholeNumber(ThisJob().videoBitrate) - AudioKilobits()) * 1000.0f;
  // A size that leaves the video nothing fails before ffmpeg is handed a rate below zero.
  if (SpendsTheBitrate(format) && FailWhenTheSizeLeavesNoBitrate(videoBitsPerSecond / 1000.0)) return;
  TemplateValues values = CommonFfmpegValues();
  values.insert(values.end(),
                {{"vb", WholeNumberText(videoBitsPerSecond)}, {"codec", format.codec}, {"file", format.file}});
  std::vector<std::string> lines;
  for (const FormatLine& line : format.lines) {
    if (!line.text) continue;
    TemplateValues lineValues = values;
    lineValues.push_back({"n", line.pass});
    lineValues.push_back({"aud", line.audio ? ThisJob().ffmpegAudioOptions : ""});
    lines.push_back(FillTemplate(line.text, lineValues));
  }
  if (!WriteTextLines(ThisJob().workDir + format.batchFile, lines))
    LogLine("Cannot write " + ThisJob().workDir + format.batchFile);
  // A raw picture (yuv) has no container that a movie check could read.
  RunAndMove(format.batchFile, format.file, format.extension, format.logged, format.audio != AudioSet::None);
}

void ExtractAudio(const AudioFormat& format) {
  TemplateValues values = CommonFfmpegValues();
  values.insert(values.end(), {{"track", std::to_string(JobChoices().audioTracks[0].trackIndex)},
                               {"acodec", format.audioCodec},
                               {"ac", format.channels},
                               {"ab", WholeNumberText(static_cast<float>(AudioKilobits()) * 1000.0f)},
                               {"file", format.file}});
  if (!WriteTextLines(ThisJob().workDir + format.batchFile, {FillTemplate(extractionLine, values)}))
    LogLine("Cannot write " + ThisJob().workDir + format.batchFile);
  RunAndMove(format.batchFile, format.file, format.extension, true, false);
}

}  // namespace

bool FfmpegFormatFillsTheSize(const std::string& entry) {
  for (const VideoFormat& format : videoFormats)
    if (entry == format.entry) return SpendsTheBitrate(format);
  return false;
}

void FfmpegFormatCodecs(const std::string& entry, std::string& video, std::string& audio) {
  video.clear();
  audio.clear();
  for (const auto& [name, codec] : formatVideoCodecs)
    if (entry == name) video = codec;
  for (const VideoFormat& format : videoFormats)
    if (entry == format.entry)
      for (const auto& [set, codec] : audioSetCodecs)
        if (format.audio == set) audio = codec;
}

void RunFfmpegFormatEncode() {
  ThisJob().muxedMoviePath.clear();
  ComputeVideoBitrate(BitrateVariant::FfmpegFormatCommon);
  if (!ReadableSource()) return;
  ProbeFfmpegSource();
  BuildFfmpegPictureOptions(FfmpegEncodeVariant::Format);
  ThisJob().ffmpegAudioOptions.clear();

  const std::string entry = JobChoices().ffmpegEncoding;
  for (const VideoFormat& format : videoFormats)
    if (entry == format.entry) return EncodeVideoFormat(format);
  for (const AudioFormat& format : audioFormats)
    if (entry == format.entry) return ExtractAudio(format);
}

}  // namespace tolvana
