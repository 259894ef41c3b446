#include "avisynth/script_template.h"

namespace tolvana {

std::string FillScriptTemplate(const std::string& text, std::initializer_list<TemplateField> fields) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '{') {
      for (const TemplateField& field : fields) {
        const std::string name = field.name;
        if (text.compare(i, name.size(), name) == 0) {
          out += *field.value;
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace tolvana
