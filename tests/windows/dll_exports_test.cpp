// Tallowmere.dll as the Windows loader sees it: the host's LoadLibrary path,
// the 64-byte record after the loader has relocated it, and the DLL's own
// export and import tables read from the mapped image.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "host/module/plugin_module.h"

namespace {

std::unique_ptr<host::PluginModule> OpenModule() {
  std::string error;
  auto module = host::PluginModule::Open(TALLOWMERE_MODULE_PATH, error);
  EXPECT_TRUE(module) << error;
  return module;
}

// The loaded image that contains `address`.
HMODULE ModuleAt(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(address), &module);
  return module;
}

const auto* Headers(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
}

template <typename T>
const T* AtRva(HMODULE module, DWORD rva) {
  return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(module) + rva);
}

std::set<std::string> ExportedNames(HMODULE module) {
  const IMAGE_DATA_DIRECTORY& entry =
      Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::set<std::string> names;
  if (entry.Size == 0) return names;
  const auto* directory = AtRva<IMAGE_EXPORT_DIRECTORY>(module, entry.VirtualAddress);
  const auto* nameRvas = AtRva<DWORD>(module, directory->AddressOfNames);
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    names.insert(AtRva<char>(module, nameRvas[i]));
  }
  return names;
}

std::set<std::string> ImportedLibraries(HMODULE module) {
  const IMAGE_DATA_DIRECTORY& entry =
      Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::set<std::string> libraries;
  if (entry.Size == 0) return libraries;
  for (const auto* import = AtRva<IMAGE_IMPORT_DESCRIPTOR>(module, entry.VirtualAddress);
       import->Name != 0; ++import) {
    std::string name = AtRva<char>(module, import->Name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    libraries.insert(name);
  }
  return libraries;
}

template <typename T>
T ReadAt(const unsigned char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace

// The record's pointers are absolute addresses that the loader must patch
// when it maps the DLL elsewhere than its preferred base; reading them raw
// from the mapped image proves the relocations are in place.
TEST(WindowsDll, ExportsRecordHoldsEveryFieldAfterLoading) {
  auto module = OpenModule();
  ASSERT_TRUE(module);
  const unsigned char* bytes = module->RawRecord();
  const HMODULE dll = ModuleAt(bytes);
  ASSERT_NE(dll, nullptr);
  EXPECT_NE(dll, GetModuleHandleW(nullptr)) << "the record lives in the DLL, not the host";

  EXPECT_EQ(ReadAt<std::int32_t>(bytes, 0), 95) << "apiVersion";
  EXPECT_EQ(ReadAt<std::uint32_t>(bytes, 4), 0u) << "padding";
  struct Text {
    std::size_t offset;
    const char* field;
    const char* expected;  // null: any non-empty text
  };
  for (const Text& text : {Text{8, "sourceFile", nullptr}, Text{16, "className", "Tallowmere"},
                           Text{24, "displayName", "Tallowmere"}, Text{32, "version", "1.1.2.2"}}) {
    SCOPED_TRACE(text.field);
    const char* pointer = ReadAt<const char*>(bytes, text.offset);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(ModuleAt(pointer), dll) << "text outside the DLL's image";
    if (text.expected) {
      EXPECT_STREQ(pointer, text.expected);
    } else {
      EXPECT_GT(std::strlen(pointer), 0u);
    }
  }
  EXPECT_EQ(ReadAt<std::int32_t>(bytes, 40), 1) << "typeFlags";
  EXPECT_EQ(ReadAt<std::uint32_t>(bytes, 44), 0u) << "padding";
  EXPECT_EQ(ReadAt<void*>(bytes, 48), module->Symbol("getPlugin")) << "getPluginFn";
  EXPECT_EQ(ReadAt<void*>(bytes, 56), module->Symbol("deleteMe")) << "deleteMeFn";
  EXPECT_EQ(ModuleAt(ReadAt<void*>(bytes, 48)), dll);
}

// The export table is the DLL's whole public face: the three entry points
// under plain names, the plugin base class with its special members, and
// nothing else (no Dear ImGui, no standard library instantiations).
TEST(WindowsDll, ExportsTheEntryPointsAndThePluginBaseClassOnly) {
  auto module = OpenModule();
  ASSERT_TRUE(module);
  const std::set<std::string> expected = {
      "exports",
      "getPlugin",
      "deleteMe",
      "_ZN9BakkesMod6Plugin15BakkesModPluginC1Ev",       // BakkesModPlugin()
      "_ZN9BakkesMod6Plugin15BakkesModPluginC2Ev",       //
      "_ZN9BakkesMod6Plugin15BakkesModPluginC1ERKS1_",   // (const BakkesModPlugin&)
      "_ZN9BakkesMod6Plugin15BakkesModPluginC2ERKS1_",   //
      "_ZN9BakkesMod6Plugin15BakkesModPluginC1EOS1_",    // (BakkesModPlugin&&)
      "_ZN9BakkesMod6Plugin15BakkesModPluginC2EOS1_",    //
      "_ZN9BakkesMod6Plugin15BakkesModPluginaSERKS1_",   // operator=(const&)
      "_ZN9BakkesMod6Plugin15BakkesModPluginaSEOS1_",    // operator=(&&)
      "_ZN9BakkesMod6Plugin15BakkesModPluginD1Ev",       // ~BakkesModPlugin()
      "_ZN9BakkesMod6Plugin15BakkesModPluginD2Ev",       //
      "_ZN9BakkesMod6Plugin15BakkesModPlugin6onLoadEv",  // onLoad()
      "_ZN9BakkesMod6Plugin15BakkesModPlugin8onUnloadEv",
      "_ZTVN9BakkesMod6Plugin15BakkesModPluginE",  // its virtual table
      "_ZTIN9BakkesMod6Plugin15BakkesModPluginE",  // and type information
  };
  const HMODULE dll = ModuleAt(module->RawRecord());
  EXPECT_EQ(ExportedNames(dll), expected);
  for (const std::string& name : expected) {
    EXPECT_NE(module->Symbol(name.c_str()), nullptr) << "GetProcAddress finds " << name;
  }
}

// A player's folder holds the DLL and its data, nothing else: the C and C++
// runtimes are linked in, so only libraries every Windows has are imported.
TEST(WindowsDll, ImportsOnlyWindowsSystemLibraries) {
  auto module = OpenModule();
  ASSERT_TRUE(module);
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
  const std::set<std::string> imported = ImportedLibraries(ModuleAt(module->RawRecord()));
  EXPECT_TRUE(imported.count("kernel32.dll"));
  for (const std::string& library : imported) {
    EXPECT_TRUE(system.count(library)) << library << " is not part of Windows";
  }
}
