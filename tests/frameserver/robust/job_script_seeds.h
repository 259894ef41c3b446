#pragma once
// Scripts of a real job as the program writes them (CR LF line ends), on
// sources that need no media file: BlankClip and ColorBars, and a script
// source (source.avs) that the job's scripts open with Import and
// DirectShowSource. The audio script leaves out Normalize: it measures all
// the sound it is given before it gives any, and a mutated rate can make
// that sound last for days.
#include <span>
#include <string>

namespace tolvana::fs::test {

struct JobScript {
  const char* name;  // the file the program gives it
  const char* text;  // "\n" line ends; WithCrLf (io_test_support.h) makes them the program's
};

std::span<const JobScript> JobScripts();

// The script source the job scripts open: source.avs, beside them.
extern const char* const kSourceScript;

}  // namespace tolvana::fs::test
