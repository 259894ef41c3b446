#pragma once
// The source properties read from MediaInfo alone (its plain report of the
// source): frame count, frame rate, picture size and display aspect, and the
// duration that follows from them. Used by the job, the preview and the
// control reactions of the main window.
#include <cstdint>
#include <string>

#include "job/intake/mediainfo_report.h"

namespace tolvana {

// Unless sourceExtension is "d2v" or "avs": runs MediaInfo on sourcePath (in
// appDir) and sets sourceAspect (normalised), sourceWidthText,
// sourceHeightText, frameCountText and fpsText from its report (a value not
// in the report stays as it was). In every case durationSeconds follows.
// The report read ("" when MediaInfo did not run).
std::string ReadSourcePropertiesWithMediaInfo();

// Stores the values a MediaInfo reading found: aspect to sourceAspect, width
// and height to sourceWidthText and sourceHeightText, frame count and rate to
// frameCountText and fpsText; a value not found stays as it was.
void ApplyPictureValues(const PictureValues& values);

// The integer part of frames / frame rate, plus 1 (the frame count read as a
// whole number, the rate as a decimal). A rate of 0 or less, which gives no
// length, counts as a length of 0 seconds.
std::int32_t DurationSecondsOf(const std::string& frameCount, const std::string& fps);

}  // namespace tolvana
