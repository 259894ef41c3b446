// Every control of the program has a number of its own: two controls with one
// number would be one entry of the toolkit's store, so making one frees the
// other (the preview's hue field and the HCenc window's OK once shared 471).
// The numbers are read from the control tables, the headers of src/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The controls each header names, by number.
std::multimap<int, std::string> ControlNumbers() {
  std::multimap<int, std::string> numbers;
  const std::regex control(R"(constexpr\s+int\s+((?:Gadget|StatusBar)[A-Za-z0-9_]*)\s*=\s*([0-9]+)\s*;)");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TOLVANA_TEST_SOURCE) + "/src")) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string header = text.str();
    for (std::sregex_iterator it(header.begin(), header.end(), control), end; it != end; ++it)
      numbers.emplace(std::stoi((*it)[2]), (*it)[1].str() + " (" + entry.path().filename().string() + ")");
  }
  return numbers;
}

TEST(ControlNumbers, NoTwoControlsShareANumber) {
  const std::multimap<int, std::string> numbers = ControlNumbers();
  // The tables of the main window, the dialogs and the tool windows are all read.
  ASSERT_GT(numbers.size(), 300u);
  std::vector<std::string> shared;
  for (auto it = numbers.begin(); it != numbers.end();) {
    const auto [first, last] = numbers.equal_range(it->first);
    if (std::distance(first, last) > 1) {
      std::string names = std::to_string(it->first) + ":";
      for (auto n = first; n != last; ++n) names += " " + n->second;
      shared.push_back(names);
    }
    it = last;
  }
  EXPECT_TRUE(shared.empty()) << ::testing::PrintToString(shared);
}

}  // namespace
