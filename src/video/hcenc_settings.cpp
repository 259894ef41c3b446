/*
 * Turns the encoder settings, held as plain strings in globals, into the lines of hcenc.ini, then
 * runs the encoder on them. A table ties each global to its control and its initial choice, so
 * filling in the initial values and building the file work on the same strings. The full encode
 * and the sample share one helper that writes, logs and runs, and they differ in script name,
 * stream name and what they do with the resulting size. An empty encoding mode means that nothing
 * has been chosen yet, and it has to be filled before the lines are built.
 */
#include "video/hcenc_settings.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/ini/settings_values.h"
#include "platform/process/process.h"
#include "video/encoder_run.h"
#include "video/hcenc_settings_window.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"

namespace tolvana {

// These start empty and are shared by all jobs of the run. The settings table keeps their
// addresses, so a value stored through the table is what the next hcenc.ini gets.
std::string hcencAspect, hcencAutoGop, hcencBff, hcencChapter, hcencClosedGops, hcencDcPrec, hcencGop,
    hcencInterlaced, hcencLumGain, hcencMaskShift, hcencMaxBitrate, hcencNoScd, hcencNoVbv, hcencProfile,
    hcencPullDown, hcencScanMethod, hcencTff, hcencBias, hcencMatrix, hcencEncodingMode, hcencCqBFactor,
    hcencCqMaxBitrate, hcencCqPFactor, hcencCq;

namespace {

// The on/off rules below compare with exactly "TRUE", so a changed spelling here would silently
// drop those keywords from the file.
const std::vector<const char*> noYes = {"FALSE", "TRUE"};

// The keyword written when a setting is "TRUE" (the flags of line 12).
struct FlagLine {
  const std::string* value;
  const char* keyword;
  // WhenTrue writes the keyword alone. The other three append the setting's text after a blank and
  // differ in which text means "leave the line out".
  enum Rule { WhenTrue, ValueUnlessFalse, ValueUnlessEmpty, ValueUnlessZero } rule;
};

// Accepts both kinds of slash and cuts after the last one: "D:\in/film.avi" gives "film.avi". A
// path without a slash comes back whole, one ending in a slash gives "".
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. The initial choice and
// the start value can differ: Autogop has "15" and "".
const std::vector<HcencSetting>& HcencSettings() {
  static const std::vector<HcencSetting> settings = {
      {&hcencAspect, GadgetHcencAspect, "Aspect", {"1:1", "4:3", "16:9", "2.21:1"}, false, "16:9", "16:9", "Select the AR"},
      {&hcencAutoGop, GadgetHcencAutogop, "Autogop", {"FALSE", "15"}, true, "15", "",
       "AUTOGOP n: the encoder places the I-frames, at most n frames apart (FALSE: the GOP below)"},
      {&hcencBff, GadgetHcencBff, "BFF", noYes, false, "FALSE", "", "BFF: the bottom field comes first"},
      {&hcencChapter, GadgetHcencChapter, "Chapter", {}, false, "", "",
       "CHAPTER f1 f2 ...: the frames where chapters begin start a closed GOP"},
      {&hcencClosedGops, GadgetHcencClosedGop, "ClosedGop", noYes, false, "FALSE", "FALSE",
       "CLOSEDGOPS: every GOP is closed (for editing and seamless branching)"},
      {&hcencDcPrec, GadgetHcencDcPrec, "DC_Prec", {"11", "10", "9", "8"}, false, "9", "9",
       "DC_PREC 8 to 11: the precision of the intra DC coefficients (default 9)"},
      {&hcencGop, GadgetHcencGop, "GOP", {"FALSE", "12 2", "Edit ME"}, true, "FALSE", "FALSE",
       "GOP N M: N frames a GOP, an I- or P-frame every M frames (DVD: N at most 15 PAL, 18 NTSC)"},
      {&hcencInterlaced, GadgetHcencInterlaced, "Interlaced", noYes, false, "FALSE", "FALSE",
       "INTERLACED: field-based coding of an interlaced source"},
      {&hcencLumGain, GadgetHcencLumGain, "LumGain", {"0", "1", "2", "3", "4"}, false, "0", "",
       "LUMGAIN 0 to 4: more bits for dark areas (0: none)"},
      {&hcencMaskShift, GadgetHcencMaskShift, "Mask_Shift", {}, false, "", "", "MASK_SHIFT: shifts the masking of detail"},
      {&hcencMaxBitrate, GadgetHcencMaxBitrate, "MaxBitrate", {}, false, "", "",
       "MAXBITRATE kbit/s: the peak bitrate (empty: twice the average, at most 8700; DVD at most 9800 with sound)"},
      {&hcencNoScd, GadgetHcencNoScd, "NOSCD", noYes, false, "FALSE", "FALSE", "NOSCD: no I-frame at scene changes"},
      {&hcencNoVbv, GadgetHcencNoVbv, "NoVBV", noYes, false, "FALSE", "FALSE",
       "NOVBV: no video buffer check (the stream is then not DVD-compliant)"},
      {&hcencProfile, GadgetHcencProfile, "Profile", {"FAST", "NORMAL", "BEST"}, false, "NORMAL", "NORMAL",
       "PROFILE FAST, NORMAL or BEST: speed against quality"},
      {&hcencPullDown, GadgetHcencPullDown, "PullDown", noYes, false, "FALSE", "FALSE",
       "PULLDOWN: 23.976 fps film played at 29.97 with repeated fields"},
      {&hcencScanMethod, GadgetHcencScanMethod, "ScanMethod", {"FALSE", "ALT", "ZIGZAG"}, false, "FALSE", "FALSE",
       "SCANMETHOD ALT or ZIGZAG: the coefficient scan (ALT suits interlaced pictures)"},
      {&hcencTff, GadgetHcencTff, "TFF", noYes, false, "FALSE", "FALSE", "TFF: the top field comes first"},
      {&hcencBias, GadgetHcencBias, "BIAS", {}, false, "30", "30", "BIAS 0 to 100: bits moved from simple to complex scenes (30)"},
      {&hcencMatrix, GadgetHcencMatrix, "Matrix",
       {"mpeg", "hc", "hclow", "qlb", "notch", "author1", "author2", "hvsgood", "hvsbetter", "hvsbest", "author6",
        "author7", "studio1", "studio2", "studio3", "mpegstd"},
       false, "mpeg", "mpeg", "Allow to select Matrix"},
      {&hcencEncodingMode, GadgetHcencEncodingMode, "Encoding Mode", {"Bitrate", "CQ Mode"}, false, "Bitrate", "Bitrate",
       "Bitrate: two passes at the computed bitrate; CQ Mode: one pass at a constant quality"},
      {&hcencCqBFactor, GadgetHcencCqBFactor, "CQ_BFactor", {}, false, "", "", "CQ_BFACTOR: the B-frames' quantizer factor"},
      {&hcencCqMaxBitrate, GadgetHcencCqMaxBitrate, "CQ_MaxBitrate", {}, false, "", "",
       "CQ_MAXBITRATE kbit/s: the peak bitrate of the CQ mode"},
      {&hcencCqPFactor, GadgetHcencCqPFactor, "CQ_PFactor", {}, false, "", "", "CQ_PFACTOR: the P-frames' quantizer factor"},
      {&hcencCq, GadgetHcencCq, "CQ", {}, false, "3", "3", "CQ 1 to 31: the constant quality (lower is better)"},
  };
  return settings;
}

// Writes nothing to disk. The folders are joined to the names as they stand, so both must end with
// a separator.
std::vector<std::string> HcencIniLines(const std::string& bitrate, const std::string& workFolder,
                                       const std::string& outputFolder, const std::string& source,
                                       std::string& derivedMaxBitrate, const std::string& scriptName,
                                       const std::string& streamName) {
  // Cleared first so that a typed maximum or the CQ mode doesn't leave the caller with a figure
  // from an earlier call.
  derivedMaxBitrate.clear();
  std::vector<std::string> lines = {"*ASPECT " + hcencAspect};
  if (hcencAutoGop != "FALSE") lines.push_back("*AUTOGOP " + hcencAutoGop);
  lines.push_back("*MATRIX " + hcencMatrix);
  if (!hcencBias.empty()) lines.push_back("*BIAS " + hcencBias);
  lines.push_back("*DC_PREC " + hcencDcPrec);
  // The two modes exclude each other: the bitrate lines or the CQ lines are written, and a mode
  // with neither name writes no rate lines.
  if (hcencEncodingMode == "Bitrate") {
    lines.push_back("*BITRATE " + bitrate);
    if (!hcencMaxBitrate.empty()) {
      lines.push_back("*MAXBITRATE " + hcencMaxBitrate);
    } else {
      // A bitrate of 3000 gives a maximum of 6000; 5000 would give 10000, so "8700" is written
      // instead.
      const int twice = 2 * ReadWholeNumber(bitrate);
      derivedMaxBitrate = twice < 9000 ? std::to_string(twice) : "8700";
      lines.push_back("*MAXBITRATE " + derivedMaxBitrate);
    }
  } else if (hcencEncodingMode == "CQ Mode") {
    // Empty fields are skipped. With the initial choices only "*CQ 3" comes out of this list.
    const std::pair<const char*, const std::string*> cq[] = {
        {"*CQ ", &hcencCq}, {"*CQ_BFACTOR ", &hcencCqBFactor}, {"*CQ_MAXBITRATE ", &hcencCqMaxBitrate},
        {"*CQ_PFACTOR ", &hcencCqPFactor}};
    for (const auto& [keyword, value] : cq)
      if (!value->empty()) lines.push_back(keyword + *value);
  }
  lines.push_back("*INFILE " + workFolder + scriptName);
  // The source's extension stays in the name: film.avi logs to film.avi.log in the output folder.
  lines.push_back("*LOGFILE " + outputFolder + FileNameOf(source) + ".log");
  lines.push_back("*OUTFILE " + workFolder + streamName);
  lines.push_back("*PROFILE " + hcencProfile);
  // The order here is the order in the file. With the initial choices none of these twelve lines
  // is written.
  const FlagLine flags[] = {
      {&hcencBff, "*BFF", FlagLine::WhenTrue},          {&hcencClosedGops, "*CLOSEDGOPS", FlagLine::WhenTrue},
      {&hcencGop, "*GOP", FlagLine::ValueUnlessFalse},   {&hcencChapter, "*CHAPTER", FlagLine::ValueUnlessEmpty},
      {&hcencInterlaced, "*INTERLACED", FlagLine::WhenTrue}, {&hcencLumGain, "*LUMGAIN", FlagLine::ValueUnlessZero},
      {&hcencMaskShift, "*MASK_SHIFT", FlagLine::ValueUnlessEmpty}, {&hcencNoScd, "*NOSCD", FlagLine::WhenTrue},
      {&hcencNoVbv, "*NOVBV", FlagLine::WhenTrue},       {&hcencPullDown, "*PULLDOWN", FlagLine::WhenTrue},
      {&hcencScanMethod, "*SCANMETHOD", FlagLine::ValueUnlessFalse}, {&hcencTff, "*TFF", FlagLine::WhenTrue},
  };
  for (const FlagLine& flag : flags) {
    const std::string& v = *flag.value;
    switch (flag.rule) {
      // A GOP of "12 2" becomes "*GOP 12 2", while a BFF of "TRUE" becomes just "*BFF".
      case FlagLine::WhenTrue: if (v == "TRUE") lines.push_back(flag.keyword); break;
      case FlagLine::ValueUnlessFalse: if (v != "FALSE") lines.push_back(std::string(flag.keyword) + " " + v); break;
      case FlagLine::ValueUnlessEmpty: if (!v.empty()) lines.push_back(std::string(flag.keyword) + " " + v); break;
      // LumGain "0" is the encoder's own; the start value "" writes none either.
      case FlagLine::ValueUnlessZero: if (v != "0" && !v.empty()) lines.push_back(std::string(flag.keyword) + " " + v); break;
    }
  }
  lines.push_back("*WAIT 3");
  return lines;
}

// Overwrites every setting in the table, so it is called below only while the encoding mode is
// still empty; otherwise the user's choices would be lost.
void SetHcencInitialChoices() {
  for (const HcencSetting& setting : HcencSettings()) *setting.value = setting.initial;
}

// Anything but "CQ Mode" counts as bitrate mode here, an empty mode included.
bool HcencEncodesAtTheBitrate() { return hcencEncodingMode != "CQ Mode"; }

namespace {

// hcenc.ini for the script and the stream, written, logged and run; returns
// the size of the stream (-1 when missing).
std::int64_t EncodeWithHcenc(const std::string& scriptName, const std::string& streamName) {
  // A job whose settings window never ran (a queued job) takes the window's
  // initial choices: empty settings would make an ini the encoder refuses.
  if (hcencEncodingMode.empty()) SetHcencInitialChoices();
  const std::string ini = ThisJob().workDir + "hcenc.ini";
  LogLine("HCenc INI File:          " + ini);
  std::string derived;
  const std::vector<std::string> lines =
      HcencIniLines(ThisJob().videoBitrate, ThisJob().workDir, JobChoices().outputDir, ThisJob().source.sourcePath,
                    derived, scriptName, streamName);
  if (!WriteTextLines(ini, lines)) LogLine("Cannot write " + ini);
  // Read back from disk, so the job log shows what the file really holds.
  for (const std::string& line : ReadTextLines(ini)) LogLine(line);
  if (!derived.empty()) LogLine("MAXBITRATE " + derived);
  const std::string program = toolsDir + "encoder/hcenc.exe";
  LogLine("Running HCenc:            " + program + " -ini hcenc.ini");
  // The ini is named without its folder, so the encoder has to start in the work folder.
  RunEncoderLoggingOutput(program, " -ini hcenc.ini");
  return FileSize(ThisJob().workDir + streamName);
}

}  // namespace

void RunHcencEncode() {
  if (hcencEncodingMode.empty()) SetHcencInitialChoices();
  // A constant quality needs no bitrate, so the size check applies to the bitrate mode alone. When
  // it reports failure, nothing is written or run.
  if (HcencEncodesAtTheBitrate() && FailWhenTheSizeLeavesNoBitrate()) return;
  const std::int64_t size = EncodeWithHcenc("movie.avs", "movie.m2v");
  LogLine("Only Movie.m2v Size:      " + std::to_string(static_cast<long long>(size)) + " Bytes");
}

void RunHcencSample() {
  // Removes an earlier sample first; otherwise a run that produces no stream would return the old
  // file's size instead of -1.
  DeleteFile(ThisJob().workDir + "resmovie.m2v");
  ThisJob().encodedSizeBytes = EncodeWithHcenc("resmovie.avs", "resmovie.m2v");
  LogLine("Finished AutoResize HCenc");
}

}  // namespace tolvana
