#include "video/size_window_check.h"

#include <string>

#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/number_texts.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {

bool TotalWithinSizeWindow(std::int64_t movieBytes) {
  const double audioBytes = static_cast<double>(ThisJob().audio1SizeBytes) + ThisJob().audio2SizeBytes;
  ThisJob().encodedTotalBytes = static_cast<float>(movieBytes + audioBytes + ThisJob().subtitleSizeBytes / 2.0);
  LogLine("Accepted values are between " + WholeNumberText(ThisJob().sizeWindowLow) + " and " +
          WholeNumberText(ThisJob().sizeWindowHigh) + " bytes (movie+audio)");
  LogLine("Got a file of size: " + std::to_string(static_cast<long long>(movieBytes)) + " bytes + audio size " +
          WholeNumberText(audioBytes) + " bytes (" + WholeNumberText(ThisJob().encodedTotalBytes) + ")");
  return ThisJob().encodedTotalBytes <= ThisJob().sizeWindowHigh &&
         ThisJob().encodedTotalBytes >= ThisJob().sizeWindowLow;
}

}  // namespace tolvana
