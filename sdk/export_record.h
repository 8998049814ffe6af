#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bakkesmod_plugin.h"

namespace BakkesMod::Plugin {

// The host's API generation this module is built for; the host refuses others.
inline constexpr std::int32_t kApiVersion = 95;

using GetPluginFn = std::shared_ptr<BakkesModPlugin>* (*)();
using DeleteMeFn = void (*)();

// The module's description record, read by the host as raw bytes before it
// calls anything. Its layout is a binary contract with the host.
struct PluginExportRecord {
  std::int32_t apiVersion;
  const char* sourceFile;
  const char* className;
  const char* displayName;
  const char* version;
  std::int32_t typeFlags;
  GetPluginFn getPluginFn;
  DeleteMeFn deleteMeFn;
};

#if defined(__EMSCRIPTEN__)
// The preview page links the plugin into its own 32-bit WebAssembly program
// and reads the record as a struct, never as a library's raw bytes.
static_assert(sizeof(void*) == 4);
#else
static_assert(sizeof(void*) == 8, "the record is laid out for 64-bit modules");
static_assert(sizeof(PluginExportRecord) == 64);
static_assert(offsetof(PluginExportRecord, sourceFile) == 8);
static_assert(offsetof(PluginExportRecord, className) == 16);
static_assert(offsetof(PluginExportRecord, displayName) == 24);
static_assert(offsetof(PluginExportRecord, version) == 32);
static_assert(offsetof(PluginExportRecord, typeFlags) == 40);
static_assert(offsetof(PluginExportRecord, getPluginFn) == 48);
static_assert(offsetof(PluginExportRecord, deleteMeFn) == 56);
#endif

}  // namespace BakkesMod::Plugin
