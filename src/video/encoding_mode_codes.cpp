#include "video/encoding_mode_codes.h"

#include <iterator>

namespace tolvana {

namespace {

using V = X264RateValue;

constexpr EncodingModeCode modeCodes[] = {
    {"999", "one pass at the target bitrate", "--bitrate ", V::Bitrate, false, " ", false},
    {"997", "one pass at the target bitrate, free rate tolerance (x264); constant quantizer (XviD)", "--bitrate ",
     V::Bitrate, false, " --ratetol inf ", false},
    {"998", "constant quantizer from the CRF/CQ field (XviD); from the constant-quality dialog (DivX)", "", V::None,
     false, "", false},
    {"995", "constant quantizer from the quality spin (XviD, DivX)", "", V::None, false, "", false},
    {"100", "constant quantizer from the profile", "--qp ", V::ProfileQuantizer, true, "", false},
    {"101", "rate-factor first pass from the profile", "--pass 1 --crf ", V::ProfileQuantizer, true, "", false},
    {"102", "rate-factor pass with the predicted factor", "--pass 1 --crf ", V::PredictedCrf, true, "", false},
    {"103", "rate factor from qualityQuantizer (x264); one pass at the target bitrate (XviD)", "--pass 1 --crf ",
     V::QualityQuantizer, true, "", false},
    {"104", "rate factor from the quality spin (x264); quantizer test sample (XviD)", "--pass 1 --crf ", V::QualitySpin,
     true, "", false},
    {"105", "rate factor from the CRF/CQ field", "--pass 1 --crf ", V::CrfTestValue, true, "", false},
    {"xcrfunlimited", "constant quality of unlimited size", "--pass 1 --crf ", V::ConstantQuality, true, "", false},
    {"1000", "fast first pass", "--pass 1 --bitrate ", V::Bitrate, true, "", true},
    {"1002", "full-quality first pass", "--pass 1 --bitrate ", V::Bitrate, true, "", false},
    {"1001", "second pass", "--pass 2 --bitrate ", V::Bitrate, true, "", false},
    {"1", "DivX264 sample; XviD sample with the profile's full first pass and turbo", "", V::None, false, "", false},
    // Codes of the DivX and DivX264 builders.
    {"9990", "DivX AutoResize sample, one pass", "", V::None, false, "", false},
    {"10000", "DivX AutoResize sample, first pass", "", V::None, false, "", false},
    {"10010", "DivX AutoResize sample, second pass", "", V::None, false, "", false},
    {"9980", "DivX AutoResize sample, constant quantizer from the CRF/CQ field", "", V::None, false, "", false},
    {"9950", "accepted like 995", "", V::None, false, "", false},
    {"2", "DivX264: one pass of movie.avs", "", V::None, false, "", false},
    {"3", "DivX264: first of two passes", "", V::None, false, "", false},
    {"4", "DivX264: second of two passes", "", V::None, false, "", false},
};

}  // namespace

const EncodingModeCode* EncodingModeCodes(int& count) {
  count = static_cast<int>(std::size(modeCodes));
  return modeCodes;
}

const EncodingModeCode* FindEncodingModeCode(const std::string& code) {
  for (const EncodingModeCode& row : modeCodes)
    if (code == row.code) return &row;
  return nullptr;
}

}  // namespace tolvana
