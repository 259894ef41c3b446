/*
 * Brings a chosen encoder profile into the main window, shows what follows from it, and writes
 * edited text back. A table with one row per codec steers the work: its tag reader, its logo,
 * which fields its tags fill and which mode codes they stand for. Choosing a profile copies its
 * file over the codec's working copy, and tag values are then read from that copy through the job
 * record's profileTagValue, so the copy has to come before any tag is read. Refreshing the view
 * rereads the profile for the list but leaves the working copy alone. Saving writes the editor's
 * text into the working copy, and the command line is rebuilt from there.
 */
#include "app/profile_editor.h"

#include <cstdio>

#include "app/constant_quality_dialog.h"
#include "app/control_reactions.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/profile_working_copy.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/video_globals.h"
#include "video/divx_options.h"
#include "video/x264_command_line.h"
#include "video/xvid_command_line.h"

namespace tolvana {

namespace {

using TagReader = void (*)(const std::string&);

// One pair of the mode table. Entries a codec doesn't fill are zeroed, so a null tag marks an
// unused one and has to be tested before comparing.
struct ModeRow {
  const char* tag;
  const char* code;
};

// The rows of kRows are filled by position, so a field added or moved here must be added or moved
// in each row as well.
struct EditorRow {
  const char* codec;
  TagReader read;
  int logo;          // -1: none set here
  bool matrix;       // the matrix text goes into GadgetMatrix
  bool width;        // the "Width" tag sets GadgetOutputWidth
  bool saveEdits;    // "Use this Profile" writes the working copy
  // X264 fills all five entries; a sixth mode needs a larger array.
  ModeRow modes[5];  // "EncodingMode" tag -> encodingModeCode
};

// The same tag can lead to different codes: a constant quantizer gives ModeFieldQuantizer for XviD
// and DivX but ModeProfileQuantizer for X264, and DivXH264 has its own codes for both of its
// passes. Both two-pass tags of X264 end in ModeSecondPass.
const EditorRow kRows[] = {
    {"XviD",
     ReadXvidProfileTag,
     PictureXvid,
     true,
     true,
     true,
     {{ProfileModeOnePass, ModeOnePass},
      {ProfileModeConstantQuantizer, ModeFieldQuantizer},
      {ProfileModeTwoPass, ModeSecondPass}}},
    {"DivX",
     ReadDivxProfileTag,
     PictureDivx,
     true,
     false,
     false,
     {{ProfileModeOnePass, ModeOnePass},
      {ProfileModeConstantQuantizer, ModeFieldQuantizer},
      {ProfileModeTwoPass, ModeSecondPass}}},
    {"DivXH264",
     ReadDivx264ProfileTag,
     PictureDivxH264,
     true,
     false,
     false,
     {{ProfileModeOnePass, ModeDivx264OnePass}, {ProfileModeTwoPass, ModeDivx264SecondPass}}},
    {"WMV", ReadWmvProfileTag, -1, false, false, true, {}},
    {"X264",
     ReadX264ProfileTag,
     PictureX264,
     false,
     true,
     true,
     {{ProfileModeOnePass, ModeOnePass},
      {ProfileModeConstantQuantizer, ModeProfileQuantizer},
      {ProfileModeConstantRateFactor, ModeProfileRateFactor},
      {ProfileModeTwoPass, ModeSecondPass},
      {ProfileModeTwoPassOther, ModeSecondPass}}},
};

// The pointer leads into the constant table, so it stays valid and is not to be freed. A codec
// without a row gives nullptr, which callers test unless they have already matched the name.
const EditorRow* RowOf(const std::string& codec) {
  for (const EditorRow& row : kRows)
    if (codec == row.codec) return &row;
  return nullptr;
}

std::string WorkingCopyOf(const std::string& codec) {
  for (const ProfileWorkingCopy& row : ProfileWorkingCopies())
    if (codec == row.encoder) return appDir + row.workingCopy;
  return "";
}

// The chosen profile's file; "" when nothing is chosen.
std::string ChosenProfilePath(const std::string& codec) {
  // Only the name is joined to the codec's folder here; whether the file exists is left to the
  // callers.
  const std::string profile = gui::GetText(GadgetProfile);
  if (profile.empty()) return "";
  for (const ProfileWorkingCopy& row : ProfileWorkingCopies())
    if (codec == row.encoder) return ResolvePath(appDir + row.profileFolder + profile);
  return "";
}

// The value of a tag of the codec's working copy; "" when the profile lacks it.
std::string Tag(const EditorRow& row, const std::string& tag) {
  // The reader hands its result over through this shared field. Clearing it first keeps the value
  // of an earlier tag from being taken for this one.
  ThisJob().profileTagValue.clear();
  row.read(tag);
  return ThisJob().profileTagValue;
}

void ShowLines(const std::string& path) {
  if (path.empty()) return;
  // Lines are appended, so callers clear the list before they come here.
  for (const std::string& line : ReadProfileLines(path)) gui::AddItem(GadgetProfileEditor, -1, line);
}

void ShowMatrix(const EditorRow& row) {
  const std::string value = Tag(row, "CustomQuantizerMatrix");
  if (!value.empty()) gui::SetText(GadgetMatrix, MatrixTextOf(value));
}

void ApplyWidth(const EditorRow& row) {
  const std::string width = Tag(row, "Width");
  // A width of "false" counts as no width, and the field keeps its text just as when the tag is
  // absent.
  if (!width.empty() && width != "false") gui::SetText(GadgetOutputWidth, width);
}

// Encodes one code point in one to four bytes, by its size. For example 0xE9 lies below 0x800 and
// becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// CR, LF and CR LF each end one line. Empty lines in between are kept, but a final line break adds
// none: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitText(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> ReadProfileLines(const std::string& path) {
  // A missing file and one that can't be opened both give no lines, the same result as an empty
  // file.
  std::FILE* file = FileSize(path) >= 0 ? OpenFileRead(path) : nullptr;
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);

