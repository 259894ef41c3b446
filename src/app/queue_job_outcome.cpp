/*
 * Works out what the runner needs to know of a job before its run and how the run went, with the
 * job's log as the link between the two. ReadQueueJobFacts derives the log's path from the job
 * file, JobLogSize takes its length before the run, and the later calls search only from that
 * offset. An offset taken after the start could skip the run's own lines, and one of 0 could
 * report an earlier run's failure.
 */
#include "app/queue_job_outcome.h"

#include <cstdio>
#include <cstring>

#include "app/state/path_text.h"
#include "job/size_verdict.h"
#include "job/services/output_name.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/ini/settings_document.h"
#include "platform/ini/settings_values.h"

namespace tolvana {
namespace {

constexpr const char* FailedMark = "Job FAILED: ";

// `missing` stands in only for an absent key; a key with an empty value gives the empty text.
std::string KeyValue(const SettingsDocument& document, const char* key, const std::string& missing) {
  const SettingsLine* line = FindSettingsKey(document, "Tolvana", key);
  return line ? line->value : missing;
}

// A DVD title is named by an IFO file: its VOB files beside it are what the job reads.
std::int64_t SourceBytes(const std::string& source) {
  std::int64_t bytes = 0;
  if (!EqualsIgnoringCase(ExtensionOfPath(source), "ifo")) return (bytes = FileSize(source)) > 0 ? bytes : 0;
  for (const DirectoryEntry& entry : ListDirectory(FolderOfPath(source), "*.*"))
    if (!entry.isDirectory) bytes += entry.size;
  return bytes;
}

// The last of the log's lines from byte `offset` on that holds `mark`: the
// text after the mark, or from it on (`withMark`).
std::string LastMarkedInLog(const std::string& logPath, std::int64_t offset, const char* mark, bool withMark) {
  std::FILE* log = logPath.empty() ? nullptr : OpenFileRead(logPath);
  if (!log) return "";
  std::string found, line;
  if (std::fseek(log, static_cast<long>(offset), SEEK_SET) == 0) {
    while (ReadTextLine(log, line)) {
      const std::size_t at = line.find(mark);
      if (at != std::string::npos) found = line.substr(withMark ? at : at + std::strlen(mark));
    }
  }
  std::fclose(log);
  return found;
}

std::string SignalText(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
}

std::string DurationText(std::int64_t seconds) {
  if (seconds < 120) return std::to_string(seconds) + " seconds";
  // Rounded up, so the text never gives less than the real time: 121 seconds become 3 minutes.
  return std::to_string((seconds + 59) / 60) + " minutes";
}

}  // namespace

QueueJobFacts ReadQueueJobFacts(const std::string& jobFilePath) {
  const SettingsDocument document = ParseSettingsLines(ReadTextLines(jobFilePath));
  const std::string source = KeyValue(document, "Input File", "");
  const std::string output = FolderWithSeparator(KeyValue(document, "Output Folder", FolderOfPath(source)));
  QueueJobFacts facts;
  // Without an absolute output folder the path stays empty, which the log functions below take as
  // no log.
  if (output.starts_with("/"))
    facts.logPath = output + SafeOutputName(KeyValue(document, "Movie Name", "movie")) + ".log";
  facts.sourceBytes = SourceBytes(source);
  facts.endActionChoice = ReadWholeNumber(KeyValue(document, "Enable Shutdown", "0"));
  return facts;
}

std::int64_t JobLogSize(const std::string& logPath) {
  const std::int64_t size = logPath.empty() ? -1 : FileSize(logPath);
  return size > 0 ? size : 0;
}

// The order of the checks matters. A failed start leaves exitCode at -1 and a job ended at the
// time limit may have any code, so both are tested before it. A reason from the log then comes
// before the signal, the last message and the bare code.
std::string JobFailureReason(const QueueJobEnd& end, const std::string& logPath, std::int64_t logOffset) {
  if (!end.startError.empty()) return "its program could not be started: " + end.startError;
  if (end.hungAfter > 0) return "no end within " + DurationText(end.hungAfter) + ": the queue ended it";
  if (end.exitCode == 0) return "";
  const std::string logged = LastMarkedInLog(logPath, logOffset, FailedMark, false);
  if (!logged.empty()) return logged;
  // Codes 129 to 192 stand for signals 1 to 64: 137 gives 137 - 128, signal 9.
  if (end.exitCode > 128 && end.exitCode < 128 + 65)
    return "its program was ended by " + SignalText(end.exitCode - 128) + " before the job's end";
  if (!end.lastMessage.empty()) return end.lastMessage;
  if (end.exitCode < 0) return "its program's end could not be read";
  return "its program ended with exit code " + std::to_string(end.exitCode);
}

std::string JobSizeVerdict(const std::string& logPath, std::int64_t logOffset) {
  return LastMarkedInLog(logPath, logOffset, SizeVerdictMark, true);
}

}  // namespace tolvana
