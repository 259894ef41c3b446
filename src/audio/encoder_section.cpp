#include "audio/encoder_section.h"

#include "job/services/source_type.h"

namespace tolvana {

namespace {

// The Soundout "cmd" encoders: one row per codec, the prefilename by mode.
struct CmdEncoderRow {
  const char* codec;
  int type;
  int format;
  const char* program;      // under toolsDir
  bool postfilename;        // the line carries postfilename=""
  const char* fixedOutput;  // what the encoder writes in workDir
  const char* resultTail;   // between {base} and the extension ("_" keeps the input's name free)
  const char* kind;
  const char* status1;  // status text of track 1 ("" none)
  const char* status2;  // of track 2
  const char* logTail;  // log line after "Encoding {work}{input}" ("" none); {value} stands for the value
};

const CmdEncoderRow cmdEncoders[] = {
    {"Lame", 0, 0, "besweet/lame.exe", true, "audio.mp3", "", "mp3",
     "Encoding Audio with Lame - First Normalizing Volume... wait...WAIT",
     "Encoding Second Audio with Lame - First Normalizing Volume... wait", ""},
    {"Ogg Vorbis", 1, 3, "besweet/oggenc2.exe", true, "audio.ogg", "", "ogg",
     "Encoding Audio with OggEnc - First Normalizing Volume... wait",
     "Encoding Second Audio with OggEnc - First Normalizing Volume... wait", " to Ogg with {value} quality"},
    {"Nero AAC", 1, 3, "besweet/neroaacenc.exe", true, "audio.mp4", "", "mp4", "",
     "Encoding Second Audio with Nero AAC Enc - First Normalizing Volume... wait", ""},
    {"AC3", 1, 3, "besweet/aften.exe", false, "audio.ac3", "_", "ac3",
     "Encoding Audio with AFTEN - First Normalizing Volume... wait",
     "Encoding Audio with AFTEN - First Normalizing Volume... wait", " to AC3 with {value} quality"},
};

const char* const kWaveOutputLine =
    "Soundout(output=\"wav\",type=1,autoclose=true,filename=\"audio.wav\",showoutput=false)";

std::string ReplaceValue(std::string text, const std::string& value) {
  const std::string key = "{value}";
  const std::size_t at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

std::string SoundoutCmdLine(const CmdEncoderRow& row, const std::string& toolsDir, const std::string& prefilename) {
  std::string line = "Soundout(output=\"cmd\",type=" + std::to_string(row.type) +
                     ",format=" + std::to_string(row.format) + ",autoclose=true,executable=\"" + toolsDir +
                     row.program + "\",prefilename=\"" + prefilename + "\",";
  if (row.postfilename) line += "postfilename=\"\",";
  return line + "nofilename=true,showoutput=false)";
}

std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// The Nero rows: the prefilename, or the wave output of the two-pass run,
// with their status texts.
void PlanNero(const EncoderInputs& in, const CmdEncoderRow& row, EncoderSection& s) {
  const bool quality = in.neroMode == "Quality";
  const std::string head = "Encoding " + in.workDir + in.input + " to NeroAAC with ";
  s.logLine = in.neroProfile == "AUTO" && quality ? head + in.value + " quality" : head + "custom command line";
  const std::string switches = NeroSwitches(in.neroProfile, in.neroMode);
  if (quality && in.neroProfile == "AUTO") {
    s.lines = {SoundoutCmdLine(row, in.toolsDir, " -ignorelength -q " + in.value + " -if - -of audio.mp4")};
  } else if (quality) {
    s.status = "Encoding Audio with Nero AAC Enc: Quality Encoding - First Normalizing Volume... wait";
    s.lines = {
        SoundoutCmdLine(row, in.toolsDir, " -ignorelength " + switches + " " + in.value + " -if - -of audio.mp4")};
  } else if (in.neroTwoPass == "s") {
    s.status = "Preprocessing audio to WAV for feeding Nero AAC Enc 2 Pass encoding... wait";
    s.lines = {kWaveOutputLine};
    s.fixedOutput = "";  // the two-pass run writes the result under its own name
  } else {
    s.status = "Encoding Audio with Nero AAC Enc - First Normalizing Volume... wait";
    s.lines = {SoundoutCmdLine(row, in.toolsDir,
                               " -ignorelength " + switches + " " + Kbps1024Text(in.value) + " -if - -of audio.mp4")};
  }
}

}  // namespace

std::string ResultBaseName(const std::string& input) {
  const std::size_t dot = input.rfind('.');
  return dot == std::string::npos ? input : input.substr(0, dot);
}

std::int64_t LeadingWholeNumber(const std::string& value) {
  std::int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9' || n > 100000000000LL) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string Kbps1024Text(const std::string& value) { return std::to_string(LeadingWholeNumber(value) * 1024); }

std::string NeroSwitches(const std::string& profile, const std::string& mode) {
  std::string s = profile == "LC" ? "-lc " : profile == "HE" ? "-he " : profile == "Hev2" ? "-hev2 " : "";
  if (mode == "-BR")
    s += "-br";
  else if (mode == "-CBR")
    s += "-cbr";
  else if (mode == "Quality")
    s += "-q";
  return s;
}

std::string CctSwitches(const std::string& profile, const std::string& channelOption) {
  std::string s = profile == "LC" ? "--lc " : profile == "HIGH" ? "--high " : "";
  if (channelOption == "nops")
    s += "--nops ";
  else if (channelOption == "is")
    s += "--is ";
  else if (channelOption == "dc")
    s += "--dc ";
  return s;
}

EncoderSection PlanEncoderSection(const EncoderInputs& in) {
  EncoderSection s;
  const std::string base = ResultBaseName(in.input);
  for (const CmdEncoderRow& row : cmdEncoders) {
    if (in.codec != row.codec) continue;
    s.setsResult = true;
    s.result = base + row.resultTail + "." + ExtensionOf(row.fixedOutput);
    s.kind = row.kind;
    s.fixedOutput = row.fixedOutput;
    s.status = in.track == 2 ? row.status2 : row.status1;
    if (*row.logTail) s.logLine = "Encoding " + in.workDir + in.input + ReplaceValue(row.logTail, in.value);
    if (in.codec == "Nero AAC") {
      // The branch's own status (track 2) shows first; the mode's follows.
      PlanNero(in, row, s);
    } else if (in.codec == "Lame") {
      const std::string prefilename = in.mp3Mode == "CBR"   ? " -b " + in.value + " --cbr - audio.mp3"
                                      : in.mp3Mode == "VBR" ? " " + in.value + " - audio.mp3"
                                                            : " --abr " + in.value + " - audio.mp3";
      s.lines = {SoundoutCmdLine(row, in.toolsDir, prefilename)};
    } else if (in.codec == "Ogg Vorbis") {
      s.lines = {SoundoutCmdLine(row, in.toolsDir, " -q " + in.value + " - -o audio.ogg")};
    } else {
      s.lines = {SoundoutCmdLine(row, in.toolsDir, " -b " + in.value + " - audio.ac3")};
    }
    return s;
  }
  if (in.codec == "Coding Tech. AAC") {
    s.lines = {"Audiobits() == 8 ? ConvertAudioto16bit : last", "Audiorate() < 44100 ? ssrc(44100) : last",
               "addvideo()"};
    s.setsResult = true;
    s.result = base + ".mp4";
    s.kind = "mp4";
    s.status = "Encoding Audio with Coding Tech. AAC - First Normalizing Volume... wait";
    s.logLine = "Encoding " + in.workDir + in.input + " to Coding Tech. AAC";
  } else if (in.codec == "WMV" && in.track == 1) {
    s.setsResult = true;
    if (in.sourceType == SourceAudioOnly) {
      s.result = "audio.wma";
    } else {
      s.lines = {"ConvertAudioTo16bit()", kWaveOutputLine};
      s.result = "audio.wav";
    }
  } else if (in.codec == "Copy Original" && in.sourceType != SourceContainer) {
    s.setsResult = true;
    s.result = base + "_." + ExtensionOf(in.input);
    s.kind = "mp3";
    s.logLine = "Renamed file " + in.input + " to " + s.result;
  }
  return s;
}

std::vector<std::string> CctBatchLines(int track, const std::string& beSweetDir, const std::string& matroskaDir,
                                       const std::string& workDir, const std::string& scriptName,
                                       const std::string& base, const std::string& value, const std::string& cctProfile,
                                       const std::string& cctChannelOption) {
  const std::string ffmpeg = "\"" + beSweetDir + "ffmpeg.exe\"";
  const std::string aac = track == 2 ? workDir + base + ".aac" : base + ".aac";
  const std::string mp4 = track == 2 ? workDir + base + ".mp4" : base + ".mp4";
  std::string switches;
  if (cctProfile == "AUTO" && cctChannelOption == "AUTO")
    switches = LeadingWholeNumber(value) < 128 ? "" : "--lc ";
  else
    switches = CctSwitches(cctProfile, cctChannelOption);
  const std::string encode = ffmpeg + " -vn -acodec copy -i \"" + workDir + scriptName + "\" -f wav - | \"" +
                             beSweetDir + "enc_aacPlus.exe\" - \"" + aac + "\" " + switches + "--cbr " +
                             Kbps1024Text(value);
  const std::string wrap =
      "\"" + matroskaDir + "MP4Box.exe\" " + (track == 2 ? "" : "-new ") + "\"" + mp4 + "\" -add \"" + aac + "\"";
  return {ffmpeg, encode, wrap};
}

bool PlanSoundOutFileOutput(const SoundOutFileOptions& o, std::string& line, std::string& result) {
  struct Row {
    const std::string* on;
    std::string line;
    const char* result;
  };
  const Row rows[] = {
      {&o.ogg,
       "Soundout(output=\"ogg\",type=1,format=1,autoclose=true,vbrbitrate=" + o.oggBitrate +
           ",showoutput=false,filename=\"audio.ogg\")",
       "audio.ogg"},
      {&o.flac,
       "Soundout(output=\"flac\",type=1,format=1,autoclose=true,compressionlevel=" + o.flacCompression +
           ",showoutput=false,filename=\"audio.flac\")",
       "audio.flac"},
      {&o.wavExt, "Soundout(output=\"wav\",type=1,format=1,autoclose=true,showoutput=false,filename=\"audio.wav\")",
       "audio.wav"},
      {&o.wave64, "Soundout(output=\"wav\",type=5,format=3,autoclose=true,showoutput=false,filename=\"audio.wav64\")",
       "audio.wav64"},
      {&o.mp2,
       "Soundout(output=\"mp2\",type=1,format=0,autoclose=true,vbr=false,bitrate=" + o.mp2Bitrate +
           ",showoutput=false,filename=\"audio.mp2\")",
       "audio.mp2"},
  };
  for (const Row& row : rows) {
    if (*row.on != "s") continue;
    line = row.line;
    result = row.result;
    return true;
  }
  return false;
}

std::u16string PatchWmaProfileLine(const std::u16string& line, const std::string& quality, bool original) {
  auto wide = [](const std::string& s) {
    std::u16string w;
    for (unsigned char c : s) w.push_back(char16_t(c));
    return w;
  };
  auto replace = [&](std::u16string& text, const std::string& from, const std::string& to) {
    const std::u16string f = wide(from), t = wide(to);
    for (std::size_t at = text.find(f); at != std::u16string::npos; at = text.find(f, at + t.size()))
      text.replace(at, f.size(), t);
  };
  std::u16string out = line;
  replace(out, "vbrquality=\"00\"", "vbrquality=\"" + quality + "\"");
  if (original) {
    replace(out, "nChannels=\"2\"", "nChannels=\"6\"");
    replace(out, "codecdata=\"1800030000000000000000000000E0000000\"/>",
            "codecdata=\"10003F0000000000000000000000E0000000\"/>");
  }
  return out;
}

}  // namespace tolvana
