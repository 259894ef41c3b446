#pragma once
// The working copy of the chosen codec profile, which the profile readers of
// the encoders read during a job.
#include <span>
#include <string>

namespace tolvana {

struct ProfileWorkingCopy {
  const char* encoder;        // exact text of GadgetEncoder
  const char* workingCopy;    // file in appDir
  const char* profileFolder;  // folder under appDir
};

// One row per encoder that has XML profiles.
std::span<const ProfileWorkingCopy> ProfileWorkingCopies();

// Writes appDir + the working copy of the encoder chosen in GadgetEncoder:
// the profile chosen in GadgetProfile copied over it, or, with
// GadgetUseEditedProfile on, the editor's text followed by CR LF. Other
// encoders have no working copy; a failed copy is not reported.
void WriteProfileWorkingCopy();

}  // namespace tolvana
