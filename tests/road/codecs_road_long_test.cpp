// The other plans and containers of the video codecs besides x264 (one job
// for each codec runs by default: codecs_road_test.cpp). AVI's own muxers are
// another's matter: in AVI the encoder's file of the work folder is read.
#include "road/codecs_road.h"

namespace tolvana::testing {
namespace {

TEST_P(CodecRoadTest, MakesTheMovieWithTheChosenCodec) { RunCase(GetParam()); }

CodecRoadCase Case(const char* what, std::vector<std::string> choices, const char* movie, const char* codec,
                   double percent, bool window = true) {
  CodecRoadCase c{what, std::move(choices), movie, codec, percent};
  c.sizeWindow = window;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    LongCodecs, CodecRoadTest,
    ::testing::Values(
        // One pass meets its bitrate only roughly on 10 s (libxvidcore's
        // one-pass control settles over hundreds of frames), and the job's size
        // window is narrower: the encode is read from the work folder.
        Case("XviD, one pass, the encode for MP4",
             {"Container=MP4", "Set encoding mode=XviD", "Encoding Profiles=1_Pass_Bitrate.xml"}, "temp/movie.m4v",
             "mpeg4", 20),
        Case("XviD, constant quantizer, in MKV",
             {"Set encoding mode=XviD", "Encoding Profiles=Constant_Quality.xml", "Width=480"}, "movie.mkv", "mpeg4", 0,
             false),
        Case("XviD, two passes with a matrix, in MKV",
             {"Set encoding mode=XviD", "Encoding Profiles=2_Pass_Balanced.xml", "Matrix=HVS.xcm"}, "movie.mkv",
             "mpeg4", 3),
        Case("XviD, two passes, in MP4",
             {"Container=MP4", "Set encoding mode=XviD", "Encoding Profiles=2_Pass_Balanced.xml"}, "movie.mp4",
             "mpeg4", 3),
        Case("XviD, two passes, the encode in AVI",
             {"Container=AVI", "Set encoding mode=XviD", "Encoding Profiles=2_Pass_Balanced.xml"}, "temp/movie.avi",
             "mpeg4", 3),
        Case("DivX, one pass, the encode for MP4",
             {"Container=MP4", "Set encoding mode=DivX", "Encoding Profiles=1_Pass_Bitrate.xml"}, "temp/movie.avi",
             "mpeg4", 15),
        Case("DivX, two passes, in MP4",
             {"Container=MP4", "Set encoding mode=DivX", "Encoding Profiles=2_Pass_Balanced.xml"}, "movie.mp4",
             "mpeg4", 3),
        Case("DivX, two passes, the encode in AVI",
             {"Container=AVI", "Set encoding mode=DivX", "Encoding Profiles=2_Pass_Balanced.xml"}, "temp/movie.avi",
             "mpeg4", 3),
        Case("DivX264, two passes, in MP4",
             {"Container=MP4", "Set encoding mode=DivXH264", "Encoding Profiles=2_Pass_Balanced.xml"}, "movie.mp4",
             "h264", 3),
        // 10 s: the bitrate divides by 11 whole seconds, so the movie lies about 9 % under its target.
        Case("WMV, two passes, in WMV",
             {"Container=WMV", "Set encoding mode=WMV", "Encoding Profiles=2_Pass_WMV9.xml"}, "movie.wmv",
             "wmv2", 0, false)));

}  // namespace
}  // namespace tolvana::testing
