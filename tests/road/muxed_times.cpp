/*
 * Checks a finished movie in two ways: its probed listing goes to ExpectPlayableTimes, then ffmpeg
 * decodes it all and discards the result.
 */
#include "road/muxed_times.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frameserver/io/io_test_support.h"
#include "movie_times.h"

namespace tolvana::testing {

void ExpectMuxedTimes(const std::string& movie, int audioTracks) {
  const bool mp4 = std::filesystem::path(movie).extension() == ".mp4";
  const RunOutput listing = RunProgram(TimesProbe(movie));
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  ExpectPlayableTimes(listing.out, {"25", audioTracks, mp4, 249, 1});
  const RunOutput decode = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"});
  EXPECT_EQ(decode.exit_code, 0);
  // ffmpeg can exit with 0 despite decoding errors, so its error output must be empty too.
  EXPECT_EQ(decode.err, "");
}

}  // namespace tolvana::testing
