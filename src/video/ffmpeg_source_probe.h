#pragma once
// The source properties that the ffmpeg encodes of the source file need,
// read again from the source with MediaInfo.
namespace tolvana {

// Runs MediaInfo's full report of sourcePath through ffmpeglenght.bat (and its
// hidden launcher) into frame.txt and waits for it; refreshes sourceAspect,
// frameCountText, fpsText, sourceHeightText and sourceWidthText from the
// report's lines (a value the report lacks stays as it was), then writes the
// aspects "4:3", "16:9" and "1:1" as the numbers 1.3333, 1.7777 and 1.
// durationSeconds is not recomputed. Logs nothing.
void ProbeFfmpegSource();

}  // namespace tolvana
