#include "road/mpeg_road.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "road/combed_frames.h"
#include "tools/dgindex/mpeg_media.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

std::string Hex(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(pid));
  return text;
}

std::string Extension(const std::string& path) { return stdfs::path(path).extension().string(); }

// ffmpeg's options of a source's audio tracks (after its video).
std::vector<std::string> TrackOptions(const MpegCase& c, bool withPids) {
  std::vector<std::string> output;
  for (std::size_t i = 0; i < c.tracks.size(); ++i) {
    const std::string n = std::to_string(i);
    if (withPids) output.insert(output.end(), {"-streamid", std::to_string(i + 1) + ":" + Hex(c.tracks[i].pid)});
    output.insert(output.end(), {"-c:a:" + n, c.tracks[i].codec, "-b:a:" + n, "192k"});
    if (*c.tracks[i].language)
      output.insert(output.end(), {"-metadata:s:a:" + n, std::string("language=") + c.tracks[i].language});
  }
  return output;
}

std::vector<SyncTone> TonesOf(const MpegCase& c) {
  std::vector<SyncTone> tones;
  for (const SourceTrack& track : c.tracks) tones.push_back(track.tone);
  return tones;
}

void MakeTransportStream(const std::string& path, const MpegCase& c) {
  std::vector<std::string> output = {"-c:v", c.video, "-g", "12", "-streamid", "0:" + Hex(c.videoPid)};
  if (std::string(c.video) == "libx264") output.insert(output.end(), {"-preset", "ultrafast", "-bf", "2"});
  if (std::string(c.video) == "mpeg2video") output.insert(output.end(), {"-q:v", "3"});
  const std::vector<std::string> tracks = TrackOptions(c, true);
  output.insert(output.end(), tracks.begin(), tracks.end());
  output.insert(output.end(), {"-f", "mpegts"});
  if (Extension(path) == ".m2ts") output.insert(output.end(), {"-mpegts_m2ts_mode", "1"});
  MakeSyncSource(path, PatternOf(c), TonesOf(c), output);
}

// An MPEG-2 source of the picture and `tones` with ffmpeg's `output`
// options. Soft-telecined film is coded progressive at 23.976 fps without B
// frames and its pictures then given the flags of 3:2 pulldown in place, as
// the stream's timestamps stand (ffmpeg's copy of an elementary stream into
// a program stream would leave the pictures without timestamps, or a frame
// late); hard-telecined film is woven into 29.97 interlaced frames (three
// frames of each five whole, two of fields of two film frames).
void MakeMpeg2(const std::string& path, const MpegCase& c, const std::vector<SyncTone>& tones,
               std::vector<std::string> output) {
  const bool soft = c.film == MpegCase::Telecine::Soft;
  const std::string coded = soft ? path + ".coded" + Extension(path) : path;
  output.insert(output.begin(), {"-c:v", "mpeg2video", "-g", "12", "-q:v", "3"});
  if (soft) output.insert(output.end(), {"-bf", "0"});
  if (c.film == MpegCase::Telecine::Hard)
    output.insert(output.end(), {"-vf", "telecine=first_field=top:pattern=23", "-flags", "+ilme+ildct", "-top", "1"});
  MakeSyncSource(coded, PatternOf(c), tones, output);
  if (!soft) return;
  std::string error;
  ASSERT_TRUE(MakeSoftTelecine(coded, path, error)) << error;
  stdfs::remove(coded);
}

// The picture alone as an elementary stream.
void MakeElementaryVideo(const std::string& path, const MpegCase& c) { MakeMpeg2(path, c, {}, {"-f", "mpeg2video"}); }

// A program stream of the picture and the tracks.
void MakeProgramStream(const std::string& path, const MpegCase& c) {
  MakeMpeg2(path, c, TonesOf(c), TrackOptions(c, false));
}

// The audio files chosen, and the second of them chosen as the job's second
// track too (the first is the first track already).
std::vector<std::string> WithSecondTrackChosen(std::vector<std::string> audioFiles) {
  if (audioFiles.size() > 1) audioFiles.push_back("Audio Track 2=" + audioFiles[1].substr(audioFiles[1].find('=') + 1));
  return audioFiles;
}

