#pragma once
// What the ffmpeg encodes of the source file share: their command-line
// templates, the batch files of the work folder that hold the lines, and the
// run of such a batch file.
#include <string>
#include <utility>
#include <vector>

namespace tolvana {

// A template of a command line: each "{name}" of `values` stands for its
// value, every other character is written as it stands. The template is read
// once from left to right, so a value that holds braces is not filled again.
using TemplateValues = std::vector<std::pair<std::string, std::string>>;
std::string FillCommandTemplate(const std::string& text, const TemplateValues& values);

// The values every ffmpeg line of the video stage takes: {tools}, {work},
// {source}, {cpus} (NUMBER_OF_PROCESSORS, "" when not set), {fps} and {pic}
// (ffmpegPictureOptions).
TemplateValues CommonFfmpegValues();

// Runs workDir + batchFile with no arguments in the work folder, its console
// shown, and waits for its end. No exit code is read.
void RunBatchAndWait(const std::string& batchFile);

}  // namespace tolvana
