#include "video/divx_options.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/interlace/interlace_analysis.h"
#include "job/services/job_record.h"
#include "job/services/number_texts.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/xvid_command_line.h"

namespace tolvana {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DivxTag(const char* tag) {
  ReadDivxProfileTag(tag);
  return ThisJob().profileTagValue;
}

std::string Divx264Tag(const char* tag) {
  ReadDivx264ProfileTag(tag);
  return ThisJob().profileTagValue;
}

std::string DivxRateControl() {
  const std::string& code = ThisJob().encodingModeCode;
  if (IsOneOf(code, {ModeOnePass, ModeDivxSampleOnePass})) return "-bv1 " + ThisJob().videoBitrate + " ";
  if (IsOneOf(code, {ModeFastFirstPass, ModeDivxSampleFirstPass})) {
    const std::string turbo = DivxTag("Turbo");
    if (turbo == "true") return "-bvn1f " + ThisJob().videoBitrate + " ";
    if (turbo == "false") return "-bvn1 " + ThisJob().videoBitrate + " ";
    return "";
  }
  if (IsOneOf(code, {ModeSecondPass, ModeDivxSampleSecondPass})) return "-bvnn " + ThisJob().videoBitrate + " ";
  if (code == ModeFieldQuantizer) return "-bv1q " + JobChoices().cqQuantizer + " ";
  if (code == ModeDivxSampleFieldQuantizer) return "-bv1q " + JobChoices().crfTestValue + " ";
  if (IsOneOf(code, {ModeSpinQuantizer, ModeDivxSampleSpinQuantizer})) {
    ThisJob().qualityQuantizer = XvidQuantizerFromQuality(ReadWholeNumber(JobChoices().quality));
    return "-bv1q " + ThisJob().qualityQuantizer + " ";
  }
  return "";
}

void PixelAspectOut(std::string& text) {
  if (DivxTag("ParOut") != "false") return;
  const std::string typed = JobChoices().sar;
  if (!typed.empty()) {
    text += "-parout " + typed + " ";
    return;
  }
  if (!JobChoices().anamorphic) return;
  // A picture of another height has no ratio: an empty value would take the next switch for its own.
  const std::string ratio = DvdPixelAspect(ThisJob().source.sourceAspect, ThisJob().source.sourceHeightText);
  if (!ratio.empty()) text += "-parout " + ratio + " ";
}

struct ValueSwitch {
  const char* value;
  const char* text;
};

void Append(std::string& text, const std::string& value, std::initializer_list<ValueSwitch> switches) {
  for (const ValueSwitch& s : switches)
    if (value == s.value) text += s.text;
}

std::string ProfileSwitches() {
  std::string text = "-vbv " + DivxTag("VbvPeakRate") + "," + DivxTag("VbvMaxRate") + "," + DivxTag("VbvMedium") + " ";
  if (const std::string noise = DivxTag("NoiseReduction"); noise != "false") text += "-pre " + noise + " ";
  text += "-dir " + Quoted(ThisJob().workDir) + " ";
  if (IsOneOf(ThisJob().encodingModeCode,
              {ModeSecondPass, ModeDivxSampleSecondPass, ModeFastFirstPass, ModeDivxSampleFirstPass}))
    text += "-w ";
  Append(text, DivxTag("EncodingPreset"),
         {{"1", "-pq 6950 "}, {"2", "-pq 7110 "}, {"4", "-pq 7670 "}, {"5", "-pq 8100 "}, {"6", "-pq 8610 "}});
  PixelAspectOut(text);
  if (DivxTag("QPel") == "true") text += "-q ";
  if (DivxTag("GMC") == "true") text += "-g ";
  text += "-b " + DivxTag("NbBframes") + " ";
  const std::string quantization = DivxTag("Quantization");
  if (quantization == "3")
    text += "-quantization=3 -load_quant_matrices=1 -quant_matrices_file=" +
            Quoted(appDir + "profiles/DivX-profiles/matrix/" + JobChoices().matrix) + " ";
  else if (quantization != "false")
    text += "-quantization=" + quantization + " ";
  text += "-profile=" + DivxTag("CertProfile") + " ";
  if (const std::string key = DivxTag("KeyframeInterval"); key != "300") text += "-key " + key + " ";
  Append(text, DivxTag("Interlaced"), {{"1", "-deinterlace=1 "}, {"2", "-interlace=1 "}});
  if (DivxTag("FullSearchSSE4") == "true") text += "-windowed_fullsearch=2 ";
  if (DivxTag("EnhanceTexture") == "true") text += "-enhance_texture=1 ";
  if (DivxTag("EnhancedMultiThreading") == "true") text += "-thread_delay=1";
  return text;
}

// The processors the encoder may use: NUMBER_OF_PROCESSORS where it is set,
// else the machine's own count.
int ProcessorCount() {
  if (const char* count = std::getenv("NUMBER_OF_PROCESSORS"); count && *count) return ReadWholeNumber(count);
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

std::string DivxConfHeader() {
  static const unsigned char header[28] = {1, 0, 0, 0, 1, 0, 0,    0, 'd', 'i', 'v',  'x', 15, 0,
                                           0, 0, 0, 0, 0, 0, 0x2C, 1, 0,   0,   0x9F, 0,   0,  0};
  return std::string(reinterpret_cast<const char*>(header), sizeof header);
}

void ComposeDivxOptions() {
  ThisJob().divxOptions = " ";
  ComputeVideoBitrate(BitrateVariant::DivxBuilder);
  ThisJob().divxOptions += DivxRateControl();
  ThisJob().divxOptions += ProfileSwitches();
}

void BuildDivxOptions() {
  const std::string conf = ThisJob().workDir + "divx.conf";
  ComposeDivxOptions();
  std::FILE* file = CreateFileAnew(conf);
  if (file) {
    const std::string bytes = DivxConfHeader() + ThisJob().divxOptions;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const char* name =
      IsOneOf(ThisJob().encodingModeCode,
              {ModeFastFirstPass, ModeSecondPass, ModeOnePass, ModeFieldQuantizer, ModeSpinQuantizer})
          ? "movie.conf"
      : IsOneOf(ThisJob().encodingModeCode, {ModeDivxSampleFirstPass, ModeDivxSampleSecondPass, ModeDivxSampleOnePass,
                                             ModeDivxSampleFieldQuantizer, ModeDivxSampleSpinQuantizer})
          ? "resmovie.conf"
          : nullptr;
  if (!name) return;
  DeleteFile(ThisJob().workDir + name);
  RenameFile(conf, ThisJob().workDir + name);
}

void BuildDivx264CommandLine() {
  ThisJob().divx264Options = " ";
  ComputeVideoBitrate(BitrateVariant::Divx264Builder);
  ThisJob().divx264Options += " -threads " + WholeNumberText(ProcessorCount() * 1.5) + " ";
  ThisJob().divx264Options += " -br " + ThisJob().videoBitrate + " ";
  const std::string& code = ThisJob().encodingModeCode;
  if (IsOneOf(code, {ModeSample, ModeDivx264OnePass, ModeDivx264SecondPass})) {
    ThisJob().divx264Options += "-aqo " + Divx264Tag("aqo") + " ";
  } else if (code == ModeDivx264FirstPass) {
    const std::string turbo = Divx264Tag("turbo");
    if (turbo == "true")
      ThisJob().divx264Options += "-aqo 0 ";
    else if (turbo == "false")
      ThisJob().divx264Options += "-aqo " + Divx264Tag("aqo") + " ";
  }
  ThisJob().divx264Options += "-I " + Divx264Tag("gop") + " ";
  ThisJob().divx264Options += "-ref " + Divx264Tag("ref") + " ";
  const std::string bframes = Divx264Tag("NbBframes");
  ThisJob().divx264Options += "-bf " + bframes + " ";
  if (ReadWholeNumber(bframes) > 0) {
    if (Divx264Tag("bpyramid") == "true")
      ThisJob().divx264Options += "-pyramid -bref ";
    else if (Divx264Tag("bref") == "true")
      ThisJob().divx264Options += "-bref ";
  }
  if (JobChoices().deinterlacer == "Leave Interlaced") {
    if (ThisJob().fieldOrder == "0")
      ThisJob().divx264Options += "-bff -fmode 1 ";
    else if (ThisJob().fieldOrder == "1")
      ThisJob().divx264Options += "-tff -fmode 1 ";
  }
  const std::string sample =
      Quoted(ThisJob().workDir + "resmovie.avs") + " -o " + Quoted(ThisJob().workDir + "resmovie.264");
  const std::string movie = Quoted(ThisJob().workDir + "movie.avs") + " -o " + Quoted(ThisJob().workDir + "movie.264");
  if (code == ModeSample)
    ThisJob().divx264Options += "-i " + sample;
  else if (code == ModeDivx264OnePass)
    ThisJob().divx264Options += "-i " + movie;
  else if (code == ModeDivx264FirstPass)
    ThisJob().divx264Options += "-npass 1 -i " + movie;
  else if (code == ModeDivx264SecondPass)
    ThisJob().divx264Options += "-npass 2 -i " + movie;
}

}  // namespace tolvana
