#pragma once
// The procedures of other stages as the job driver calls them. The driver
// goes through this record so that a test can put its own procedures in place
// of the stages; in the program every entry is the procedure of that name.
#include <string>

#include "job/intake/intake_stage_calls.h"

namespace tolvana {

struct JobStageCalls {
  void (*logSettingsDump)();
  void (*computeTargetSize)();
  void (*classifySource)();
  void (*ripDvdWithDecrypter)();
  void (*ripVobSubSubtitles)(int subtitleMode);
  void (*runIntakeDispatch)();
  void (*readIndexProject)();
  void (*preRenderLossless)();
  void (*convertFirstAudioTrack)();
  void (*analyseSourceAndAutocrop)();
  void (*analyseInterlacing)();
  void (*measureAudioSizes)();
  void (*runQmtrimPass)();
  void (*runAutoResize)();
  void (*runQmtrimThresholdPass)();
  void (*runZoneOptimizer)();
  void (*writeAviSynthScript)(const std::string& scriptFileName);
  void (*encodeVideoStage)();
  void (*muxFinalOutput)();
  void (*appendScriptsToLog)();
  void (*writeFullBatch)();
  void (*cleanUpAfterJob)();
  // The encodes of the source analysis and, when `interlace`, of the
  // interlace analysis started ahead of their turns; and those not taken
  // ended, at the end of the stages.
  void (*startAnalysisRunsAhead)(bool interlace);
  void (*dropAnalysisRunsAhead)();
  // The movie check's reading of the final video script, started beside
  // the encode (job/script_length_ahead.h).
  void (*startScriptLengthAhead)(const std::string& scriptPath);
};

// The program's procedures, in the order above.
JobStageCalls ProgramStageCalls();
extern JobStageCalls jobStageCalls;

// The stages of other rooms that the intake starts (job/intake/
// intake_stage_calls.h), each the procedure of that name; the window puts
// them in place when it is built.
IntakeStageCalls ProgramIntakeStageCalls();

}  // namespace tolvana