// Each track as a file of its own beside the video: "<stem> <n>.<codec>".
std::vector<std::string> MakeTrackFiles(const std::string& path, const MpegCase& c) {
  std::vector<std::string> choices;
  for (const int track : c.movieTracks) {
    const SourceTrack& t = c.tracks[static_cast<std::size_t>(track)];
    const std::string file = (stdfs::path(path).parent_path() / stdfs::path(path).stem()).string() + " " +
                             std::to_string(track + 1) + "." + (std::string(t.codec) == "mp2" ? "mpa" : t.codec);
    Ffmpeg({"-f", "lavfi", "-i", SyncToneGraph(PatternOf(c), t.tone), "-c:a", t.codec, "-b:a", "192k", file});
    choices.push_back("Audio File " + std::to_string(choices.size() + 1) + "=" + file);
  }
  return WithSecondTrackChosen(choices);
}

// Our indexer's project of a program stream of the tracks beside it, with
// every track demuxed under the name the indexer gives it (its id and its
// delay); the movie's tracks are chosen among them by their ids.
std::vector<std::string> MakeIndexProject(const std::string& path, const MpegCase& c) {
  const stdfs::path folder = stdfs::path(path).parent_path();
  const std::string stream = (folder / stdfs::path(path).stem()).string() + ".mpg";
  MakeProgramStream(stream, c);
  const DgindexResult run =
      RunDgindexTool({"-FO=0", "-OM=2", "-YR=2", "-AIF=[" + stream + "]",
                      "-OF=[" + (folder / stdfs::path(path).stem()).string() + "]", "-exit", "-minimize"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(stdfs::exists(path)) << run.out << run.err;
  // ffmpeg numbers a program stream's AC3 tracks from 0x80 and its MPEG audio from 0xc0.
  std::vector<std::string> ids;
  int ac3 = 0, mpeg = 0;
  for (const SourceTrack& t : c.tracks) {
    char id[16];
    std::snprintf(id, sizeof id, "%x", std::string(t.codec) == "ac3" ? 0x80 + ac3++ : 0xc0 + mpeg++);
    ids.push_back(id);
  }
  std::vector<std::string> choices;
  for (const int track : c.movieTracks) {
    const std::string mark = " T" + ids[static_cast<std::size_t>(track)] + " ";
    std::string found;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder))
      if (entry.path().filename().string().find(mark) != std::string::npos) found = entry.path().string();
    EXPECT_NE(found, "") << "the indexer demuxed no file of track" << mark;
    choices.push_back("Audio File " + std::to_string(choices.size() + 1) + "=" + found);
  }
  return WithSecondTrackChosen(choices);
}

}  // namespace

SyncPattern PatternOf(const MpegCase& c) {
  SyncPattern pattern;
  if (c.film != MpegCase::Telecine::None) pattern.rateNum = 24000, pattern.rateDen = 1001;
  return pattern;
}

std::vector<std::string> MakeMpegSource(const std::string& path, const MpegCase& c) {
  const std::string extension = Extension(path);
  if (extension == ".mpg" || extension == ".vob") {
    MakeProgramStream(path, c);
    return {};
  }
  if (extension == ".m2v") {
    MakeElementaryVideo(path, c);
    return MakeTrackFiles(path, c);
  }
  if (extension == ".d2v") return MakeIndexProject(path, c);
  MakeTransportStream(path, c);
  return {};
}

void ReadOnlyFolder::Make(const std::string& folder) {
  folder_ = folder;
  mounted_ = RunProgram({"/bin/mount", "--bind", folder, folder}).exit_code == 0;
  if (mounted_ && RunProgram({"/bin/mount", "-o", "remount,bind,ro", folder}).exit_code != 0) Undo();
  if (!mounted_)
    stdfs::permissions(folder, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                       stdfs::perm_options::remove);
}

void ReadOnlyFolder::Undo() {
  if (mounted_) RunProgram({"/bin/umount", folder_});
  mounted_ = false;
  if (!folder_.empty()) stdfs::permissions(folder_, stdfs::perms::owner_all, stdfs::perm_options::add);
}

namespace {

// The film share the job read from the indexer's project, as its log
// tells it ("D2V Film Detected:       99.193548% FILM found"); -1 for none.
double DetectedFilmShare(const std::string& log) {
  const std::string mark = "D2V Film Detected:";
  const std::size_t at = log.find(mark);
  return at == std::string::npos ? -1 : std::atof(log.c_str() + at + mark.size());
}

// The value the job's video script, as its log shows it, gives a variable
// ("out_width = 480"); "" when it gives none.
std::string ScriptValue(const std::string& log, const std::string& variable) {
  for (const std::string& line : Lines(log)) {
    const std::size_t at = line.find(" " + variable + " = ");
    if (at != std::string::npos) return line.substr(at + variable.size() + 4);
  }
  return "";
}

// The language tag of each audio stream of a file, in order, separated by
// blanks; a stream without one reads as "und" (ffprobe shows no tag for
// Matroska's undetermined language).
std::string AudioLanguages(const std::string& path) {
  const RunOutput probe = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                      "stream=index:stream_tags=language", "-of", "csv=p=0", path});
  std::string languages;
  for (const std::string& line : Lines(probe.out)) {
    const std::size_t comma = line.find(',');
    languages += (languages.empty() ? "" : " ") + (comma == std::string::npos ? "und" : line.substr(comma + 1));
  }
  return languages;
}

}  // namespace

