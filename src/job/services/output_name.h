#pragma once
// The final name of a job, made safe for a file name.
#include <string>

namespace tolvana {

// Every "/", ".", "\", "*", double quote, "<", ">", "?", "|" and "!" becomes "_".
std::string SafeOutputName(const std::string& name);

}  // namespace tolvana
