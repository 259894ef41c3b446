#pragma once
// Script line templates: a name in braces stands for the value of a global,
// every other character is taken as it stands.
#include <initializer_list>
#include <string>

namespace tolvana {

struct TemplateField {
  const char* name;            // with its braces: "{workDir}"
  const std::string* value;
};

// `text` with each field name replaced by its value.
std::string FillScriptTemplate(const std::string& text, std::initializer_list<TemplateField> fields);

}  // namespace tolvana
