#pragma once
// The final XviD encode of a job and the pieces its AutoResize samples and
// the quantizer search share: the container switch, the pass suffix, the
// one-line batch file of each pass (read back and run), and the run of
// xvid_encraw itself.
#include <string>

namespace tolvana {

// toolsDir + "encoder/xvid_encraw.exe".
std::string XvidProgramPath();

// Sets xvidContainerSwitch and encodedVideoFile for the container chosen:
// MP4 and M2TS "-o " (raw MPEG-4, `stem` + ".m4v"), MKV "-mkv " (".mkv"),
// AVI "-avi " (".avi").
void ChooseXvidContainer(const std::string& stem);

// Sets encodingModeCode, builds xvidOptions and appends " -i " + the quoted
// workDir + script + " -type 2 " + xvidContainerSwitch + the quoted workDir +
// encodedVideoFile.
void BuildXvidPass(const std::string& code, const std::string& script);

// Writes workDir + batchFile anew: the quoted program path and xvidOptions
// (which begins with a blank); with `lineEnd` one more blank and CR LF.
void WriteXvidBatchLine(const std::string& batchFile, bool lineEnd);

// Reads the arguments back from line 1 of workDir + batchFile (the whole
// text after the quoted program path) and runs xvid_encraw with them in
// workDir, waiting for its end. Its messages (not its progress) go into the
// job log. `timed`: the run sets passStartTime.
void RunXvidFromBatch(const std::string& batchFile, bool timed = true);

// Reads the profile's "EncodingMode" and runs its plan: one pass at the
// bitrate ("0"), a constant quantizer with a size check and a bitrate pass
// when it misses ("1"), or two passes ("4"). With "Prepare Phase Only" the
// batch files are written and logged and nothing runs.
void RunXvidPasses();

}  // namespace tolvana
