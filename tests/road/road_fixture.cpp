#include "road/road_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "folder_tree.h"

namespace tolvana::testing {

namespace stdfs = std::filesystem;

SizeWindow SizeWindowOf(double megabytes, double overPercent) {
  const double bytes = megabytes * 1024.0 * 1024.0;
  return {bytes - bytes / 100 * 5, bytes + bytes / 100 * overPercent};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string SettingsValue(const std::string& text, const std::string& key) {
  for (const std::string& line : Lines(text))
    if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
  return "";
}

std::string UnavailableStage(const std::string& log) {
  const std::string failed = "Job FAILED: ";
  const std::string tail = " is not available yet";
  for (const std::string& line : Lines(log)) {
    const std::size_t at = line.find(failed);
    if (at == std::string::npos) continue;
    std::string stage = line.substr(at + failed.size());
    if (stage.size() > tail.size() && stage.compare(stage.size() - tail.size(), tail.size(), tail) == 0)
      return stage.substr(0, stage.size() - tail.size());
  }
  return "";
}

void SetJobValue(const std::string& jobFile, const std::string& key, const std::string& value) {
  std::string job = ReadFile(jobFile);
  const std::string start = "\n" + key + " = ";
  const std::size_t at = job.find(start);
  ASSERT_NE(at, std::string::npos) << key << " is not in the job file\n" << job;
  const std::size_t from = at + start.size();
  job.replace(from, job.find('\r', from) - from, value);
  std::ofstream(jobFile, std::ios::binary) << job;
}

namespace {

// One entry of every stream (of those `select` picks, "" all), in the order
// of the streams, joined by blanks. The streams a transport stream's program
// lists again are counted once.
std::string JoinedEntries(const std::string& path, const std::string& entry, const std::string& select) {
  std::vector<std::string> argv = {"/usr/bin/ffprobe", "-v", "error"};
  if (!select.empty()) argv.insert(argv.end(), {"-select_streams", select});
  argv.insert(argv.end(), {"-show_entries", "stream=index," + entry, "-of", "csv=p=0", path});
  std::map<int, std::string> byIndex;
  for (const std::string& line : Lines(RunProgram(argv).out)) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    // A stream with side data ends its line with a comma of that empty section.
    std::string value = line.substr(comma + 1);
    while (!value.empty() && value.back() == ',') value.pop_back();
    byIndex[std::atoi(line.c_str())] = value;
  }
  std::string joined;
  for (const auto& [index, value] : byIndex) joined += (joined.empty() ? "" : " ") + value;
  return joined;
}

}  // namespace

std::string StreamTypes(const std::string& path) { return JoinedEntries(path, "codec_type", ""); }

std::string AudioCodecs(const std::string& path) { return AudioEntry(path, "codec_name"); }

std::string StreamCodecs(const std::string& path) { return JoinedEntries(path, "codec_name", ""); }

std::string AudioEntry(const std::string& path, const std::string& entry) { return JoinedEntries(path, entry, "a"); }

std::string VideoEntry(const std::string& path, const std::string& entry) { return JoinedEntries(path, entry, "v"); }

void ExpectCroppedAndResized(const std::string& movie) {
  const int width = std::atoi(VideoEntry(movie, "width").c_str());
  const int height = std::atoi(VideoEntry(movie, "height").c_str());
  ASSERT_GT(height, 0);
  EXPECT_EQ(width % 16, 0) << width;
  EXPECT_LE(width, 640);
  EXPECT_LT(height, 480) << "the black bars were not cropped";
  EXPECT_NEAR(static_cast<double>(width) / height, 16.0 / 9.0, 16.0 / 9.0 * 0.03) << width << "x" << height;
}

double DurationSeconds(const std::string& path) {
  const RunOutput probe = RunProgram(
      {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path});
  return std::atof(probe.out.c_str());
}

void MakeSource(const std::string& path, int tracks) {
  const std::string extension = stdfs::path(path).extension().string();
  if (extension == ".avs") {
    // The user's own script: it opens an AVI of the same picture and tracks.
    const std::string opened = stdfs::path(path).replace_extension("script.avi").string();
    MakeSource(opened, tracks);
    WriteScript(path, {"AviSource(\"" + opened + "\")"});
    return;
  }
  // Softened as a camera's picture is: the test pattern's one-pixel lines
  // would read as combing to the interlace analysis.
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25,gblur=sigma=0.8"};
  std::string filter = "[0:v]pad=640:480:0:60:black,format=yuv420p[v]";
  for (int track = 1; track <= tracks; ++track) {
    const std::string n = std::to_string(track);
    const bool rate44100 = extension == ".flv" || track == 2;
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             "sine=frequency=" + std::to_string(220 * (track + 1)) +
                                 ":sample_rate=" + (rate44100 ? "44100" : "48000")});
    filter += ";[" + n + ":a]pan=stereo|c0=c0|c1=c0[a" + n + "]";
  }
  args.insert(args.end(), {"-filter_complex", filter, "-map", "[v]"});
  for (int track = 1; track <= tracks; ++track) args.insert(args.end(), {"-map", "[a" + std::to_string(track) + "]"});
  args.insert(args.end(), {"-frames:v", "249", "-t", "9.96"});
  if (extension == ".avi") args.insert(args.end(), {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "pcm_s16le"});
  if (extension == ".mkv") args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3"});
  if (extension == ".mp4" || extension == ".mov")
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
  if (extension == ".flv") args.insert(args.end(), {"-c:v", "flv1", "-q:v", "5", "-c:a", "libmp3lame"});
  if (extension == ".mpg") args.insert(args.end(), {"-c:v", "mpeg2video", "-q:v", "3", "-c:a", "mp2"});
  args.push_back(path);
  Ffmpeg(args);
}

