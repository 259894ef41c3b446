// Type tests and the functions that choose between values.
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {
template <bool (Value::*Test)() const>
Value Is(const CallArgs& a, Environment&) {
  return Value((a[0].*Test)());
}
}  // namespace

void RegisterTypeFunctions(FunctionRegistry& r) {
  r.Add("IsClip", ".", Is<&Value::is_clip>);
  r.Add("IsInt", ".", Is<&Value::is_int>);
  r.Add("IsFloat", ".", Is<&Value::is_number>);  // an int is a float too
  r.Add("IsString", ".", Is<&Value::is_string>);
  r.Add("IsBool", ".", Is<&Value::is_bool>);
  r.Add("Defined", ".", Is<&Value::is_defined>);
  r.Add("Default", "..", [](const CallArgs& a, Environment&) { return a[0].is_defined() ? a[0] : a[1]; });
  r.Add("Select", "i.+", [](const CallArgs& a, Environment&) -> Value {
    const auto& items = a[1].as_array();
    const int i = a[0].as_int();
    if (i < 0 || i >= static_cast<int>(items.size())) a.fail("the index is out of range");
    return items[static_cast<std::size_t>(i)];
  });
}

}  // namespace tolvana::fs
