#pragma once
// The report that exe/encoder/MediaInfo.exe prints, laid out the way the job
// reads MediaInfo reports, made from the values of Debian's mediainfo
// (its --Full --Output=JSON output).
//
// Sections "General", "Video", "Audio", "Text" (with " #n" when a kind occurs
// more than once), one "Name : value" line per item. Only the video sections
// carry picture size, display aspect, frame rate and frame count, so every
// reading of the report that keeps the last matching line takes the video's
// value; audio and text sections hold nothing that such a reading matches.
// The display aspect is written as the old reports wrote it: "16/9", "4/3",
// "1/1" for a ratio of whole numbers, the bare number ("2.35") for N:1.
//
// Plain report (a bare file path):        Full report (-f, -full, --full):
//   Width              : 720 pixels          Width              : 720
//   Height             : 576 pixels          Width              : 720 pixels
//   Display aspect ratio : 16/9              Height             : 576
//   Frame rate         : 25.000 fps          Height             : 576 pixels
//   FrameCount         : 250                 Display Aspect ratio : 16/9
//                                            Frame rate         : 25.000
//                                            Frame rate         : 25.000 fps
//                                            FrameCount         : 250
// The General section also names the video codecs ("Codecs Video : MPEG-2
// Video"), a transport stream's format ("Format/Info : MPEG-2 Transport
// Stream"), and a file shorter than its header says ("IsTruncated : Yes");
// every MPEG video section names its codec family ("Codec/Family : MPEG-V").
#include <string>
#include <string_view>

namespace tolvana::mediainfo {

enum class ReportKind { Plain, Full };

// The report of one file from mediainfo's JSON text. False, with a message in
// `error`, when the text is not such a document.
bool FormatReport(std::string_view json_text, ReportKind kind, std::string& report, std::string& error);

// The display aspect as the old reports wrote it, from mediainfo's aspect
// text ("16:9" gives "16/9", "2.35:1" gives "2.35"; other texts unchanged).
std::string OldAspectText(std::string_view modern);

}  // namespace tolvana::mediainfo
