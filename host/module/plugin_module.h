#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sdk/export_record.h"

namespace host {

// A plugin library opened the way the real host opens one: by its exported
// description record, never by the plugin's own headers.
class PluginModule {
 public:
  // Opens the library and checks its record; null with a reason on failure.
  static std::unique_ptr<PluginModule> Open(const std::filesystem::path& path, std::string& error);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const BakkesMod::Plugin::PluginExportRecord& Record() const { return *record_; }
  // The record's 64 bytes as the library holds them.
  const unsigned char* RawRecord() const { return reinterpret_cast<const unsigned char*>(record_); }
  // Asks the factory for the plugin object and takes the host's own share.
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> CreatePlugin() const;
  void DeleteMe() const;
  // Looks up any exported symbol, for checks that the library hides the rest.
  void* Symbol(const char* name) const;

 private:
  PluginModule() = default;
  void* handle_ = nullptr;
  const BakkesMod::Plugin::PluginExportRecord* record_ = nullptr;
};

}  // namespace host
