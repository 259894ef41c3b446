#pragma once
// The shared globals of the video encoding: target size and bitrate, the
// size window of the constant-quality encodes, the profile tag read last, the
// mode code handed to the command-line builders, the x264 option text,
// statistics and failure, and the switches of the ffmpeg encodes (the name
// and size of the encoded video are the job's record's). The job thread
// writes most of them; the window reads some (the target size, the command
// line preview). Nothing locks them (one job at a time).
#include <cstdint>
#include <string>

namespace tolvana {

// ---- target size and bitrate ----
extern std::string fileSizeMbText;   // size of one output file in MB
extern int mediaSizeMb;              // capacity of the chosen medium in MB
extern std::string totalSizeMbText;  // whole output in MB, an integer text
extern float targetSizeBytes;        // whole output in bytes
extern std::string videoBitrate;     // kbit/s as a whole number (bit/s for DivX)
extern float sizeWindowLow;          // accepted total output size in bytes, lowest
extern float sizeWindowHigh;         // and highest (movie + audio + half the subtitles)

// ---- profiles and mode codes ----
extern std::string profileTagValue;   // value of the profile tag read last
extern std::string encodingModeCode;  // rate-control code for the next build
extern std::string predictedCrf;      // rate factor predicted by the rate-factor search ("" = none)

// ---- x264 ----
extern std::string x264Options;      // option text of the last build (begins with a blank)
extern std::string x264StatsText;    // statistics lines of the last run, each after an LF
extern std::string textLine;         // argument text that RunX264 passes to x264
extern std::string x264FailureText;  // why the last x264 run failed: first error line or exit code ("" = none)

// ---- XviD ----
extern std::string xvidOptions;          // option text of the last build (begins with a blank)
extern std::string xvidContainerSwitch;  // "-o ", "-mkv " or "-avi ": how xvid_encraw writes its output
extern std::string xvidTestQuantizer;    // quantizer found by the XviD quantizer search ("" = none)
// Quantizer averages of the search's sample by frame type (xvidIFrameCount
// not 0: a search result that caps the quantizers of the later builds).
extern float xvidIQuantAverage;
extern float xvidPQuantAverage;
extern float xvidBQuantAverage;

// ---- DivX and DivX264 ----
extern std::string divxOptions;     // the DivX option string of divx.conf (begins with a blank)
extern std::string divx264Options;  // the DivX264 arguments (begin with a blank)

// ---- the ffmpeg encodes of the source file ----
extern std::string ffmpegPictureOptions;  // crop, size and deinterlace switches ("" or beginning with a blank)
extern std::string ffmpegAudioOptions;    // audio switches of a format encode ("" or beginning with a blank)

}  // namespace tolvana
