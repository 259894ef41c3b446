#pragma once
// The interlace analysis of a job: two AviSynth scripts that log one
// measurement line per analysed frame (combing and motion; field
// differences taken either way round), played through throw-away x264
// encodes, then read to decide the field order and the frame type.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvana {

// The field order it finds and the counters of its frame-type pass are the
// job's (job/services/job_record.h); the interlace test counts in the window's.

// The job's combing script (createautodeintmovie.avs) and field-order script
// (autodeint_ff_movie.avs), from the current source, folders and frame count.
std::vector<std::string> InterlaceCombingScriptLines();
std::vector<std::string> InterlaceFieldOrderScriptLines();
// The x264 parameter text of both encodes.
std::string InterlaceEncodeArguments(const std::string& scriptName, const std::string& outputName);

struct FieldOrderFinding {
  std::int32_t tffBlocks = 0;
  std::int32_t bffBlocks = 0;
  std::int32_t order = -1;  // 1, 0 or -1
  std::string message;
};
// The field order from the lines of ff_interlace.log.
FieldOrderFinding DecideFieldOrder(const std::vector<std::string>& lines);
// Zeroes the counters and counts the sections of the lines of interlaced.log.
void ResetInterlaceCounters();
void CountInterlaceSections(const std::vector<std::string>& lines);
// The report lines of the job log after the field-order message.
std::vector<std::string> InterlaceReportLines();
// Logs the report and, for the choice "AUTO" or "Safe", the decision, which
// sets deinterlaceCode ("Safe" also checks the "HQ Deint" box).
void ReportAndDecideDeinterlacing(const FieldOrderFinding& order, const std::string& choice);

// The job stage: writes and plays both scripts in workDir, then decides.
void AnalyseInterlacing();
// Its two encodes started before its turn from the values as they stand (see
// job/services/runs_ahead.h); the stage takes them when its scripts come out
// the same. Drop ends and removes them when the stage did not take them.
void StartInterlaceAnalysisAhead();
void DropInterlaceAnalysisAhead();

// The "Test Deint" thread's scripts, with the source line chosen by the
// extension of sourcePath (sets sourceExtension).
std::vector<std::string> InterlaceTestCombingScriptLines();
std::vector<std::string> InterlaceTestFieldOrderScriptLines();
// The test's report: its parts each ended by a CR, then a CR and the message
// of each "AUTO" rule that matches.
std::string InterlaceTestReport(const FieldOrderFinding& order);
// The "Test Deint" thread (its argument is ignored): plays both scripts one
// after the other in outputDir + "temp/", shows the report in a message box,
// writes it to Deinterlacer_Analysis.log there and sets fieldOrder only.
// workDir is "" when it ends.
void RunInterlaceTest(int threadValue);

}  // namespace tolvana
