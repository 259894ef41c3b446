#pragma once
// The encoder tests' tools: those of the laid-out program folder, with no
// pause after the script player; work and output folders stay the test's own.
#include <cstdlib>

#include "app/profile_editor.h"
#include "app/state/globals.h"
#include "audio/track_encoders.h"
#include "avisynth/avisynth_globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {

inline void UseProgramFolderTools() {
  appDir = DistPath("");
  toolsDir = appDir + "exe/";
  beSweetDir = toolsDir + "BeSweet/";
  matroskaDir = toolsDir + "matroska/";
  setenv("TOLVANA_APPDIR", DistPath("").c_str(), 1);
  encoderSettleMilliseconds = 0;
}

}  // namespace tolvana::testing