  const bool bom =
      bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
  // Without a byte order mark, a first byte that is set followed by a zero byte is taken as UTF-16
  // little endian, as "<" at the start of an XML file would be stored. Other content is split byte
  // for byte, without conversion.
  const bool wide = bom || (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0');
  if (!wide) return SplitText(bytes);

  std::string text;
  // Two bytes make one unit, low byte first; the start at 2 skips the mark. An odd byte left at
  // the end is dropped.
  for (std::size_t i = bom ? 2 : 0; i + 1 < bytes.size(); i += 2) {
    unsigned code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
      const unsigned low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair into one code point: 0xD83D and 0xDE00 give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The extra step of two skips the low half, which is already used.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(text, code);
  }
  return SplitText(text);
}

std::string MatrixTextOf(const std::string& value) {
  if (value == "NONE") return value;
  // The first six characters are a prefix and are cut off; a value of six or fewer has nothing
  // after it and gives "". "NONE" is shorter than that, hence its own test above.
  return value.size() > 6 ? value.substr(6) : "";
}

void ApplySelectedProfile() {
  gui::ClearItems(GadgetProfileEditor);
  const std::string codec = gui::GetText(GadgetEncoder);
  const std::string profile = gui::GetText(GadgetProfile);
  const EditorRow* row = RowOf(codec);
  if (row != nullptr) {
    if (row->logo >= 0) gui::SetControlPicture(GadgetCodecLogo, row->logo);
    // Hidden for now; a constant quality profile shows it again further down.
    if (codec != "WMV") gui::HideControl(GadgetCqTune, true);
    const std::string path = ChosenProfilePath(codec);
    // A missing profile leaves the working copy as it is.
    if (!path.empty() && FileSize(path) >= 0) CopyFile(path, WorkingCopyOf(codec));
    ShowLines(path);
    if (row->matrix) ShowMatrix(*row);
    ShowCommandLinePreview();
    // With manual crop and resize switched on, the width already in the field wins over the
    // profile's.
    if (row->width && gui::GetState(GadgetManualCropResize) != 1) ApplyWidth(*row);
  }

  const bool constantQuality = IsConstantQualityProfile(profile);
  if (constantQuality) gui::HideControl(GadgetCqTune, false);
  if (profile == "Constant_Quality.xml" && codec == "DivX")
    gui::SetText(
        StatusBarMain,
        "Using a Constant Quality profile the resulting avi could be not played on your DivX Certified Player");

  const bool x264 = codec == "X264";
  const bool xvid = codec == "XviD";
  // These three codecs have rows in the table, so row can't be null below. The button is hidden
  // again until the profile's mode is confirmed, and it returns only after the dialog has run.
  // DivX shares the XviD dialog and, like XviD, accepts only a constant quantizer, while X264
  // accepts a rate factor too.
  if ((x264 || xvid || codec == "DivX") && cqGoUnlimited.empty() && constantQuality) {
    const std::string mode = Tag(*row, "EncodingMode");
    gui::HideControl(GadgetCqTune, true);
    if ((x264 && (mode == ProfileModeConstantRateFactor || mode == ProfileModeConstantQuantizer)) ||
        (!x264 && mode == ProfileModeConstantQuantizer)) {
      RunConstantQualityDialog(x264 ? "X264" : "XviD");
      gui::HideControl(GadgetCqTune, false);
    }
  }
  // Leaving constant quality, for example for a two-pass profile, drops the size mode. With
  // cqGoUnlimited empty again, the next constant quality profile passes the test above and opens
  // the dialog anew.
  if ((x264 || xvid) && !cqGoUnlimited.empty()) {
    const std::string mode = Tag(*row, "EncodingMode");
    const bool stays = mode == ProfileModeConstantQuantizer || (x264 && mode == ProfileModeConstantRateFactor);
    if (!stays) {
      sizeModeText.clear();
      cqGoUnlimited.clear();
      gui::DisableControl(GadgetSizePreset, false);
    }
  }

  // WMV has no logo in the table; parts of the profile's name choose it. VC1 is tested last and so
  // wins if a name holds both, and a name with none of them leaves the logo as it was.
  if (codec == "WMV") {
    if (profile.find("WMV7") != std::string::npos || profile.find("WMV8") != std::string::npos ||
        profile.find("WMV9") != std::string::npos)
      gui::SetControlPicture(GadgetCodecLogo, PictureWmv);
    if (profile.find("VC1") != std::string::npos) gui::SetControlPicture(GadgetCodecLogo, PictureVc1);
    if (profile.find("_CQ_") != std::string::npos) {
      gui::HideControl(GadgetQuality, false);
      gui::SetState(GadgetSpecifyQuality, 1);
      gui::SetText(StatusBarMain, "Please specify quality on Advanced Settings in \"Specify Quality\"");
    }
  }
  ToggleAutoAdjustCrf();
}

void RefreshProfileView() {
  gui::SetText(StatusBarMain, "Loading Profiles");
  gui::ClearItems(GadgetProfileEditor);
  const std::string codec = gui::GetText(GadgetEncoder);
  if (const EditorRow* row = RowOf(codec)) {
    ShowLines(ChosenProfilePath(codec));
    if (codec == "XviD" || codec == "DivX") ShowMatrix(*row);
    ShowCommandLinePreview();
  }
  if (sizeModeText == "Selected Hit Media Size") {
    gui::DisableControl(GadgetSizePreset, false);
    gui::SetText(GadgetCrfTestValue, cqQuantizer);
    gui::SetState(GadgetAutoAdjustCrf, 1);
  }
  if (sizeModeText == "Selected Unlimited media size") {
    gui::SetText(GadgetCrfTestValue, cqQuantizer);
    gui::SetState(GadgetOutputWidth, 1);
    gui::SetState(GadgetAutoAdjustCrf, 0);
    gui::SetState(GadgetMultipleAutoresize, 0);
  }
  ApplyWidth(*RowOf("X264"));
  ToggleAutoAdjustCrf();
}

void ShowCommandLinePreview() {
  const std::string codec = gui::GetText(GadgetEncoder);
  const EditorRow* row = RowOf(codec);
  if (row == nullptr || codec == "WMV") return;
  const std::string mode = Tag(*row, "EncodingMode");
  // When no entry matches, the job keeps the mode code it had.
  for (const ModeRow& entry : row->modes)
    if (entry.tag != nullptr && mode == entry.tag) ThisJob().encodingModeCode = entry.code;
  // Each codec's own builder; DivX's without its settings file, which belongs
  // in a job's work folder and not in the program folder.
  if (codec == "X264") {
    BuildX264CommandLine();
    gui::SetText(GadgetCommandLine, ThisJob().x264Options);
  } else if (codec == "XviD") {
    BuildXvidCommandLine();
    gui::SetText(GadgetCommandLine, ThisJob().xvidOptions);
  } else if (codec == "DivX") {
    ComposeDivxOptions();
    gui::SetText(GadgetCommandLine, ThisJob().divxOptions);
  } else if (codec == "DivXH264") {
    BuildDivx264CommandLine();
    gui::SetText(GadgetCommandLine, ThisJob().divx264Options);
  }
}

void SaveProfileEdits() {
  const std::string codec = gui::GetText(GadgetEncoder);
  const EditorRow* row = RowOf(codec);
  if (row != nullptr && row->saveEdits) {
    // If the file can't be created the edits are not stored, and the tags below come from the
    // working copy as it stands. Otherwise it is closed before they are read, so that no text is
    // still waiting in the buffer.
    if (std::FILE* file = CreateFileAnew(WorkingCopyOf(codec))) {
      WriteTextLine(file, gui::GetText(GadgetProfileEditor));
      std::fclose(file);
    }
    const bool automatic = gui::GetText(GadgetOutputWidth) == "Automatic";
    if (codec == "X264" || codec == "XviD") {
      const std::string mode = Tag(*row, "EncodingMode");
      if ((mode == ProfileModeConstantQuantizer || (codec == "X264" && mode == ProfileModeConstantRateFactor)) &&
          automatic)
        gui::SetText(GadgetCrfTestValue, Tag(*row, "BitrateQuantizer"));
    } else {
      // Only WMV gets here, as the other rows that save edits are handled above. Its v_bitrate tag
      // serves two fields: mode 2 puts it in the CRF field if the width is automatic, modes 0, 3
      // and 4 in the bitrate field.
      const std::string wmvMode = Tag(*row, "v_mode");
      if (wmvMode == "2" && automatic) gui::SetText(GadgetCrfTestValue, Tag(*row, "v_bitrate"));
      if (wmvMode == "0" || wmvMode == "3" || wmvMode == "4") {
        gui::HideControl(GadgetBitrate, false);
        gui::SetState(GadgetSpecifyBitrate, 1);
        gui::SetText(GadgetBitrate, Tag(*row, "v_bitrate"));
      }
    }
  }
  ShowCommandLinePreview();
}

}  // namespace tolvana
