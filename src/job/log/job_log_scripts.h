#pragma once
// The end of the job log: the job's scripts and command files copied into
// it, and the closing line.
namespace tolvana {

// Copies each script of the work folder that holds more than 10 bytes into
// the log as a section (a dash line, its title, a one-blank line, its
// lines), then the AVI-Mux GUI script when that muxer is chosen, then a
// one-blank line and the "FINISHED JOBS" line; sets jobFinished to 1.
void AppendScriptsToLog();

}  // namespace tolvana
