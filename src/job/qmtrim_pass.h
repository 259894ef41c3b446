#pragma once
// The QMtrim passes of a job: an analysis run of x264 through QMtrim.avs,
// whose QMwritefile line writes the frame statistics statfile.txt, and
// QMtrim.exe, which turns them into the trim line t.txt that the encoding
// scripts play (each stretch of the movie through the filter of its level).
// The first pass runs before AutoResize; the second runs QMtrim.exe again,
// with the thresholds AutoResize's width calls for.
#include <string>

namespace tolvana {

// The thresholds QMtrim.exe is given: "1,2,3,3,2,2,1", or with
// `autoLevels` (width "Automatic" with a resizer and the motion levels
// "AUTO") the list of the width AutoResize chose, in percent of the source's.
std::string QmtrimThresholds(bool autoLevels, float resizePercent);

// QMtrim.exe's console text as t.txt holds it: every "Cx" removed, blanks
// trimmed, every "=" removed, trimmed again.
std::string CleanQmtrimText(const std::string& text);

// Runs QMtrim.exe on the work folder's statfile.txt with -u and -c and the
// thresholds, and writes its cleaned text as t.txt; when that is shorter than
// 10 bytes, once more without -u and -c. Fails the job when t.txt is still
// short, naming what QMtrim.exe said.
void RunQmtrimTool(const std::string& thresholds);

// The first pass; sets qmtrimFlag to "y" when the level script holds "xxx".
void RunQmtrimPass();
// The second pass, after AutoResize.
void RunQmtrimThresholdPass();

}  // namespace tolvana
