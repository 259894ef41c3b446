#pragma once
// Fitting a call's arguments to the parameters of a function's signatures.
#include <string>
#include <vector>

#include "frameserver/core/environment.h"
#include "frameserver/core/function_registry.h"

namespace tolvana::fs {

// Fills one slot per parameter when the arguments fit the signature:
// positional arguments in order (a repeated parameter takes every further
// argument of its type), then named arguments by name (optional parameters
// only). An int given for a float parameter arrives as a float; a void value
// counts as left out.
bool MatchSignature(const Signature& sig, const std::vector<Value>& positional, const std::vector<NamedArg>& named,
                    std::vector<Value>& slots);

// The most recently added overload that fits, or nullptr.
const FunctionDef* MatchOverload(const std::vector<FunctionDef>& defs, const std::vector<Value>& positional,
                                 const std::vector<NamedArg>& named, std::vector<Value>& slots);

// Why the arguments fit the last overload not: "" when nothing particular
// can be said.
std::string ArgumentMismatch(const std::vector<FunctionDef>& defs, const std::vector<Value>& positional,
                             const std::vector<NamedArg>& named);

}  // namespace tolvana::fs
