#pragma once
// Fields of a text split at a separator, the way the program takes words
// and path components apart; a text made to start a sentence.
#include <string>

namespace tolvana {

// Field `n` (1 = first) of `text` split at every `separator`; "" past the end.
std::string TextField(const std::string& text, int n, char separator);
// `text` with its first letter (a-z) made upper case.
std::string CapitalisedText(std::string text);

}  // namespace tolvana
