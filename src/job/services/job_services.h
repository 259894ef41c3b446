#pragma once
// The services every stage of a job uses: the job log, the console-window
// helpers that follow the start of an outside program, the start at idle
// priority, the hidden batch launcher and the message box with an icon.
#include <string>

namespace tolvana {

// Appends one JobLogLine ("hh:mm:ss message") to outputDir + the text of
// GadgetOutputName + ".log" (created when missing, CR LF ended) and as a new
// last line of GadgetLog. Safe from any thread: each line is written whole.
void LogLine(const std::string& message);
// The job log's path at this moment.
std::string JobLogPath();
// One line of the job log: the clock text, one blank, the message unchanged.
std::string JobLogLine(const std::string& clockText, const std::string& message);

// Lowers the newest running process whose program file name is exeName (any
// case) to idle priority. Reports nothing.
void SetProcessIdlePriority(const std::string& exeName);
// One step of the walk through the visible console windows: the title of the
// next visible, non-tool, titled window, or "" at the end of the list (the
// next call starts from the top again). The position is shared by all callers.
std::string NextVisibleWindowTitle();
// Looks at exactly one window of that walk and minimises it when its title
// holds titlePart (case-sensitive).
void MinimiseNextWindowIfTitleMatches(const std::string& titlePart);

// Windows show modes as the callers pass them.
constexpr int ShowHidden = 0;
constexpr int ShowNormal = 1;
constexpr int ShowMinimised = 2;
constexpr int ShowMinimisedNoActivate = 7;
constexpr int ShowMinimise = 6;

// Starts programPath with the parameter text (which does not repeat the
// program name) in workingDirectory at idle priority and waits for its end.
// Returns at once when it cannot be started; no exit code is read.
void RunAndWaitAtIdlePriority(const std::string& programPath, const std::string& parameters,
                              const std::string& workingDirectory, int showWindow);

// The name of the .vbs wrapper of a batch file: its extension replaced by "vbs".
std::string HiddenLauncherName(const std::string& batchFileName);
// Writes workDir + HiddenLauncherName(batchFileName), the two-line script that
// runs workDir + batchFileName minimised and waits for it.
void WriteHiddenBatchLauncher(const std::string& batchFileName);

// Windows message-box style bits and system icon ids as the callers pass them.
constexpr int MessageStyleUserIcon = 0x80;
constexpr int MessageStyleDefaultSecond = 0x100;  // the second button is the default
constexpr int SystemIconError = 32513;
constexpr int SystemIconQuestion = 32514;
constexpr int SystemIconWarning = 32515;
constexpr int SystemIconInformation = 32516;

// A modal message box; returns the pressed button (1 OK, 2 Cancel, 6 Yes, 7 No).
// ownerWindow 0 means no owner. The icon id is shown when style asks for the
// caller's icon (MessageStyleUserIcon); otherwise style's own icon bits count.
int ShowMessageBoxWithIcon(int ownerWindow, const std::string& caption, const std::string& text, int style, int icon);

}  // namespace tolvana
