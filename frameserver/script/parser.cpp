#include "frameserver/script/parser.h"

#include <algorithm>
#include <cctype>

#include "frameserver/core/script_error.h"
#include "frameserver/script/lexer.h"

namespace tolvana::fs {

namespace {

constexpr int kMaxDepth = 200;      // nested blocks, parentheses and argument lists
constexpr int kMaxTreeDepth = 400;  // operands of operator chains and method chains

bool SameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::string& file) : t_(std::move(tokens)), file_(file) {}

  Program Run() {
    Program program;
    program.file = file_;
    while (!At(TokenKind::End)) {
      SkipNewlines();
      if (At(TokenKind::End)) break;
      program.statements.push_back(Statement(false));
      EndOfStatement(false);
    }
    program.functions = std::move(functions_);
    return program;
  }

 private:
  const Token& Cur() const { return t_[pos_]; }
  const Token& Next(std::size_t k = 1) const { return pos_ + k < t_.size() ? t_[pos_ + k] : t_.back(); }
  bool At(TokenKind kind) const { return Cur().kind == kind; }
  bool AtPunct(const char* p) const { return Cur().kind == TokenKind::Punct && Cur().text == p; }
  bool AtKeyword(const char* k) const { return Cur().kind == TokenKind::Name && SameName(Cur().text, k); }
  void Advance() {
    if (!At(TokenKind::End)) ++pos_;
  }
  void SkipNewlines() {
    while (At(TokenKind::Newline)) Advance();
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("Script error: " + what, SourcePos{file_, Cur().line});
  }

  std::string Describe(const Token& tok) const {
    switch (tok.kind) {
      case TokenKind::End:
        return "the end of the script";
      case TokenKind::Newline:
        return "the end of the line";
      case TokenKind::String:
        return "a string";
      case TokenKind::Int:
      case TokenKind::Float:
        return "'" + tok.text + "'";
      default:
        return "'" + tok.text + "'";
    }
  }

  void ExpectPunct(const char* p) {
    if (!AtPunct(p)) Fail(std::string("expected '") + p + "' but found " + Describe(Cur()));
    Advance();
  }

  void EndOfStatement(bool in_block) {
    if (At(TokenKind::Newline) || At(TokenKind::End)) return;
    if (in_block && AtPunct("}")) return;
    Fail("syntax error: unexpected " + Describe(Cur()));
  }

