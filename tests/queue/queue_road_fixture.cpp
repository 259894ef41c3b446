/*
 * Builds a queue of real encoding jobs in a program folder, runs it without a display and compares
 * what is left with what each job was meant to do. QueueJobs fills jobs_, whose index gives each
 * job its file name, and the later steps read it. Run starts a program and meanwhile looks through
 * /proc for the jobs to be killed. RunQueueAndCheckEachJob needs QueueJobs to have succeeded; it
 * records the output folder, calls Run, then checks the exit code, logs, queue.bat and files.
 */
#include "queue/queue_road_fixture.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "window_road/program_under_test.h"

namespace tolvana::testing {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// Replaces the whole content with 20000 bytes that are the same on each run: 0, 138, 25 and so on,
// repeating after 251 bytes.
void Break(const std::string& path) {
  std::ofstream broken(path, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 20000; ++i) broken << static_cast<char>((i * 7919) % 251);
}

// Every file of a folder (not its subfolders) with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

// The kernel ends each argument with a zero byte, so "./tolvana", "queue1.ini", "start" and "kill"
// come back as four entries. An empty text gives an empty list.
std::vector<std::string> CommandLineOf(const std::string& pid) {
  std::vector<std::string> arguments;
  const std::string text = ReadFile("/proc/" + pid + "/cmdline");
  for (std::size_t at = 0; at < text.size();) {
    // If the last argument lacks its zero byte, `end` is npos; substr then takes the rest and the
    // loop stops.
    const std::size_t end = text.find('\0', at);
    arguments.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return arguments;
}

// The process of a queued job's instance working in `folder`; 0 when none runs.
int InstanceOf(const std::string& folder, const std::string& job) {
  std::error_code error;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    // Entries of /proc that are not process numbers, such as "self" or "meminfo", are passed over.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> arguments = CommandLineOf(pid);
    // The arguments must be those of the job's line in queue.bat. The working folder is compared
    // too, so a job of the same name run from another folder is not taken for it. A process that
    // vanishes in between only sets `error` and does not match.
    if (arguments.size() == 4 && arguments[1] == job && arguments[2] == "start" && arguments[3] == "kill" &&
        stdfs::equivalent(stdfs::read_symlink(entry.path() / "cwd", error), folder, error))
      return std::stoi(pid);
  }
  return 0;
}

// Indexes count from 0 and file names from 1: index 0 is queue1.ini.
std::string JobName(std::size_t index) { return "queue" + std::to_string(index + 1) + ".ini"; }
std::string Stem(const char* source) { return stdfs::path(source).stem().string(); }

// The reason the job's own log gives for its failure.
std::string LoggedFailure(const std::string& log) {
  const std::string mark = "Job FAILED: ";
  const std::size_t at = log.find(mark);
  if (at == std::string::npos) return "no failure in its log";
  // Cuts from behind the mark to the line's end. In "10:00:00 Job FAILED: mux" the mark is at 9,
  // the reason starts at 21 and the end is 24, which leaves "mux". A last line without a line
  // break works too, since substr stops at the text's end.
  return log.substr(at + mark.size(), log.find_first_of("\r\n", at) - at - mark.size());
}

}  // namespace

void MakeTinySource(const std::string& path) {
  // Both generated inputs are endless, so the 50 frames at 25 per second and the limit of 2
  // seconds are what end the file.
  Ffmpeg({"-f",        "lavfi", "-i",   "testsrc2=size=160x120:rate=25,noise=alls=30:allf=t+u",
          "-f",        "lavfi", "-i",   "sine=frequency=440:sample_rate=48000",
          "-frames:v", "50",    "-t",   "2",
          "-ac",       "2",     "-c:v", "mpeg4",
          "-q:v",      "2",     "-c:a", "pcm_s16le",
          path});
}

void QueueRoadTest::QueueJobs(const std::vector<QueuedJobCase>& jobs) {
  jobs_ = jobs;
  MakeTinySource(Folder() + "/tiny.avi");
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string source = Folder() + "/" + jobs[i].source;
    // The source is encoded once and copied for each job, so breaking one copy leaves the others
    // intact.
    stdfs::copy_file(Folder() + "/tiny.avi", source);
    std::vector<std::string> choices = {"Width=160", "Bitrate Encoding=1", "Bitrate Value=600"};
    choices.insert(choices.end(), jobs[i].choices.begin(), jobs[i].choices.end());
    const RunOutput written = WriteJob(source, "1", choices);
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(written.exit_code, 0) << written.err;
    // Each job is written to the same JobFile(), so it has to be moved away before the next one is
    // written.
    stdfs::rename(JobFile(), App() + "/" + JobName(i));
    if (jobs[i].broken) Break(source);
  }
  // Comes after the loop because the queue.bat written at this start has to list the finished set
  // of job files.
  const RunOutput started = RunProgram(
      {"/usr/bin/env", "-C", App(), "TOLVANA_HEADLESS=1", "XDG_CACHE_HOME=" + Folder() + "/cache", "./tolvana"});
  ASSERT_EQ(started.exit_code, 0) << started.err;
}

