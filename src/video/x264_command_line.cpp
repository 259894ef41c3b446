/*
 * Builds the option text for one x264 run from a table. BuildX264CommandLine looks up the job's
 * mode code and sends the rows of optionRows in order through ApplyRow, which skips those that do
 * not suit the pass and appends the rest to the text in a Build. Values come from profile tags,
 * from the user's choices and from the job's record, so the mode code and the bitrate or rate
 * factor it calls for must be set beforehand. Each tag read passes through the record's
 * profileTagValue and overwrites it.
 */
#include "video/x264_command_line.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/number_texts.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/encoding_mode_codes.h"
#include "video/profile_tags.h"
#include "video/video_bitrate.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

namespace {

// Which runs an option belongs to: the fast first pass (ModeFastFirstPass) drops
// the slow options and adds cheap ones in their place.
enum class Scope { Always, NotFast, FastOnly };

// How a row becomes text. Fixed and Special rows read no tag in ApplyRow; the others compare or
// copy the tag's value. Leaving out a default is the work of the IsNot rules: with "16" as `a`, a
// MERange of 16 adds nothing and 24 adds "--merange 24 ".
enum class Rule {
  Fixed,       // the text
  Value,       // the text, the value and a blank
  Is,          // the text when the value is `a` (or `b`)
  IsNotValue,  // the text, the value and a blank when the value is neither `a` nor `b`
  IsNotFlag,   // the text when the value is neither `a` nor `b`
  FreeText,    // the value and a blank, unless it is "true", "false" or ""
  Special,     // built by `build`
};

// The state handed from row to row. `mode` is null when the mode code is unknown; the run then
// gets no rate control and counts as not fast.
struct Build {
  const EncodingModeCode* mode;
  bool fast;
  std::string text;
};

// The fields a row needs depend on its rule: Special calls `build` without a null check, and the
// comparing rules need `a`, while `b` may be null. A text has to end in a blank, because the next
// option is appended directly to it.
struct OptionRow {
  Scope scope;
  Rule rule;
  const char* tag;  // profile tag read for the row (nullptr: none)
  const char* text;
  const char* a;
  const char* b;
  bool clearFirst;  // an optional tag: cleared before the read, so that an absent tag counts as ""
  void (*build)(Build&);
};

// Keeps a path with blanks together as one argument.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Returns a copy, since the next read overwrites the shared field; this lets DeblockFilter hold
// two tags at once.
std::string Tag(const char* tag) {
  ReadX264ProfileTag(tag);
  return ThisJob().profileTagValue;
}

// Writes the mode's prefix, one value and then either the statistics switch or the mode's own
// tail. An unknown mode, or one without a value, writes nothing at all, prefix included.
void RateControl(Build& b) {
  if (!b.mode || b.mode->x264Value == X264RateValue::None) return;
  std::string value;
  switch (b.mode->x264Value) {
    // Already returned above; the case only completes the switch.
    case X264RateValue::None:
      return;
    case X264RateValue::Bitrate:
      value = ThisJob().videoBitrate;
      break;
    case X264RateValue::ProfileQuantizer:
      value = Tag("BitrateQuantizer");
      break;
    // Without a prediction the profile's own value is used, so that the prefix does not stand
    // without a number.
    case X264RateValue::PredictedCrf:
      value = !ThisJob().predictedCrf.empty() ? ThisJob().predictedCrf : Tag("BitrateQuantizer");
      break;
    // Takes the stored value as it is, while the QualitySpin case below computes it afresh and
    // stores it.
    case X264RateValue::QualityQuantizer:
      value = ThisJob().qualityQuantizer;
      break;
    case X264RateValue::QualitySpin:
      // The rate factor falls as quality rises: 60 gives 40 - 60 / 4 = 25, and 100 gives 15.
      ThisJob().qualityQuantizer = X264RateFactorFromQuality(ReadWholeNumber(JobChoices().quality));
      value = ThisJob().qualityQuantizer;
      break;
    case X264RateValue::CrfTestValue:
      value = JobChoices().crfTestValue;
      break;
    case X264RateValue::ConstantQuality:
      value = JobChoices().cqQuantizer;
      break;
  }
  // The statistics switch replaces the tail and brings its own blanks on both sides.
  b.text += b.mode->x264Prefix + value + (b.mode->x264Stats ? X264StatsSwitch() : std::string(b.mode->x264Tail));
}

// Both values go into a single argument: 1 and -1 give "--filter 1,-1 ".
void DeblockFilter(Build& b) {
  const std::string alpha = Tag("AlphaDeblock");
  const std::string beta = Tag("BetaDeblock");
  b.text += "--filter " + alpha + "," + beta + " ";
}

// The profile holds the blur in tenths; x264 gets whole numbers.
void QuantBlur(Build& b) {
  const std::string v = Tag("TempQuantBlur");
  // The division drops the remainder: "25" gives "--qblur 2 " and "5" gives "--qblur 0 ", while
  // "0" itself adds no option.
  if (v != "0") b.text += "--qblur " + std::to_string(ReadWholeNumber(v) / 10) + " ";
}

bool LeaveInterlaced() { return JobChoices().deinterlacer == "Leave Interlaced"; }

// Holds back when the user leaves the source interlaced, because KeptInterlaced writes the switch
// in that case; this way the two rows never both add it.
void ProfileInterlaced(Build& b) {
  const std::string v = Tag("Interlaced");
  if (!LeaveInterlaced() && v == "true") b.text += "--interlaced ";
}

void KeptInterlaced(Build& b) {
  if (LeaveInterlaced()) b.text += "--interlaced ";
}

void Partitions(Build& b) {
  // The two arrays run in parallel, tag to x264 name, and the loop's count of 5 must match their
  // length.
  static constexpr const char* tags[] = {"P8x8mv", "B8x8mv", "I4x4mv", "I8x8mv", "P4x4mv"};
  static constexpr const char* names[] = {"p8x8", "b8x8", "i4x4", "i8x8", "p4x4"};
  std::string list;
  for (int i = 0; i < 5; ++i) {
    if (Tag(tags[i]) != "true") continue;
    if (!list.empty()) list += ",";
    list += names[i];
  }
  // With P8x8mv and I4x4mv set to "true" the list is "p8x8,i4x4". With none set the option is left
  // out, which leaves the choice to x264.
  if (!list.empty()) b.text += "--partitions " + list + " ";
}

void Threads(Build& b) {
  const int threads = JobChoices().threads;
  // 0 lets x264 choose the number and adds the input thread; 4 gives "--threads 4 " without it.
  b.text += threads == 0 ? std::string("--threads auto --thread-input ") : "--threads " + std::to_string(threads) + " ";
}

// Judges the text, not a number: only "0" and an empty text count as not set.
bool SpinSet(const std::string& text) { return text != "0" && !text.empty(); }

// The AQ spins win over the profile when both are set.
void AdaptiveQuant(Build& b) {
  // Mode and strength are taken as a pair; if one of the spins is not set, both values come from
  // the profile.
  if (SpinSet(JobChoices().aqModeText) && SpinSet(JobChoices().aqStrengthText)) {
    // The strength spin holds tenths, so 12 becomes 1.2.
    b.text += "--aq-mode " + std::to_string(JobChoices().aqMode) + " " + "--aq-strength " +
              DecimalText(static_cast<float>(JobChoices().aqStrength / 10.0), 2) + " ";
    return;
  }
  // In the profile "false" means that the option is left out; mode and strength are judged
  // separately.
  const std::string mode = Tag("aq-mode");
  if (mode != "false") b.text += "--aq-mode " + mode + " ";
  const std::string strength = Tag("aq-strength");
  if (strength != "false") b.text += "--aq-strength " + strength + " ";
}

// The spin holds tenths; 0 leaves the choice to the profile.
void PsychoVisual(Build& b) {
  if (JobChoices().psyRd != 0) {
    // A spin text of "8" becomes 0.8.
    const double value = static_cast<float>(ReadWholeNumber(JobChoices().psyRdText) / 10.0);
    b.text += "--psy-rd " + DecimalText(value, 3) + " ";
    return;
  }
  const std::string v = Tag("psy-rd");
  // A profile may hold a plain switch or a strength: "true" stands for 1.0, "false" adds nothing,
  // and other values are handed on as they are.
  if (v == "true")
    b.text += "--psy-rd 1.0 ";
  else if (v != "false")
    b.text += "--psy-rd " + v + " ";
}

// The pixel aspect of an anamorphic encode, computed in single precision.
std::string AnamorphicSar() {
  const float f = ThisJob().ituResizeFactor;
  const float w = static_cast<float>(ReadWholeNumber(ThisJob().croppedWidthText));
  const float h = static_cast<float>(ReadWholeNumber(ThisJob().croppedHeightText));
  // Any other source aspect keeps 1 to 1, so that only the crop, the output size and the line
  // count shape the result.
  float across = 1;
  float down = 1;
  if (ThisJob().source.sourceAspect == "16:9") {
    across = 32;
    down = 27;
  } else if (ThisJob().source.sourceAspect == "4:3") {
    across = 8;
    down = 9;
  }
  // The resize factor stands in both products and cancels out of the ratio, as long as it is not
  // zero. The pair is handed over without being reduced.
  float n = f * across * static_cast<float>(ThisJob().outputHeight) * w;
  const float d = f * down * h * ThisJob().outputWidth;
  // The pixel shapes above belong to 480 lines, and 576 / 480 = 1.2 corrects them. With a 16:9
  // source, factor 1, and both crop and output at 720x576, this gives 15925248:11197440, which is
  // 64:45.
  if (ThisJob().source.sourceHeightText == "576") n = n * 1.2f;
  return WholeNumberText(n) + ":" + WholeNumberText(d);
}

void SampleAspect(Build& b) {
  // One aspect is written in every case, by rank: the profile's, then the typed one, then the
  // computed one of an anamorphic encode, then 1:1.
  const std::string v = Tag("Sar");
  if (v != "false") {
    b.text += "--sar " + v + " ";
    return;
  }
  const std::string typed = JobChoices().sar;
  if (!typed.empty())
    b.text += " --sar " + typed + " ";
  else if (JobChoices().anamorphic)
    b.text += " --sar " + AnamorphicSar() + " ";
  else
    b.text += " --sar 1:1 ";
}

void QuantMatrix(Build& b) {
  const std::string matrix = JobChoices().matrix;
  // "." and ".." are the folder's own entries, not matrix files, so they count as no choice, like
  // "NONE" and an empty text.
  if (matrix == "NONE" || matrix.empty() || matrix == "." || matrix == "..") return;
  b.text += "--cqmfile " + Quoted(appDir + "profiles/X264-profiles/matrix/" + matrix) + " ";
}

// The typed options go in as they are and stand last; x264 reads its options in order, so one
// repeated here replaces the earlier setting.
void CustomOptions(Build& b) {
  const std::string custom = JobChoices().customOptions;
  if (!custom.empty()) b.text += "  " + custom + " ";
}

using S = Scope;
using R = Rule;

// The options in the order x264 gets them; the values compared are x264's
// defaults, as texts, so that a line holds only what the profile changes.
const OptionRow optionRows[] = {
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, RateControl},             // 1
    {S::FastOnly, R::Fixed, nullptr, "--ref 1 ", nullptr, nullptr, false, nullptr},              // 2
    {S::Always, R::Fixed, nullptr, "--progress ", nullptr, nullptr, false, nullptr},             // 3
    {S::Always, R::Value, "KeyframeInterval", "--keyint ", nullptr, nullptr, false, nullptr},    // 4
    {S::Always, R::Value, "NbBframes", "--bframes ", nullptr, nullptr, false, nullptr},          // 5
    {S::Always, R::Value, "MinQuantizer", "--qpmin ", nullptr, nullptr, false, nullptr},         // 6
    {S::Always, R::Value, "MaxQuantizer", "--qpmax ", nullptr, nullptr, false, nullptr},         // 7
    {S::Always, R::Is, "PSNRCalculation", "--no-psnr ", "false", nullptr, false, nullptr},       // 8
    {S::Always, R::Is, "noFastPSkip", "--no-fast-pskip ", "true", nullptr, false, nullptr},      // 9
    {S::Always, R::IsNotValue, "NoiseReduction", "--nr ", "0", nullptr, false, nullptr},         // 10
    {S::NotFast, R::IsNotFlag, "MixedRefs", "--mixed-refs ", "false", nullptr, false, nullptr},  // 11
    {S::NotFast, R::IsNotValue, "X264Trellis", "--trellis ", "0", "false", false, nullptr},      // 12
    {S::NotFast, R::Value, "NbRefFrames", "--ref ", nullptr, nullptr, false, nullptr},           // 13
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, DeblockFilter},           // 14
    {S::FastOnly, R::Fixed, nullptr, "--subme 2 ", nullptr, nullptr, false, nullptr},            // 15
    {S::NotFast, R::IsNotValue, "SubPelRefinement", "--subme ", "5", nullptr, false, nullptr},   // 16
    {S::Always, R::IsNotValue, "MaxQuantDelta", "--qpstep ", "4", nullptr, false, nullptr},      // 17
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, QuantBlur},               // 18
    {S::Always, R::Is, "BframePredictionMode", "--direct none ", "0", nullptr, false, nullptr},  // 19
    {S::Always, R::Is, "BframePredictionMode", "--direct spatial ", "1", nullptr, false, nullptr},
    {S::Always, R::Is, "BframePredictionMode", "--direct temporal ", "2", nullptr, false, nullptr},
    {S::Always, R::Is, "BframePredictionMode", "--direct auto ", "3", nullptr, false, nullptr},
    {S::Always, R::IsNotValue, "VBVBufferSize", "--vbv-bufsize ", "-1", nullptr, false, nullptr},  // 20
    {S::Always, R::IsNotValue, "VBVMaxBitrate", "--vbv-maxrate ", "-1", nullptr, false, nullptr},  // 21
    {S::NotFast, R::Value, "METype", "--me ", nullptr, nullptr, false, nullptr},                   // 22
    {S::FastOnly, R::Fixed, nullptr, "--me dia ", nullptr, nullptr, false, nullptr},
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, ProfileInterlaced},              // 23
    {S::Always, R::IsNotFlag, "pre-scenecut", "--pre-scenecut ", "false", nullptr, false, nullptr},     // 24
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, KeptInterlaced},                 // 25
    {S::Always, R::Is, "SSIMCalculation", "--no-ssim ", "false", nullptr, false, nullptr},              // 26
    {S::Always, R::IsNotValue, "Level", "--level ", "false", nullptr, false, nullptr},                  // 27
    {S::Always, R::IsNotValue, "MERange", "--merange ", "16", nullptr, false, nullptr},                 // 28
    {S::Always, R::IsNotValue, "MinGOPSize", "--min-keyint ", "25", nullptr, false, nullptr},           // 29
    {S::Always, R::IsNotValue, "IPFactor", "--ipratio ", "1.4", nullptr, false, nullptr},               // 30
    {S::Always, R::IsNotValue, "PBFactor", "--pbratio ", "1.3", nullptr, false, nullptr},               // 31
    {S::Always, R::IsNotValue, "ChromaQPOffset", "--chroma-qp-offset ", "0", nullptr, false, nullptr},  // 32
    {S::Always, R::IsNotValue, "VBVInitialBuffer", "--vbv-init ", "0.9", nullptr, false, nullptr},      // 33
    {S::Always, R::IsNotValue, "BitrateVariance", "--ratetol ", "1.0", nullptr, false, nullptr},        // 34
    {S::Always, R::IsNotValue, "QuantCompression", "--qcomp ", "0.6", nullptr, false, nullptr},         // 35
    {S::Always, R::IsNotValue, "TempComplexityBlur", "--cplxblur ", "20", nullptr, false, nullptr},     // 36
    {S::Always, R::IsNotValue, "TempQuanBlurCC", "--qblur ", "0.5", nullptr, false, nullptr},           // 37
    {S::Always, R::IsNotValue, "SCDSensitivity", "--scenecut ", "40", nullptr, false, nullptr},         // 38
    {S::Always, R::IsNotValue, "BframeBias", "--b-bias ", "0", nullptr, false, nullptr},                // 39
    {S::Always, R::Is, "Deblock", "--nf ", "false", nullptr, false, nullptr},                           // 40
    {S::Always, R::Is, "Cabac", "--no-cabac ", "false", nullptr, false, nullptr},                       // 41
    {S::NotFast, R::Is, "WeightedBPrediction", "--weightb ", "true", nullptr, false, nullptr},          // 42
    {S::Always, R::Is, "AdaptiveBFrames", "--b-adapt 1 ", "true", "1", false, nullptr},                 // 43
    {S::Always, R::Is, "AdaptiveBFrames", "--b-adapt 0 ", "false", "0", false, nullptr},
    {S::Always, R::Is, "AdaptiveBFrames", "--b-adapt 2 ", "2", nullptr, false, nullptr},
    {S::Always, R::Is, "BFramePyramid", "--b-pyramid ", "true", nullptr, false, nullptr},                // 44
    {S::Always, R::Is, "ChromaME", "--no-chroma-me ", "false", nullptr, false, nullptr},                 // 45
    {S::Always, R::IsNotValue, "deadzone-inter", "--deadzone-inter ", "true", "false", false, nullptr},  // 46
    {S::Always, R::IsNotValue, "deadzone-intra", "--deadzone-intra ", "true", "false", false, nullptr},  // 47
    {S::NotFast, R::Special, nullptr, nullptr, nullptr, nullptr, false, Partitions},                     // 48
    {S::NotFast, R::Is, "AdaptiveDCT", "--8x8dct ", "true", nullptr, false, nullptr},                    // 49
    {S::FastOnly, R::Fixed, nullptr, "--partitions none ", nullptr, nullptr, false, nullptr},            // 50
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, Threads},                         // 51
    {S::Always, R::Is, "aud", "--aud ", "true", nullptr, true, nullptr},                                 // 52
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, AdaptiveQuant},                   // 53
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, PsychoVisual},                    // 54
    {S::Always, R::IsNotFlag, "NoDCTDecimate", "--no-dct-decimate ", "false", nullptr, false, nullptr},  // 55
    {S::Always, R::IsNotValue, "fpel-cmp", "--fpel-cmp ", "false", nullptr, false, nullptr},             // 56
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, SampleAspect},                    // 57
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, QuantMatrix},                     // 58
    {S::Always, R::FreeText, "extra1", nullptr, nullptr, nullptr, true, nullptr},                        // 59
    {S::Always, R::FreeText, "extra2", nullptr, nullptr, nullptr, true, nullptr},
    {S::Always, R::FreeText, "extra3", nullptr, nullptr, nullptr, true, nullptr},
    {S::Always, R::FreeText, "extra4", nullptr, nullptr, nullptr, true, nullptr},
    {S::Always, R::Special, nullptr, nullptr, nullptr, nullptr, false, CustomOptions},  // 60
};

