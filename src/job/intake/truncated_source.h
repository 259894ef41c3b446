#pragma once
// A source shorter than its container says: a file cut short in a copy or a
// download. The job goes on with what can be read and warns in its log.
#include <optional>
#include <string>
#include <string_view>

namespace tolvana {

// The seconds of a clock text "hh:mm:ss" or "hh:mm:ss.cc"; std::nullopt for
// any other text ("N/A").
std::optional<double> ClockTextSeconds(std::string_view clock);

// The warning for a source that MediaInfo finds truncated, from ffmpeg's
// report of a stream copy of it (ReadStreamCopyReport): with both lengths
// when ffmpeg read less than the container says, with what is known when it
// cannot tell; "" when all that the container says could be read.
std::string TruncatedSourceWarning(const std::string& source, std::string_view streamCopyReport);

// When the MediaInfo report of the source (ReadSourcePropertiesWithMediaInfo)
// carries the truncation mark: copies the source's streams to nothing with
// ffmpeg and logs TruncatedSourceWarning.
void WarnIfSourceIsTruncated(const std::string& mediaInfoReport);

}  // namespace tolvana
