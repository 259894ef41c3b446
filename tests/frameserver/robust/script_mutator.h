#pragma once
// Mutations of script text for the fuzz tests: numbers set to the edges of
// what they can hold (0, -1, INT_MAX, INT_MIN, huge floats, NaN), strings
// replaced, tokens dropped, doubled or swapped, lines dropped or doubled,
// and lines of filter calls with such numbers added.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tolvana::fs::test {

class ScriptMutator {
 public:
  explicit ScriptMutator(std::uint32_t seed) : rng_(seed) {}

  // `text` with one to four mutations.
  std::string Mutate(const std::string& text);

 private:
  struct Token {
    enum class Kind { Number, String, Name, Punct, Blank, Newline };
    Kind kind;
    std::string text;
  };
  static std::vector<Token> Tokens(const std::string& text);
  std::size_t Pick(std::size_t count) { return count ? rng_() % count : 0; }
  std::string ExtremeNumber();
  std::string OtherString();
  std::string FilterLine();
  void MutateOnce(std::vector<Token>& tokens);

  std::mt19937 rng_;
};

}  // namespace tolvana::fs::test