void MakeGrainySource(const std::string& path, double seconds, bool picture, bool tone) {
  std::vector<std::string> args;
  if (picture) args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25,noise=alls=10:allf=t+u"});
  if (tone) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"});
  args.insert(args.end(), {"-t", std::to_string(seconds), "-ac", "2"});
  if (picture) args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "20"});
  if (tone) args.insert(args.end(), {"-c:a", "ac3", "-b:a", "192k"});
  args.push_back(path);
  Ffmpeg(args);
}

SoundSpan FirstSoundSpan(const std::string& path) {
  const RunOutput run = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                    "packet=pts_time,duration_time", "-of", "csv=p=0", path});
  SoundSpan span;
  for (const std::string& line : Lines(run.out)) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const double pts = std::atof(line.c_str()), duration = std::atof(line.c_str() + comma + 1);
    if (span.start < 0) span.start = pts;
    span.end = std::max(span.end, pts + duration);
  }
  return span;
}

void RoadFixture::SetUpFolder(const std::string& missingTool) {
  ASSERT_FALSE(folder_.path().empty());
  const char* dist = std::getenv("TOLVANA_DIST");
  ASSERT_NE(dist, nullptr);
  // What a job writes beside the program (settings files, profile working
  // copies) stays in this folder.
  app_ = folder_ / "app";
  stdfs::create_directory(app_);
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(dist)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".ini") || name.ends_with("profile.xml")) continue;
    if (name == "profiles")
      stdfs::copy(entry.path(), app_ + "/" + name, stdfs::copy_options::recursive);
    else if (name == "exe" && !missingTool.empty())
      LinkTreeWithout(entry.path(), app_ + "/" + name, missingTool);
    else
      stdfs::create_symlink(entry.path(), app_ + "/" + name);
  }
  stdfs::create_directory(folder_ / "out");
  stdfs::create_directory(folder_ / "cache");
}

RunOutput RoadFixture::WriteJob(const std::string& source, const std::string& size,
                                const std::vector<std::string>& choices) {
  std::vector<std::string> argv = {ROAD_JOB_FILE, app_, source, Out(), size, JobFile()};
  argv.insert(argv.end(), choices.begin(), choices.end());
  return RunProgram(argv, 120, {"XDG_CACHE_HOME=" + (folder_ / "cache")});
}

RunOutput RoadFixture::RunJob(const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {"/usr/bin/env", "-C", app_, "TOLVANA_HEADLESS=1",
                                   "XDG_CACHE_HOME=" + (folder_ / "cache")};
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.insert(argv.end(), {"./tolvana", "../job.ini", "start", "kill"});
  return RunProgram(argv, 600);
}

std::string RoadFixture::RunFinishingJob(const std::string& name) {
  const RunOutput run = RunJob();
  EXPECT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/" + name + ".log");
  EXPECT_FALSE(log.empty()) << "no job log";
  EXPECT_EQ(log.find("Job FAILED"), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  return log;
}

}  // namespace tolvana::testing
