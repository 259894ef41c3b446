#pragma once
// The final x264 encode of a job: the passes of the profile's plan, each
// written as a one-line batch file in the work folder, logged, read back and
// run; and the run of x264 itself. The AutoResize samples run their passes
// with the same pieces.
#include <string>

namespace tolvana {

// toolsDir + "encoder/x264.exe".
std::string X264ProgramPath();

// Sets encodingModeCode to `code`, builds x264Options and appends
// " --output " + output (a quoted path, or NUL) + " " + the quoted workDir +
// scriptFile.
void BuildX264Pass(const std::string& code, const std::string& output, const std::string& scriptFile);

// Writes workDir + batchFile anew: one line, the quoted program, a blank and
// the arguments.
void WriteX264BatchLine(const std::string& batchFile, const std::string& arguments);

// The "Waiting..." box, when "Pause before encoding" is checked.
void PauseBeforeEncoding();

// Reads the arguments back from line 1 of workDir + batchFile (the text after
// the quoted program path) into textLine and runs x264 with them.
void RunX264FromBatch(const std::string& batchFile);

// Runs toolsDir + "encoder/x264.exe" with the argument text in textLine in
// workDir, at idle priority, and collects the lines of its console output
// that hold "x264 [" in x264StatsText (each after an LF). With "Show Enc.
// Stats" checked its console is shown instead and nothing is collected.
// A run that fails leaves why in x264FailureText: its first error line (see
// IsX264ErrorLine), or without one its exit code.
void RunX264();

// Is this a line of x264's error output that tells of an error (x264's own
// "x264 [error]: ..." or its input's, such as "avs [error]: ...")? The first
// such line of a run names the cause; later ones tell what followed from it.
bool IsX264ErrorLine(const std::string& line);

// Reads the profile's "EncodingMode" and runs its plan: one pass at the
// bitrate ("0"), at a constant quantizer ("1"), at a rate factor with a size
// check ("9"), or two passes and an optional third ("4", "8"). Leaves
// "movie.264" in the work folder and sets encodedVideoFile for the
// containers that take it. With "Prepare Phase Only" the batch files are
// written and logged and nothing runs.
void RunX264Passes();

}  // namespace tolvana
