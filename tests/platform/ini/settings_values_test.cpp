// Numbers read from and written into settings values.
#include "platform/ini/settings_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tolvana {
namespace {

struct WholeCase {
  const char* text;
  std::int32_t expected;
};

TEST(SettingsValues, WholeNumberTakesLeadingDigitsAfterBlanksAndSign) {
  const WholeCase cases[] = {
      {"42", 42},
      {"  42abc", 42},
      {"\t-7", -7},
      {"+3", 3},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"12.9", 12},
      {"007", 7},
      {"1 2", 1},
      {"99999999999", std::numeric_limits<std::int32_t>::max()},
      {"-99999999999", std::numeric_limits<std::int32_t>::min()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
  };
  for (const WholeCase& c : cases) EXPECT_EQ(ReadWholeNumber(c.text), c.expected) << '"' << c.text << '"';
}

struct DecimalCase {
  const char* text;
  float expected;
};

TEST(SettingsValues, DecimalNumberRoundsToFloat) {
  const DecimalCase cases[] = {
      {"23.976", 23.976f},
      {" 25.000000", 25.0f},
      {"-0.35", -0.35f},
      {".5", 0.5f},
      {"1e3", 1000.0f},
      {"7abc", 7.0f},
      {"", 0.0f},
      {"abc", 0.0f},
      {"inf", 0.0f},
      {"nan", 0.0f},
      {".", 0.0f},
      {"0x10", 0.0f},
      {"1e39", std::numeric_limits<float>::max()},
      {"1e400", 0.0f},
  };
  for (const DecimalCase& c : cases) EXPECT_EQ(ReadDecimalNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SettingsValues, NumbersAreWrittenInPlainDecimal) {
  EXPECT_EQ(FormatWholeNumber(0), "0");
  EXPECT_EQ(FormatWholeNumber(-5), "-5");
  EXPECT_EQ(FormatWholeNumber(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(FormatDecimalNumber(0.0f), "0.000000");
  EXPECT_EQ(FormatDecimalNumber(25.0f), "25.000000");
  EXPECT_EQ(FormatDecimalNumber(23.976f), "23.976000");
  EXPECT_EQ(FormatDecimalNumber(-0.5f), "-0.500000");
  // What is written reads back as the same float.
  EXPECT_EQ(ReadDecimalNumber(FormatDecimalNumber(29.97f)), 29.97f);
}

}  // namespace
}  // namespace tolvana
