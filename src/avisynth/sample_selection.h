#pragma once
// The sample selection of the AutoResize script resmovie.avs: a function that
// keeps runs of 14 frames spread over the movie, so that `percent` per cent
// of it is encoded, and its call.
#include <string>
#include <vector>

namespace tolvana {

// The five lines of the "Comptest" function.
std::vector<std::string> ComptestFunctionLines();

// The call: "Comptest(last,5)" by default; with "Custom %Comp Check" the
// percentage as typed, and no call at all for 100 (the whole movie is the
// sample).
std::vector<std::string> ComptestCallLines(bool customPercent, const std::string& percentText);

// How many of a movie's `frames` that call keeps: the runs of 14 frames at
// the start of every stretch of floor(14 / (percent / 100)) frames (the
// whole movie when the stretch is not longer than a run, or without a call).
int ComptestFrameCount(int frames, bool customPercent, const std::string& percentText);

}  // namespace tolvana
