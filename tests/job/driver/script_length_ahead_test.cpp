// The movie check's reading of the final script, started beside the encode:
// taken when the script is still the one read, and read in turn otherwise.
#include "job/script_length_ahead.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/state/globals.h"
#include "frameserver/io/io_test_support.h"
#include "platform/files/files.h"

namespace tolvana {
namespace {

// A reading of a script's length is started ahead with StartScriptLengthAhead and then taken with
// TakeScriptLengthAhead, which hands it over once or refuses. Each test gets its own temporary
// folder, in which SetUp links the built lib folder, and the global appDir points there until
// TearDown puts it back. The first test compares the reading with ReadScriptLength, the second
// goes through the cases of refusal on the same script path.
class ScriptLengthAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_ / "app");
    std::filesystem::create_symlink(testing::DistPath("lib"), dir_ / "app/lib");
    saved_app_ = appDir;
    appDir = dir_ / "app/";
    // The environment belongs to the whole process and the last case below sets this variable, so
    // it is cleared before and after each test.
    unsetenv("TOLVANA_SERIAL_STAGES");
    script_ = dir_ / "movie.avs";
    ASSERT_TRUE(WriteTextLines(script_, {"BlankClip(length=37, fps=24)"}));
  }
  void TearDown() override {
    unsetenv("TOLVANA_SERIAL_STAGES");
    appDir = saved_app_;
  }

  testing::TempFolder dir_;
  std::string saved_app_, script_;
};

TEST_F(ScriptLengthAheadTest, TheReadingAheadIsTheReadingInTurn) {
  StartScriptLengthAhead(script_);
  ScriptLength ahead, in_turn;
  ASSERT_TRUE(TakeScriptLengthAhead(script_, ahead));
  ASSERT_TRUE(ReadScriptLength(script_, in_turn));
  EXPECT_EQ(ahead.frames, 37);
  EXPECT_EQ(ahead.frames, in_turn.frames);
  EXPECT_EQ(ahead.rateNumerator, in_turn.rateNumerator);
  EXPECT_EQ(ahead.rateDenominator, in_turn.rateDenominator);
  EXPECT_FALSE(TakeScriptLengthAhead(script_, ahead)) << "a reading is taken once";
}

// Each case leaves the caller to read the script in turn.
TEST_F(ScriptLengthAheadTest, NotTakenWhenTheScriptIsNotTheOneRead) {
  ScriptLength length;
  EXPECT_FALSE(TakeScriptLengthAhead(script_, length)) << "none started";

  StartScriptLengthAhead(script_);
  EXPECT_FALSE(TakeScriptLengthAhead(dir_ / "other.avs", length)) << "another script";

  StartScriptLengthAhead(script_);
  // The length goes from 37 to 50 frames after the start, so the started reading may no longer be
  // handed over, whether or not it had ended before the rewrite.
  ASSERT_TRUE(WriteTextLines(script_, {"BlankClip(length=50, fps=24)"}));
  EXPECT_FALSE(TakeScriptLengthAhead(script_, length)) << "the script changed since";

  ASSERT_TRUE(WriteTextLines(script_, {"this is no script"}));
  StartScriptLengthAhead(script_);
  EXPECT_FALSE(TakeScriptLengthAhead(script_, length)) << "the reading failed";

  ASSERT_TRUE(WriteTextLines(script_, {"BlankClip(length=37, fps=24)"}));
  setenv("TOLVANA_SERIAL_STAGES", "1", 1);
  StartScriptLengthAhead(script_);
  EXPECT_FALSE(TakeScriptLengthAhead(script_, length)) << "every stage in its turn";
}

}  // namespace
}  // namespace tolvana