TEST_P(MpegRoadTest, MakesTheMovieOfTheChosenTracks) {
  const MpegCase& c = GetParam();
  const SyncPattern pattern = PatternOf(c);
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  // At constant quality: what these jobs show is the intake, not how near
  // two passes come to a size on a picture that flashes.
  std::vector<std::string> choices = {"Encoding Profiles=Constant_Quality.xml", "Width=480"};
  const std::vector<std::string> audioFiles = MakeMpegSource(source, c);
  if (HasFatalFailure()) return;
  choices.insert(choices.end(), audioFiles.begin(), audioFiles.end());
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const std::vector<std::string> before = FileNamesIn(sources);
  if (c.readOnlySource) readOnly.Make(sources);
  const RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  for (std::size_t i = 0; i < c.languages.size(); ++i)
    SetJobValue(JobFile(), "Audio Track Name " + std::to_string(i + 1), c.languages[i]);

  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = RunFinishingJob(name);
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  EXPECT_EQ(FileNamesIn(sources), before) << "the job wrote beside its source";

  const std::string movie = Out() + "/" + name + ".mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  std::string types = "video", rates, languages;
  for (std::size_t i = 0; i < c.movieTracks.size(); ++i) {
    types += " audio";
    rates += (rates.empty() ? "" : " ") +
             std::to_string(c.tracks[static_cast<std::size_t>(c.movieTracks[i])].tone.sampleRate);
    languages += (languages.empty() ? "" : " ") + (i < c.languages.size() ? c.languages[i] : std::string("und"));
  }
  EXPECT_EQ(StreamTypes(movie), types);
  EXPECT_EQ(AudioCodecs(movie), c.movieAudio) << log;
  // The tracks chosen, in their order: the source's tracks differ in their rates.
  EXPECT_EQ(AudioEntry(movie, "sample_rate"), rates);
  EXPECT_EQ(AudioLanguages(movie), languages);
  // Every picture of the source, and no other: as long as the source, to a frame.
  EXPECT_NEAR(std::atoi(Probe(movie, "nb_read_frames").c_str()), pattern.frames, 1);
  for (std::size_t i = 0; i < c.movieTracks.size(); ++i) {
    const SyncReading sync = MeasureAvSync(movie, static_cast<int>(i));
    ASSERT_EQ(sync.error, "") << "audio track " << i;
    EXPECT_EQ(sync.offsetsMs.size(), FlashStarts(pattern).size()) << "audio track " << i;
    EXPECT_LT(std::abs(sync.worstMs), 40) << "audio track " << i << ": mean " << sync.meanMs << " ms\n" << log;
  }
  ExpectCroppedAndResized(movie);
  // As the job's video script computed it: the bars cropped away, the rest
  // resized to out_width x out_height.
  const std::string crop = "Crop(0," + std::to_string(pattern.bars) + "," + std::to_string(pattern.width) + "," +
                           std::to_string(pattern.height - 2 * pattern.bars) + ")";
  EXPECT_NE(log.find("last=movie." + crop), std::string::npos) << crop << "\n" << log;
  EXPECT_EQ(VideoEntry(movie, "width") + "x" + VideoEntry(movie, "height"),
            ScriptValue(log, "out_width") + "x" + ScriptValue(log, "out_height"));
  if (c.film != MpegCase::Telecine::None) {
    // The inverse telecine gives back the film's own frames, at its own
    // rate, none of them woven of two (the source shows two woven frames in
    // five); soft telecine is found to be film by the indexer's pulldown
    // flags already.
    if (c.film == MpegCase::Telecine::Soft) EXPECT_GT(DetectedFilmShare(log), 97) << log;
    EXPECT_EQ(VideoEntry(movie, "r_frame_rate"), "24000/1001");
    EXPECT_GT(CombedFrames(source, c.film == MpegCase::Telecine::Soft).size(),
              static_cast<std::size_t>(pattern.frames) / 4)
        << "the measure finds no combing in the telecined source";
    EXPECT_EQ(CombedFrames(movie), std::vector<int>{}) << log;
  }
}

}  // namespace tolvana::testing
