#include "frameserver/core/environment.h"

#include "frameserver/core/process_memory.h"
#include "frameserver/filters/core_functions.h"
#include "frameserver/script/evaluator.h"

namespace tolvana::fs {

std::vector<ModuleInit> RegisteredModules();  // function_registry.cpp

Environment::Environment() : impl_(std::make_unique<Impl>(*this)) {}

Environment::~Environment() = default;

std::unique_ptr<Environment> Environment::Create() {
  KeepFrameMemoryMapped();
  std::unique_ptr<Environment> env(new Environment);
  RegisterCoreFunctions(env->impl_->registry());
  for (ModuleInit init : RegisteredModules()) init(env->impl_->registry());
  return env;
}

namespace {
template <typename F>
auto Recording(std::string& last_error, F&& f) -> decltype(f()) {
  try {
    auto v = f();
    last_error.clear();
    return v;
  } catch (const ScriptError& e) {
    last_error = e.what();
    throw;
  } catch (const std::exception& e) {
    last_error = e.what();
    throw ScriptError(e.what());
  }
}
}  // namespace

Value Environment::EvaluateFile(const std::string& path) {
  return Recording(impl_->last_error(), [&] { return impl_->ImportFile(path); });
}

Value Environment::EvaluateText(std::string_view text, const std::string& name) {
  return Recording(impl_->last_error(), [&] { return impl_->EvalText(text, name); });
}

ClipPtr Environment::EvaluateClipFile(const std::string& path) {
  return Recording(impl_->last_error(), [&] { return impl_->ImportClip(path, false); });
}

Value Environment::Invoke(std::string_view name, const std::vector<Value>& args, const std::vector<NamedArg>& named,
                          bool use_last) {
  return Recording(impl_->last_error(),
                   [&] { return impl_->Call(std::string(name), args, named, use_last, SourcePos{}); });
}

bool Environment::FunctionExists(std::string_view name) const { return impl_->registry().Exists(name); }

FunctionRegistry& Environment::functions() { return impl_->registry(); }

bool Environment::GetVar(std::string_view name, Value& out) const { return impl_->GetVar(std::string(name), out); }

void Environment::SetVar(std::string_view name, Value value) { impl_->SetVar(std::string(name), std::move(value)); }

void Environment::SetGlobal(std::string_view name, Value value) {
  impl_->SetGlobal(std::string(name), std::move(value));
}

const std::string& Environment::last_error() const { return impl_->last_error(); }

std::string Environment::script_folder() const { return impl_->ScriptFolder(); }

std::string Environment::ResolveScriptPath(const std::string& name) const { return impl_->ResolvePath(name); }

}  // namespace tolvana::fs
