#include "frameserver/script/lexer.h"

#include <cctype>
#include <cstdlib>

#include "frameserver/core/script_error.h"

namespace tolvana::fs {

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Lines end with LF, CR LF or a lone CR (a runtime script joined with
// chr(13)); the lexer sees LF alone.
std::string WithLfEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

class Lexer {
 public:
  Lexer(std::string_view text, const std::string& file) : text_(WithLfEnds(text)), s_(text_), file_(file) {}

  std::vector<Token> Run() {
    bool line_start = true;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (IsBlank(c)) {
        ++i_;
        continue;
      }
      if (c == '\n') {
        Newline();
        ++i_;
        ++line_;
        line_start = true;
        continue;
      }
      if (line_start && c == '\\') {
        // Continuation of the previous line.
        if (!out_.empty() && out_.back().kind == TokenKind::Newline) out_.pop_back();
        ++i_;
        line_start = false;
        continue;
      }
      if (line_start && s_.compare(i_, 7, "__END__") == 0 && (i_ + 7 == s_.size() || !IsNameChar(s_[i_ + 7]))) break;
      line_start = false;
      if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        continue;
      }
      if (c == '\\') {
        // Continued on the next line: only blanks or a comment may follow.
        std::size_t j = i_ + 1;
        while (j < s_.size() && IsBlank(s_[j])) ++j;
        if (j < s_.size() && s_[j] == '#')
          while (j < s_.size() && s_[j] != '\n') ++j;
        if (j < s_.size() && s_[j] != '\n') Fail("unexpected character '\\'");
        i_ = j < s_.size() ? j + 1 : j;
        ++line_;
        continue;
      }
      if (c == '/' && Peek(1) == '*') {
        BlockComment('/', '*');
        continue;
      }
      if (c == '[' && Peek(1) == '*') {
        BlockComment('[', ']');
        continue;
      }
      if (c == '"') {
        String();
        continue;
      }
      if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
        Number();
        continue;
      }
      if (c == '$') {
        Hex();
        continue;
      }
      if (IsNameStart(c)) {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
        Push(TokenKind::Name, std::string(s_.substr(start, i_ - start)));
        continue;
      }
      Punct();
    }
    Newline();
    Token end;
    end.kind = TokenKind::End;
    end.line = line_;
    out_.push_back(end);
    return std::move(out_);
  }

 private:
  char Peek(std::size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("Script error: " + what, SourcePos{file_, line_});
  }

  void Push(TokenKind kind, std::string text) {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.line = line_;
    out_.push_back(std::move(t));
  }

  void Newline() {
    if (!out_.empty() && out_.back().kind != TokenKind::Newline) Push(TokenKind::Newline, "");
  }

  void BlockComment(char open, char close) {
    // "/* ... */" does not nest; "[* ... *]" does.
    const int start_line = line_;
    int depth = 0;
    while (i_ < s_.size()) {
      if (s_[i_] == open && Peek(1) == '*') {
        if (open == '[' || depth == 0) ++depth;
        i_ += 2;
      } else if (s_[i_] == '*' && Peek(1) == (close == '*' ? '/' : close)) {
        i_ += 2;
        if (--depth == 0) return;
      } else {
        if (s_[i_] == '\n') ++line_;
        ++i_;
      }
    }
    line_ = start_line;
    Fail("unterminated comment");
  }

  void String() {
    const int start_line = line_;
    if (s_.compare(i_, 3, "\"\"\"") == 0) {
      const std::size_t end = s_.find("\"\"\"", i_ + 3);
      if (end == std::string_view::npos) {
        line_ = start_line;
        Fail("unterminated string");
      }
      StringToken(i_ + 3, end, start_line);
      i_ = end + 3;
      return;
    }
    const std::size_t end = s_.find('"', i_ + 1);
    if (end == std::string_view::npos) Fail("unterminated string");
    StringToken(i_ + 1, end, start_line);
    i_ = end + 1;
  }

  // The string between [from, to); line ends inside it count as lines.
  void StringToken(std::size_t from, std::size_t to, int start_line) {
    Token t;
    t.kind = TokenKind::String;
    t.text = std::string(s_.substr(from, to - from));
    for (char ch : t.text)
      if (ch == '\n') ++line_;
    t.line = start_line;
    out_.push_back(std::move(t));
  }

  void Number() {
    const std::size_t start = i_;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    bool is_float = false;
    if (i_ < s_.size() && s_[i_] == '.' && !IsNameStart(Peek(1))) {
      is_float = true;
      ++i_;
      while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    const std::string text(s_.substr(start, i_ - start));
    Token t;
    t.line = line_;
    t.text = text;
    if (is_float) {
      t.kind = TokenKind::Float;
      t.float_value = static_cast<float>(std::strtod(text.c_str(), nullptr));
    } else {
      t.kind = TokenKind::Int;
      const long long v = std::strtoll(text.c_str(), nullptr, 10);
      if (v > 2147483647LL) Fail("number too large: " + text);
      t.int_value = static_cast<int>(v);
    }
    out_.push_back(std::move(t));
  }

  void Hex() {
    const std::size_t start = ++i_;
    while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    const std::string digits(s_.substr(start, i_ - start));
    if (digits.empty() || digits.size() > 8) Fail("bad hexadecimal number");
    Token t;
    t.kind = TokenKind::Int;
    t.text = "$" + digits;
    t.int_value = static_cast<int>(static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 16)));
    t.line = line_;
    out_.push_back(std::move(t));
  }

  void Punct() {
    static const char* const kTwo[] = {"==", "!=", "<>", "<=", ">=", "&&", "||", "++"};
    for (const char* op : kTwo) {
      if (s_.compare(i_, 2, op) == 0) {
        Push(TokenKind::Punct, op);
        i_ += 2;
        return;
      }
    }
    const char c = s_[i_];
    static const std::string_view kOne = "+-*/%<>!?:=.,(){}";
    if (kOne.find(c) == std::string_view::npos) {
      if (!std::isprint(static_cast<unsigned char>(c)))
        Fail("unexpected character (code " + std::to_string(c & 0xFF) + ")");
      Fail(std::string("unexpected character '") + c + "'");
    }
    Push(TokenKind::Punct, std::string(1, c));
    ++i_;
  }

  std::string text_;
  std::string_view s_;
  const std::string& file_;
  std::size_t i_ = 0;
  int line_ = 1;
  std::vector<Token> out_;
};

}  // namespace

std::vector<Token> Lex(std::string_view text, const std::string& file) { return Lexer(text, file).Run(); }

}  // namespace tolvana::fs