// `a` must not be null, as it is compared unconditionally; a null `b` means that there is no
// second value.
bool Matches(const std::string& v, const OptionRow& row) { return v == row.a || (row.b && v == row.b); }

// Adds the text of one row, or nothing. Scope is checked first, so a row that does not apply reads
// no tag. The fast first pass thus gets "--ref 1 " where other runs get the profile's NbRefFrames.
void ApplyRow(const OptionRow& row, Build& b) {
  if (row.scope == Scope::NotFast && b.fast) return;
  if (row.scope == Scope::FastOnly && !b.fast) return;
  // Special and Fixed rows must leave before the tag read below, since they carry no tag.
  if (row.rule == Rule::Special) {
    row.build(b);
    return;
  }
  if (row.rule == Rule::Fixed) {
    b.text += row.text;
    return;
  }
  // Without this, an optional tag missing from the profile could pass off the value of the tag
  // read before it as its own.
  if (row.clearFirst) ThisJob().profileTagValue.clear();
  const std::string v = Tag(row.tag);
  switch (row.rule) {
    case Rule::Value:
      b.text += row.text + v + " ";
      break;
    // Several rows may share one tag with different values: of the four rows for
    // BframePredictionMode at most one adds its text, and a value outside 0 to 3 adds none.
    case Rule::Is:
      if (Matches(v, row)) b.text += row.text;
      break;
    case Rule::IsNotValue:
      if (!Matches(v, row)) b.text += row.text + v + " ";
      break;
    // Here the value itself is not written: whatever differs from `a` and `b` switches the option
    // on.
    case Rule::IsNotFlag:
      if (!Matches(v, row)) b.text += row.text;
      break;
    // The tag holds complete options; "true" and "false" are not options and are dropped.
    case Rule::FreeText:
      if (v != "true" && v != "false" && !v.empty()) b.text += v + " ";
      break;
    // Both have returned above and are listed only to complete the switch.
    case Rule::Fixed:
    case Rule::Special:
      break;
  }
}

}  // namespace

// The blanks at both ends let it follow a value directly and be followed by the next option. The
// path depends on the work folder alone, so all passes of a job that use the switch share one
// statistics file.
std::string X264StatsSwitch() { return " --stats " + Quoted(ThisJob().workDir + ".stats") + " "; }

void BuildX264CommandLine() {
  // The text begins with a blank so that it can stand right behind what precedes it on the command
  // line.
  Build b{FindEncodingModeCode(ThisJob().encodingModeCode), false, " "};
  // The null test comes first, because an unknown code has no entry to ask.
  b.fast = b.mode && b.mode->fastFirstPass;
  for (const OptionRow& row : optionRows) ApplyRow(row, b);
  // Replaces the whole text, so nothing of an earlier pass remains; each pass needs its own call
  // after its mode code has been set.
  ThisJob().x264Options = b.text;
}

}  // namespace tolvana
