#include "host/module/plugin_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

namespace {

#if defined(_WIN32)
void* OpenLibrary(const std::filesystem::path& path, std::string& error) {
  HMODULE module = LoadLibraryW(path.wstring().c_str());
  if (!module) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}
void* FindSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* OpenLibrary(const std::filesystem::path& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "dlopen failed";
  }
  return handle;
}
void* FindSymbol(void* handle, const char* name) {
  return dlsym(handle, name);
}
void CloseLibrary(void* handle) {
  dlclose(handle);
}
#endif

}  // namespace

std::unique_ptr<PluginModule> PluginModule::Open(const std::filesystem::path& path,
                                                 std::string& error) {
  std::unique_ptr<PluginModule> module(new PluginModule());
  module->handle_ = OpenLibrary(path, error);
  if (!module->handle_) {
    error = "cannot open " + path.string() + ": " + error;
    return nullptr;
  }
  module->record_ =
      static_cast<const BakkesMod::Plugin::PluginExportRecord*>(module->Symbol("exports"));
  if (!module->record_) {
    error = path.string() + " has no exports record";
    return nullptr;
  }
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

PluginModule::~PluginModule() {
  if (handle_) CloseLibrary(handle_);
}

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> PluginModule::CreatePlugin() const {
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* singleton = record_->getPluginFn();
  return singleton ? *singleton : nullptr;
}

void PluginModule::DeleteMe() const {
  record_->deleteMeFn();
}

void* PluginModule::Symbol(const char* name) const {
  return FindSymbol(handle_, name);
}

}  // namespace host