  struct DepthGuard {
    explicit DepthGuard(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) p_.Fail("the script is nested too deeply");
    }
    ~DepthGuard() { --p_.depth_; }
    Parser& p_;
  };

  Stmt Statement(bool in_block) {
    DepthGuard guard(*this);
    Stmt s;
    s.line = Cur().line;
    if (AtKeyword("function") && Next().kind == TokenKind::Name) {
      FunctionDefinition();
      s.kind = Stmt::Kind::Function;
      return s;
    }
    if (AtKeyword("global") && Next().kind == TokenKind::Name) {
      Advance();
      s.kind = Stmt::Kind::Global;
      s.name = Cur().text;
      Advance();
      ExpectPunct("=");
      s.expr = Expression();
      return s;
    }
    if (AtKeyword("return")) {
      Advance();
      s.kind = Stmt::Kind::Return;
      if (!(At(TokenKind::Newline) || At(TokenKind::End) || (in_block && AtPunct("}")))) s.expr = Expression();
      return s;
    }
    if (AtKeyword("try") &&
        (Next().kind == TokenKind::Newline || (Next().kind == TokenKind::Punct && Next().text == "{"))) {
      Advance();
      s.kind = Stmt::Kind::Try;
      s.body = Block();
      SkipNewlines();
      if (!AtKeyword("catch")) Fail("expected 'catch' after the try block");
      Advance();
      ExpectPunct("(");
      if (!At(TokenKind::Name)) Fail("expected a variable name in catch( )");
      s.name = Cur().text;
      Advance();
      ExpectPunct(")");
      s.handler = Block();
      return s;
    }
    if (At(TokenKind::Name) && Next().kind == TokenKind::Punct && Next().text == "=") {
      s.kind = Stmt::Kind::Assign;
      s.name = Cur().text;
      Advance();
      Advance();
      s.expr = Expression();
      return s;
    }
    s.kind = Stmt::Kind::Expression;
    s.expr = Expression();
    return s;
  }

  // "{" statements "}", the "{" possibly on a later line.
  std::vector<Stmt> Block() {
    SkipNewlines();
    ExpectPunct("{");
    std::vector<Stmt> body;
    for (;;) {
      SkipNewlines();
      if (AtPunct("}")) break;
      if (At(TokenKind::End)) Fail("expected '}' before the end of the script");
      body.push_back(Statement(true));
      EndOfStatement(true);
    }
    Advance();  // "}"
    return body;
  }

  static char TypeChar(const std::string& name) {
    if (SameName(name, "clip")) return 'c';
    if (SameName(name, "int")) return 'i';
    if (SameName(name, "float")) return 'f';
    if (SameName(name, "string")) return 's';
    if (SameName(name, "bool")) return 'b';
    if (SameName(name, "val") || SameName(name, "var")) return '.';
    return 0;
  }

  void FunctionDefinition() {
    auto decl = std::make_shared<FunctionDecl>();
    decl->line = Cur().line;
    decl->file = file_;
    Advance();  // "function"
    decl->name = Cur().text;
    Advance();
    ExpectPunct("(");
    while (!AtPunct(")")) {
      UserParam p;
      if (At(TokenKind::Name) && TypeChar(Cur().text) &&
          (Next().kind == TokenKind::Name || Next().kind == TokenKind::String)) {
        p.type = TypeChar(Cur().text);
        Advance();
      }
      if (At(TokenKind::Name)) {
        p.name = Cur().text;
      } else if (At(TokenKind::String)) {
        p.name = Cur().text;
        p.optional = true;
      } else {
        Fail("expected a parameter name but found " + Describe(Cur()));
      }
      if (p.name.empty()) Fail("empty parameter name");
      Advance();
      decl->params.push_back(std::move(p));
      if (AtPunct(",")) {
        Advance();
        continue;
      }
      if (!AtPunct(")")) Fail("expected ',' or ')' in the parameter list but found " + Describe(Cur()));
    }
    Advance();  // ")"
    decl->body = Block();
    functions_.push_back(std::move(decl));
  }

  // Sets the node's depth from its operands; refuses trees too deep to
  // evaluate safely (long chains like 1+1+1+... or a.f.f.f...).
  ExprPtr Finish(ExprPtr e) {
    int d = 0;
    for (const Expr* child : {e->a.get(), e->b.get(), e->c.get()})
      if (child) d = std::max(d, child->depth);
    for (const CallArg& arg : e->args) d = std::max(d, arg.value->depth);
    e->depth = d + 1;
    if (e->depth > kMaxTreeDepth) Fail("the expression is nested too deeply");
    return e;
  }

  ExprPtr Make(Expr::Kind kind, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
  }

  ExprPtr Expression() {
    DepthGuard guard(*this);
    ExprPtr cond = Or();
    if (AtPunct("?")) {
      auto e = Make(Expr::Kind::Ternary, Cur().line);
      Advance();
      e->a = std::move(cond);
      e->b = Expression();
      ExpectPunct(":");
      e->c = Expression();
      return Finish(std::move(e));
    }
    return cond;
  }

  static constexpr int kComparisonLevel = 2;

  ExprPtr BinaryLevel(int level) {
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"}, {"&&"}, {"==", "!=", "<>", "<", ">", "<=", ">="}, {"+", "-", "++"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary();
    ExprPtr left = BinaryLevel(level + 1);
    for (;;) {
      const char* op = nullptr;
      for (const char* candidate : kLevels[level])
        if (AtPunct(candidate)) op = candidate;
      if (!op) return left;
      auto e = Make(Expr::Kind::Binary, Cur().line);
      Advance();
      e->name = op;
      if (level == kComparisonLevel && left->kind == Expr::Kind::Binary && left->comparison && !left->parenthesized) {
        e->chained = true;
        left->chained_left = true;
      }
      e->comparison = level == kComparisonLevel;
      e->a = std::move(left);
      e->b = BinaryLevel(level + 1);
      left = Finish(std::move(e));
    }
  }

  ExprPtr Or() { return BinaryLevel(0); }

  ExprPtr Unary() {
    DepthGuard guard(*this);
    if (AtPunct("!") || AtPunct("-") || AtPunct("+")) {
      auto e = Make(Expr::Kind::Unary, Cur().line);
      e->name = Cur().text;
      Advance();
      e->a = Unary();
      return Finish(std::move(e));
    }
    return Postfix();
  }

  ExprPtr Postfix() {
    ExprPtr e = Primary();
    while (AtPunct(".")) {
      Advance();
      if (!At(TokenKind::Name)) Fail("expected a function name after '.' but found " + Describe(Cur()));
      auto call = Make(Expr::Kind::Call, Cur().line);
      call->name = Cur().text;
      call->method = true;
      Advance();
      CallArg self;
      self.value = std::move(e);
      call->args.push_back(std::move(self));
      if (AtPunct("(")) Arguments(*call);
      e = Finish(std::move(call));
    }
    return e;
  }

  void Arguments(Expr& call) {
    DepthGuard guard(*this);
    ExpectPunct("(");
    while (!AtPunct(")")) {
      CallArg arg;
      if (At(TokenKind::Name) && Next().kind == TokenKind::Punct && Next().text == "=") {
        arg.name = Cur().text;
        Advance();
        Advance();
      }
      arg.value = Expression();
      call.args.push_back(std::move(arg));
      if (AtPunct(",")) {
        Advance();  // a trailing comma before ")" is allowed
        continue;
      }
      if (!AtPunct(")")) Fail("expected ',' or ')' in the arguments of " + call.name + " but found " + Describe(Cur()));
    }
    Advance();
  }

  ExprPtr Primary() {
    const Token& tok = Cur();
    switch (tok.kind) {
      case TokenKind::Int: {
        auto e = Make(Expr::Kind::Literal, tok.line);
        e->literal = Value(tok.int_value);
        Advance();
        return e;
      }
      case TokenKind::Float: {
        auto e = Make(Expr::Kind::Literal, tok.line);
        e->literal = Value(tok.float_value);
        Advance();
        return e;
      }
      case TokenKind::String: {
        auto e = Make(Expr::Kind::Literal, tok.line);
        e->literal = Value(tok.text);
        Advance();
        return e;
      }
      case TokenKind::Name: {
        if (SameName(tok.text, "true") || SameName(tok.text, "yes") || SameName(tok.text, "false") ||
            SameName(tok.text, "no")) {
          auto e = Make(Expr::Kind::Literal, tok.line);
          e->literal = Value(SameName(tok.text, "true") || SameName(tok.text, "yes"));
          Advance();
          return e;
        }
        if (Next().kind == TokenKind::Punct && Next().text == "(") {
          auto e = Make(Expr::Kind::Call, tok.line);
          e->name = tok.text;
          Advance();
          Arguments(*e);
          return Finish(std::move(e));
        }
        auto e = Make(Expr::Kind::Name, tok.line);
        e->name = tok.text;
        Advance();
        return e;
      }
      case TokenKind::Punct:
        if (tok.text == "(") {
          Advance();
          ExprPtr e = Expression();
          ExpectPunct(")");
          e->parenthesized = true;
          return e;
        }
        break;
      default:
        break;
    }
    Fail("syntax error: unexpected " + Describe(tok));
  }

  std::vector<Token> t_;
  const std::string& file_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::vector<std::shared_ptr<const FunctionDecl>> functions_;
};

}  // namespace

Program Parse(std::string_view text, const std::string& file) { return Parser(Lex(text, file), file).Run(); }

}  // namespace tolvana::fs
