#pragma once
// The output section of a track's audio script: for each codec (and its
// mode and profile) the script lines, the result name and kind, the status
// text and the log line; and the texts derived from the value field. Pure
// text: the procedures of track_encoders.h write and run what these give.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvana {

// What the section depends on.
struct EncoderInputs {
  int track = 1;            // 1 or 2
  std::string codec;        // the text of the codec combo
  std::string value;        // audioBitrateValue: the text of the value field
  std::string input;        // the track's input name (in workDir)
  std::string toolsDir;     // toolsDir
  std::string workDir;      // workDir
  std::string neroProfile;  // "AUTO", "LC", "HE", "Hev2"
  std::string neroMode;     // "Quality", "-BR", "-CBR"
  std::string neroTwoPass;  // "s" when on
  std::string mp3Mode;      // "ABR", "CBR", "VBR" (anything else counts as "ABR")
  int sourceType = 0;
};

struct EncoderSection {
  std::vector<std::string> lines;  // appended to the script before it is closed
  bool setsResult = false;         // the result name changes (to `result`)
  std::string result;
  std::string kind;         // audioOutputType; "" leaves it unchanged
  std::string status;       // status-bar text; "" shows none
  std::string logLine;      // "" logs nothing
  std::string fixedOutput;  // the encoder's own output in workDir, renamed to the result after the run
};

// The section of the first matching row of the encoder table ("Custom BAT"
// and "Copy Original" give no lines: their work is done by the procedures).
EncoderSection PlanEncoderSection(const EncoderInputs& in);

// The input name up to its last dot (the whole name when it has none).
std::string ResultBaseName(const std::string& input);
// The whole number at the start of `value` times 1024, in decimal ("128"
// gives "131072"; a text without leading digits gives "0").
std::string Kbps1024Text(const std::string& value);
// The whole number at the start of `value` (0 without leading digits).
std::int64_t LeadingWholeNumber(const std::string& value);

// The Nero switches: the profile's ("-lc ", "-he ", "-hev2 ", "" for AUTO)
// followed by the mode's ("-br", "-cbr", "-q").
std::string NeroSwitches(const std::string& profile, const std::string& mode);
// The CCT switches: "--lc " / "--high " / "" for the profile, then "--nops ",
// "--is ", "--dc " or "" for the channel option.
std::string CctSwitches(const std::string& profile, const std::string& channelOption);

// The lines of the CCT AAC batch of a track (each to be ended by CR LF).
std::vector<std::string> CctBatchLines(int track, const std::string& beSweetDir, const std::string& matroskaDir,
                                       const std::string& workDir, const std::string& scriptName,
                                       const std::string& base, const std::string& value, const std::string& cctProfile,
                                       const std::string& cctChannelOption);

// The SoundOut file output of track 1: the first of OGG, FLAC, WAV EXT,
// WAVE64 and MP2 that is on ("s"), with its line and result name. False
// when none is on.
struct SoundOutFileOptions {
  std::string ogg, oggBitrate, flac, flacCompression, wavExt, wave64, mp2, mp2Bitrate;
};
bool PlanSoundOutFileOutput(const SoundOutFileOptions& options, std::string& line, std::string& result);

// One line of the WMA profile template with the replacements of the audio
// profile: the vbrquality attribute gets `quality`; for the channel mode
// "Original" six channels and their codec data. UTF-16 text, as the file holds it.
std::u16string PatchWmaProfileLine(const std::u16string& line, const std::string& quality, bool original);

}  // namespace tolvana
