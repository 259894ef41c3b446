// The rate a source clip runs at, from the container's rate and its frames'
// times: the stated rate while the frames keep to it, else the rate most
// frames keep, and whether the frames stray from it.
#include "frameserver/sources/frame_rate_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tolvana::fs {
namespace {

constexpr TimeUnit kMilliseconds{1, 1000};
constexpr TimeUnit k90kHz{1, 90000};

// `count` frames at num/den frames a second from `start`, times rounded to the unit.
void Append(std::vector<std::int64_t>& times, int count, double num, double den, TimeUnit unit) {
  const double start = times.empty() ? 0.0 : double(times.back()) * unit.num / unit.den + den / num;
  for (int i = 0; i < count; ++i)
    times.push_back(std::llround((start + i * den / num) * double(unit.den) / double(unit.num)));
}

std::vector<std::int64_t> Times(std::initializer_list<std::pair<int, Rate>> runs, TimeUnit unit) {
  std::vector<std::int64_t> times;
  for (const auto& [count, rate] : runs) Append(times, count, rate.num, rate.den, unit);
  return times;
}

struct ChoiceCase {
  const char* what;
  Rate stated;
  std::vector<std::int64_t> times;
  TimeUnit unit;
  Rate rate;
  bool variable;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

std::string Text(Rate r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

class FrameRateChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FrameRateChoiceTest, Chooses) {
  const ChoiceCase& c = GetParam();
  const RateChoice got = ChooseFrameRate(c.stated, c.times, c.unit);
  EXPECT_EQ(Text(got.rate), Text(c.rate)) << c.what;
  EXPECT_EQ(got.variable, c.variable) << c.what;
}

// 125 frames at 25 with frame 1 missing, as an AVI with a dropped frame.
std::vector<std::int64_t> OneDropped() {
  std::vector<std::int64_t> times;
  for (int i = 0; i < 126; ++i)
    if (i != 1) times.push_back(i);
  return times;
}

// Film at 24000/1001 in a 30000/1001 stream whose pulldown repeats a field
// of every other frame: frames three and two fields long in turn.
std::vector<std::int64_t> Pulldown() {
  std::vector<std::int64_t> times = {0};
  for (int i = 1; i < 200; ++i) times.push_back(times.back() + (i % 2 ? 4504 : 3003));
  return times;
}

const ChoiceCase kChoices[] = {
    {"stated and kept, rounded to ms",
     {24000, 1001},
     Times({{240, {24000, 1001}}}, kMilliseconds),
     kMilliseconds,
     {24000, 1001},
     false},
    {"stated 25 and kept", {25, 1}, Times({{100, {25, 1}}}, k90kHz), k90kHz, {25, 1}, false},
    {"none stated: the common rate the frames keep",
     {},
     Times({{300, {30000, 1001}}}, kMilliseconds),
     kMilliseconds,
     {30000, 1001},
     false},
    {"none stated: 24 is not taken for 24000/1001",
     {},
     Times({{300, {24, 1}}}, kMilliseconds),
     kMilliseconds,
     {24, 1},
     false},
    {"none stated, no common rate: the interval itself",
     {},
     Times({{50, {900, 37}}}, k90kHz),
     k90kHz,
     {900, 37},
     false},
    {"one dropped frame stays within a frame", {25, 1}, OneDropped(), TimeUnit{1, 25}, {25, 1}, false},
    {"stated rate not kept by any frame: the frames' own",
     {50, 1},
     Times({{100, {25, 1}}}, kMilliseconds),
     kMilliseconds,
     {25, 1},
     false},
    {"pulldown film: the even rate of the frames, not the stream's",
     {30000, 1001},
     Pulldown(),
     k90kHz,
     {24000, 1001},
     false},
    {"variable: the majority at 25, stated 50",
     {50, 1},
     Times({{50, {50, 1}}, {75, {25, 1}}}, kMilliseconds),
     kMilliseconds,
     {25, 1},
     true},
    {"variable: the majority at 24000/1001 between 30000/1001 runs",
     {},
     Times({{40, {30000, 1001}}, {200, {24000, 1001}}, {40, {30000, 1001}}}, kMilliseconds),
     kMilliseconds,
     {24000, 1001},
     true},
    {"variable: the majority is the stated rate",
     {30000, 1001},
     Times({{200, {30000, 1001}}, {60, {15000, 1001}}}, k90kHz),
     k90kHz,
     {30000, 1001},
     true},
    {"two frames tell nothing", {25, 1}, {0, 100}, kMilliseconds, {25, 1}, false},
    {"nothing stated and no frames", {}, {}, kMilliseconds, {0, 1}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrameRateChoiceTest, ::testing::ValuesIn(kChoices));

}  // namespace
}  // namespace tolvana::fs
