#pragma once
// The globals that the intake of a job (classification, dispatch, index
// project reading, source properties) writes for the later stages.
#include <cstdint>
#include <string>

namespace tolvana {

extern std::string audioInput1;       // file name (in workDir) of the first track's input
extern std::string dgindexInputName;  // the demuxed video (in workDir) that DGIndex indexes after ProjectX
extern std::string dvdIfoPath;        // the IFO file of the DVD title set in use (DVD analysis)

// The picture size that the index project reports (ReadIndexProject).
extern std::string d2vWidthText;
extern std::string d2vHeightText;

}  // namespace tolvana
