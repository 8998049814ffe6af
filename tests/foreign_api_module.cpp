// A plugin library built for another generation of the host's API: its
// record is laid out as ours but carries a different version. The host must
// refuse it on the record alone, before it calls anything in it.

#include <cstdlib>

#include "sdk/export_record.h"

#if defined(_WIN32)
#define FOREIGN_EXPORT __declspec(dllexport)
#else
#define FOREIGN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

constexpr std::int32_t kForeignApiVersion = BakkesMod::Plugin::kApiVersion - 1;

// Reaching either entry point means the host trusted a record it should have
// refused: stop at once, so no test can pass after it.
std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>* GetPlugin() {
  std::abort();
}
void DeleteMe() {
  std::abort();
}

}  // namespace

extern "C" {

FOREIGN_EXPORT extern const BakkesMod::Plugin::PluginExportRecord exports;
const BakkesMod::Plugin::PluginExportRecord exports = {
    kForeignApiVersion, "tests/foreign_api_module.cpp",
    "ForeignApi",       "ForeignApi",
    "0.0.0.0",          1,
    &GetPlugin,         &DeleteMe,
};

}  // extern "C"