std::string QueueRoadTest::Run(const std::string& program, const std::vector<std::string>& arguments, int& exitCode) {
  window_road::RunningProgram run;
  const std::string output = Folder() + "/run.txt";
  // An EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(run.Start(
      App(), program,
      {"XDG_CACHE_HOME=" + Folder() + "/cache", "TOLVANA_POWER_DRY_RUN=1", "XDG_CONFIG_HOME=" + Folder() + "/config"},
      {"DISPLAY"}, output, arguments));
  std::vector<std::size_t> toKill;
  for (std::size_t i = 0; i < jobs_.size(); ++i)
    if (jobs_[i].killed) toKill.push_back(i);
  // Jobs are looked for one at a time in queue order. The loop also ends with the program, so a
  // job that was missed shows as a failure below instead of an endless wait.
  while (!toKill.empty() && run.Running()) {
    const std::size_t i = toKill.front();
    const int instance = InstanceOf(App(), JobName(i));
    // The log must show that the job has begun before it is killed, and the job is crossed off
    // only when the signal was delivered; otherwise the next round tries again.
    if (instance != 0 &&
        ReadFile(Out() + "/" + Stem(jobs_[i].source) + ".log").find("START JOBS") != std::string::npos &&
        kill(instance, SIGKILL) == 0)
      toKill.erase(toKill.begin());
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(toKill.empty()) << "a job to kill was never seen running";
  EXPECT_TRUE(run.WaitForExit(1800, exitCode, JobHangBackstop)) << "the queue did not end\n" << ReadFile(output);
  return ReadFile(output);
}

void QueueRoadTest::RunQueueAndCheckEachJob() {
  // queue.bat names the program by its real path, so links in the folder's path are resolved
  // before comparing.
  const std::string program = stdfs::canonical(App() + "/tolvana").string();
  const auto lineOf = [&](std::size_t i) { return "\"" + program + "\" " + JobName(i) + " start kill"; };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < jobs_.size(); ++i) lines.push_back(lineOf(i));
  ASSERT_EQ(Lines(ReadFile(App() + "/queue.bat")), lines) << "the program itself, from its real path";
  { std::ofstream(Out() + "/" + Stem(jobs_[0].source) + ".mkv", std::ios::binary) << "an earlier movie"; }
  { std::ofstream(Out() + "/notes.txt", std::ios::binary) << "the user's notes\r\n"; }
  // Taken after the two files above are planted, so that both count as files the run must not
  // touch.
  const std::map<std::string, std::string> before = FilesOf(Out());

  int exitCode = -1;
  const std::string output = Run("tolvana", {"queue.bat"}, exitCode);
  const std::string log = ReadFile(App() + "/queue.log");

  std::size_t made = 0;
  std::string failed;
  std::vector<std::string> queued;
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    const QueuedJobCase& job = jobs_[i];
    SCOPED_TRACE(job.source);
    const std::string jobLog = ReadFile(Out() + "/" + Stem(job.source) + ".log");
    EXPECT_EQ(stdfs::exists(App() + "/" + JobName(i)), *job.reason != '\0') << "only a job without its movie stays";
    if (!*job.reason) {
      ++made;
      EXPECT_NE(jobLog.find("Encoding finished:"), std::string::npos) << jobLog;
      continue;
    }
    // Compares pointers, not text: a case asks for the reason from the log by using LoggedReason
    // itself.
    const std::string reason = job.reason == LoggedReason ? LoggedFailure(jobLog) : job.reason;
    // The two leading blanks pick the line in the closing summary. The reason may be just the
    // beginning of what stands there.
    EXPECT_NE(log.find("  " + JobName(i) + ": " + reason), std::string::npos) << log;
    failed += (failed.empty() ? "" : ", ") + JobName(i);
    queued.push_back(lineOf(i));
  }
  EXPECT_EQ(exitCode, made == jobs_.size() ? 0 : 1) << output;
  // With ten jobs of which the third, sixth and eighth fail, this looks for "7 of 10 jobs made
  // their movie; failed: queue3.ini, queue6.ini, queue8.ini".
  EXPECT_NE(log.find("Queue finished: " + std::to_string(made) + " of " + std::to_string(jobs_.size()) +
                     " jobs made their movie" + (failed.empty() ? "" : "; failed: " + failed)),
            std::string::npos)
      << log;
  // Just the lines of the failed jobs remain, in their old order.
  EXPECT_EQ(Lines(ReadFile(App() + "/queue.bat")), queued);

  // Each movie made is a new file; nothing that was there is replaced.
  const std::map<std::string, std::string> after = FilesOf(Out());
  for (const auto& [name, bytes] : before) {
    // Stops here if the name is missing, since after.at() below would throw.
    ASSERT_TRUE(after.count(name)) << name << " is gone";
    EXPECT_EQ(after.at(name), bytes) << name << " was replaced";
  }
  std::size_t movies = 0;
  for (const auto& [name, bytes] : after) {
    // The movie planted beforehand is in `before`, so it does not count as one made by this run.
    if (before.count(name) || !name.ends_with(".mkv")) continue;
    ++movies;
    EXPECT_EQ(StreamTypes(Out() + "/" + name), "video audio") << name;
  }
  EXPECT_EQ(movies, made) << output;

  // The end action a job was saved with runs once, by the queue, never by
  // the job's own instance.
  bool endAction = false;
  for (const QueuedJobCase& job : jobs_)
    for (const std::string& choice : job.choices) endAction = endAction || choice == "Enable Shutdown=Shutdown";
  // Output of a job's instance carries the job's file name in front, so this text would mean that
  // an instance ran the action itself.
  EXPECT_EQ(output.find(".ini: power action:"), std::string::npos) << output;
  const std::size_t action = output.find("power action: systemctl poweroff");
  EXPECT_EQ(action != std::string::npos, endAction) << output;
  if (action != std::string::npos) {
    EXPECT_EQ(output.find("power action:", action + 1), std::string::npos) << output;
  }
}

}  // namespace tolvana::testing
