// The plugin library as the preview page has it: linked into the page's
// program, since WebAssembly has no loader that could unload it again. The
// host still knows it only by what a library exports: the description
// record, and through it the factory and the release function. Unloading
// releases the plugin object as a real unload does; loading again asks the
// factory for a fresh, zero-filled one. The plugin keeps no other state at
// module level, so that is the whole of starting afresh.

#include <cstring>

#include "host/module/plugin_module.h"

extern "C" {
// The plugin's entry points (plugin/entry_points.cpp), linked in.
extern const BakkesMod::Plugin::PluginExportRecord exports;
std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* getPlugin();
void deleteMe();
}

namespace host {

namespace {
// Any non-null handle: there is only the one library.
int linkedLibrary = 0;
}  // namespace

std::unique_ptr<PluginModule> PluginModule::Open(const std::filesystem::path& path,
                                                 std::string& error) {
  std::unique_ptr<PluginModule> module(new PluginModule());
  module->handle_ = &linkedLibrary;
  module->record_ =
      static_cast<const BakkesMod::Plugin::PluginExportRecord*>(module->Symbol("exports"));
  if (module->record_->apiVersion != BakkesMod::Plugin::kApiVersion) {
    error = path.string() + " is built for API " + std::to_string(module->record_->apiVersion) +
            ", the host speaks " + std::to_string(BakkesMod::Plugin::kApiVersion);
    return nullptr;
  }
  if (!module->record_->getPluginFn || !module->record_->deleteMeFn) {
    error = path.string() + " has no factory in its exports record";
    return nullptr;
  }
  return module;
}

PluginModule::~PluginModule() = default;

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> PluginModule::CreatePlugin() const {
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* singleton = record_->getPluginFn();
  return singleton ? *singleton : nullptr;
}

void PluginModule::DeleteMe() const {
  record_->deleteMeFn();
}

void* PluginModule::Symbol(const char* name) const {
  if (std::strcmp(name, "exports") == 0)
    return const_cast<void*>(static_cast<const void*>(&exports));
  if (std::strcmp(name, "getPlugin") == 0) return reinterpret_cast<void*>(&getPlugin);
  if (std::strcmp(name, "deleteMe") == 0) return reinterpret_cast<void*>(&deleteMe);
  return nullptr;
}

}  // namespace host
