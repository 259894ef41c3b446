#pragma once
// Splits script text into tokens: names, numbers, strings, operators and line ends.
#include <string>
#include <string_view>
#include <vector>

namespace tolvana::fs {

enum class TokenKind { End, Newline, Int, Float, String, Name, Punct };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // name, string contents or operator ("==", "++", "(", ...)
  int int_value = 0;
  double float_value = 0;
  int line = 1;
};

// Line ends separate statements; a backslash as the last character of a line
// or as the first of the next one joins the two lines. "#" starts a comment
// to the end of the line, /* */ and [* *] (nestable) enclose block comments,
// and a line "__END__" ends the script. Strings are "..." or """...""";
// numbers 12, 1.5, .5, 14. and $FF. Throws ScriptError for an unknown
// character or an unterminated string or comment.
std::vector<Token> Lex(std::string_view text, const std::string& file);

}  // namespace tolvana::fs
