#pragma once
// The chosen profile: its copy to the codec's working copy, its text in the
// profile editor, the settings that follow from it, the edited text written
// back, and the encoder command line it gives.
#include <string>
#include <vector>

namespace tolvana {

// Copies the profile chosen in GadgetProfile to the working copy of the codec
// shown in GadgetEncoder, shows it in the editor and sets the matrix, the
// width, the constant-quality button and dialog and the WMV quality.
void ApplySelectedProfile();
// Shows the chosen profile in the editor without copying it (batch mode).
void RefreshProfileView();
// Puts the command line of the codec's working copy into GadgetCommandLine
// (x264; the other codecs only set encodingModeCode).
void ShowCommandLinePreview();
// Writes the editor's text to the working copy (X264, XviD, WMV) and takes
// the values that follow from it.
void SaveProfileEdits();

// The lines of a profile file: UTF-16LE text (with or without its byte-order
// mark) as UTF-8, other files byte for byte. A missing file gives no lines.
std::vector<std::string> ReadProfileLines(const std::string& path);
// The matrix combo's text for a "CustomQuantizerMatrix" value: the value
// without its first six characters; "NONE" stays "NONE".
std::string MatrixTextOf(const std::string& value);

}  // namespace tolvana
