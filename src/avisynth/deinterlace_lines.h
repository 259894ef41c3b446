#pragma once
// The deinterlacing lines of the video script and its ColorMatrix line: the
// deinterlacer and field-order choices turned into deinterlaceCode and
// fieldOrder, the lines that code gives, the user's own deinterlacer line,
// and the conversion of Rec.709 and SMPTE 240M MPEG-2 material to Rec.601
// by the matrix digit of the DGIndex project.
#include <string>
#include <vector>

namespace tolvana {

// The eleven choices of the deinterlacer list; any other text is an AviSynth
// line of the user's own.
bool IsDeinterlacerKeyword(const std::string& choice);
// deinterlaceCode for a deinterlacer choice; "" where the choice keeps the
// code ("AUTO" and "Safe", which the interlace analysis decides, and typed lines).
std::string DeinterlaceCodeOfChoice(const std::string& choice);
// fieldOrder for a field-order choice; "" for "AUTO", which keeps it.
std::string FieldOrderOfChoice(const std::string& choice);
// The matrix digit of a DGIndex project: the fifth character of the last
// line holding "900 ", "800 " or "d00"; `current` when no line does.
std::string ColourMatrixDigit(const std::vector<std::string>& projectLines, const std::string& current);

// The deinterlacing code, field order and TFM argument a script is written for.
struct DeinterlaceCodes {
  std::string code;            // deinterlaceCode
  std::string order;           // fieldOrder
  std::string tfmPostProcess;  // tfmPostProcess
};

// The lines for the codes, with workDir and the TFM argument filled in. A
// container source has no DGIndex project, so its field matching runs
// without one.
std::vector<std::string> DeinterlaceLines(const DeinterlaceCodes& codes, bool hqDeinterlace, bool containerSource);
// The same for the job's deinterlaceCode, fieldOrder and tfmPostProcess.
std::vector<std::string> DeinterlaceLines(bool hqDeinterlace, bool containerSource);
// The ColorMatrix line for a matrix digit ("1" Rec.709, "7" SMPTE 240M); ""
// for any other digit.
std::string ColorMatrixLine(const std::string& digit, bool leaveInterlaced);

// The matrix digit, the codes and the TFM argument from the controls and
// the project, then the deinterlacing lines and the typed deinterlacer line.
void WriteDeinterlaceLines();
// The ColorMatrix line of an MPEG-2 source, unless "No Colormatrix" is set.
void WriteColorMatrixLine();

}  // namespace tolvana
