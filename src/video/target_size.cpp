#include "video/target_size.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

struct SizePreset {
  const char* text;
  const char* fileSizeMb;
  int slices;
  int mediaSizeMb;
};

constexpr SizePreset sizePresets[] = {
    {"1/4 CD", "175", 1, 700},
    {"1/2 CD", "350", 1, 700},
    {"1 CD", "700", 1, 700},
    {"2 CD", "700", 2, 700},
    {"3 CD", "700", 3, 700},
    {"1 DVD-R", "4479", 1, 4479},
    {"1/3 DVD-R", "1485", 1, 4479},
    {"1/4 DVD-R", "1115", 1, 4479},
    {"1/5 DVD-R", "890", 1, 4479},
    {"1/6 DVD-R", "743", 1, 4479},
    {"Don't care about size", "32000", 1, 32000},
};

// The CRF/CQ field for an unlimited size, by codec; other codecs keep theirs.
struct UnlimitedRateValue {
  const char* codec;
  const char* value;
};
constexpr UnlimitedRateValue unlimitedRateValues[] = {{"X264", "20"}, {"XviD", "2"}, {"DivX", "3"}};

void ApplyUnlimitedSize() {
  const std::string codec = JobChoices().encoder;
  for (const UnlimitedRateValue& row : unlimitedRateValues)
    if (codec == row.codec) ChangeJobChoice(GadgetCrfTestValue, &JobSettings::crfTestValue, row.value);
  ChangeJobChoice(GadgetAutoAdjustCrf, &JobSettings::autoAdjustCrf, false);
  ChangeJobChoice(GadgetMultipleAutoresize, &JobSettings::multipleAutoresize, false);
  gui::SetText(StatusBarMain, "Don't use Automatic Width. It's a waste of time with Unlimited files size.");
}

void SameAsSource() {
  TargetSize& size = ThisJob().size;
  // A missing source counts as 0 bytes.
  const std::int64_t bytes = std::max<std::int64_t>(FileSize(ThisJob().source.sourcePath), 0);
  size.fileSizeMbText = std::to_string(static_cast<long long>(std::llround(bytes / 1024.0 / 1024.0)));
  size.sliceCount = 1;
  size.mediaSizeMb = static_cast<int>(bytes / 1024 / 512);
}

}  // namespace

void ComputeTargetSize() {
  TargetSize& size = ThisJob().size;
  const std::string preset = JobChoices().sizePreset;
  bool found = false;
  for (const SizePreset& row : sizePresets) {
    if (preset != row.text) continue;
    size.fileSizeMbText = row.fileSizeMb;
    size.sliceCount = row.slices;
    size.mediaSizeMb = row.mediaSizeMb;
    found = true;
  }
  if (preset == "Same as Source") {
    SameAsSource();
  } else if (!found) {
    // A typed number of MB, for as many files as the file count says.
    size.fileSizeMbText = preset;
    const int count = ReadWholeNumber(JobChoices().fileCount);
    size.sliceCount = count != 0 ? count : 1;
    size.mediaSizeMb = ReadWholeNumber(preset);
  }
  if (preset == "Don't care about size") ApplyUnlimitedSize();

  const std::int64_t totalMb = std::int64_t{ReadWholeNumber(size.fileSizeMbText)} * size.sliceCount;
  size.totalSizeMbText = std::to_string(static_cast<long long>(totalMb));
  size.targetSizeBytes =
      static_cast<float>(static_cast<double>(ReadWholeNumber(size.totalSizeMbText)) * 1024.0 * 1024.0);
}

}  // namespace tolvana
