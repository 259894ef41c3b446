#pragma once
// The progress of the outside program a job runs, as its console window shows
// it (the encoder's per cent, frames a second, time left): the line of the
// newest console window, in the second field of the main window's status bar.
// The status bar's own text stays the stage's.
namespace tolvana {

// The status bar field that shows the line.
inline constexpr int ToolProgressField = 1;

// Shows the line, looked at four times a second, while `running` says the job
// runs, on a thread of its own; the field is emptied once it has ended. A
// call while that thread runs does nothing: the thread goes on for the next
// job as well.
void ShowToolProgressWhile(bool (*running)());

}  // namespace tolvana
