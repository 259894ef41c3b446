#pragma once
// The parsed form of a script: statements and expressions with their lines.
#include <memory>
#include <string>
#include <vector>

#include "frameserver/core/value.h"

namespace tolvana::fs {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct CallArg {
  std::string name;  // empty for a positional argument
  ExprPtr value;
};

struct Expr {
  enum class Kind {
    Literal,  // literal
    Name,     // name: a variable, or else a function called without parentheses
    Call,     // name(args); `method`: args[0] is the object of a.f(...), no implicit last
    Unary,    // op a
    Binary,   // a op b
    Ternary,  // a ? b : c
  };
  Kind kind = Kind::Literal;
  int line = 0;
  int depth = 1;  // of the tree below and including this node
  Value literal;
  std::string name;  // variable or function name, or the operator
  std::vector<CallArg> args;
  bool method = false;
  // Comparisons: `chained` when the left operand is itself a comparison
  // written without parentheses (a < b < c); `chained_left` on a
  // comparison that is such a left operand.
  bool chained = false;
  bool chained_left = false;
  bool comparison = false;     // a Binary node of a comparison operator
  bool parenthesized = false;  // written in parentheses
  ExprPtr a, b, c;
};

struct FunctionDecl;

struct Stmt {
  enum class Kind {
    Expression,  // expr
    Assign,      // name = expr
    Global,      // global name = expr
    Return,      // return [expr]
    Try,         // try { body } catch (name) { handler }
    Function,    // a function definition (already registered when the script runs)
  };
  Kind kind = Kind::Expression;
  int line = 0;
  std::string name;
  ExprPtr expr;
  std::vector<Stmt> body;
  std::vector<Stmt> handler;
};

struct UserParam {
  char type = '.';  // as in signatures: c b i f s, '.' for val or untyped
  std::string name;
  bool optional = false;
};

struct FunctionDecl {
  std::string name;
  std::vector<UserParam> params;
  std::vector<Stmt> body;
  std::string file;
  int line = 0;
};

struct Program {
  std::string file;
  std::vector<Stmt> statements;
  std::vector<std::shared_ptr<const FunctionDecl>> functions;  // every definition, in text order
};

}  // namespace tolvana::fs
