#pragma once
// The encoding mode codes: the one text (encodingModeCode) by which a caller
// tells a command-line builder which rate control to write. Codes are whole
// texts compared exactly; a code a builder does not know gives its line no
// rate-control part.
#include <string>

namespace tolvana {

// Where the x264 rate-control value comes from.
enum class X264RateValue {
  None,              // the code writes no x264 rate control
  Bitrate,           // videoBitrate
  ProfileQuantizer,  // the profile's "BitrateQuantizer"
  PredictedCrf,      // predictedCrf, else the profile's "BitrateQuantizer"
  QualityQuantizer,  // qualityQuantizer
  QualitySpin,       // the quality spin as a rate factor (also kept in qualityQuantizer)
  CrfTestValue,      // the text of the CRF/CQ field
  ConstantQuality,   // cqQuantizer of the constant-quality dialog
};

// What a code makes a builder's encode aim at.
enum class RateAim {
  None,             // the builder writes no rate control for the code
  TargetBitrate,    // videoBitrate: the movie is made to fill the target size
  ConstantQuality,  // a quantizer or a rate factor: the size is what it comes to
};

// The builders that read the codes; each gives a code its own meaning.
enum class ModeCodeBuilder { X264, Xvid, Divx, Divx264 };

struct EncodingModeCode {
  const char* code;
  const char* meaning;
  // What the code aims at in each builder.
  RateAim x264Aim;
  RateAim xvidAim;
  RateAim divxAim;
  RateAim divx264Aim;
  // The x264 rate control: prefix + value + (the statistics switch, or the tail).
  const char* x264Prefix;
  X264RateValue x264Value;
  bool x264Stats;        // followed by " --stats " and the quoted statistics file
  const char* x264Tail;  // followed by this text when there is no statistics switch
  bool fastFirstPass;    // the x264 line drops the slow options of a first pass
};

// Every code, in one table.
const EncodingModeCode* EncodingModeCodes(int& count);
// The row of a code; nullptr for a code no builder knows.
const EncodingModeCode* FindEncodingModeCode(const std::string& code);
// What `code` makes `builder`'s encode aim at (None for an unknown code).
RateAim RateAimOf(ModeCodeBuilder builder, const std::string& code);
// The builder of the codec chosen in the window (GadgetEncoder text);
// false for a codec whose runner sets no code (WMV, HCenc, VFW).
bool ModeCodeBuilderOf(const std::string& codec, ModeCodeBuilder& builder);

}  // namespace tolvana
