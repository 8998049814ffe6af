#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host_fixture.h"

namespace {

template <typename T>
T ReadAt(const unsigned char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

const char* TextAt(const unsigned char* bytes, std::size_t offset) {
  return ReadAt<const char*>(bytes, offset);
}

}  // namespace

// The host reads the record as raw bytes before it trusts anything else.
TEST(ExportRecord, HoldsEveryFieldAtItsOffset) {
  std::string error;
  auto module = host::PluginModule::Open(TALLOWMERE_MODULE_PATH, error);
  ASSERT_TRUE(module) << error;
  const unsigned char* bytes = module->RawRecord();

  EXPECT_EQ(ReadAt<std::int32_t>(bytes, 0), 95);
  EXPECT_EQ(ReadAt<std::uint32_t>(bytes, 4), 0u) << "padding";
  EXPECT_GT(std::strlen(TextAt(bytes, 8)), 0u) << "source file";
  EXPECT_STREQ(TextAt(bytes, 16), "Tallowmere");
  EXPECT_STREQ(TextAt(bytes, 24), "Tallowmere");
  EXPECT_STREQ(TextAt(bytes, 32), "1.1.2.2");
  EXPECT_EQ(ReadAt<std::int32_t>(bytes, 40), 1);
  EXPECT_EQ(ReadAt<std::uint32_t>(bytes, 44), 0u) << "padding";
  EXPECT_EQ(ReadAt<void*>(bytes, 48), module->Symbol("getPlugin"));
  EXPECT_EQ(ReadAt<void*>(bytes, 56), module->Symbol("deleteMe"));
}

TEST(ExportRecord, FactoryReturnsOneObjectUntilDeleteMe) {
  std::string error;
  auto module = host::PluginModule::Open(TALLOWMERE_MODULE_PATH, error);
  ASSERT_TRUE(module) << error;
  const auto& record = module->Record();

  auto* first = record.getPluginFn();
  auto* second = record.getPluginFn();
  EXPECT_EQ(first, second);
  ASSERT_TRUE(*first);
  auto share = *first;  // the host's own share
  EXPECT_EQ(share.use_count(), 2);

  record.deleteMeFn();
  EXPECT_FALSE(*first) << "deleteMe gives up the module's share";
  EXPECT_EQ(share.use_count(), 1) << "the object lives on in the host's share";
  record.deleteMeFn();  // harmless with nothing held

  auto fresh = *record.getPluginFn();
  EXPECT_NE(fresh.get(), share.get()) << "a new object after deleteMe";
  share.reset();
  record.deleteMeFn();
}

TEST(ExportRecord, HostRefusesAnotherApiVersion) {
  // The foreign library's entry points abort: the refusal must come from the
  // record alone.
  std::string error;
  auto module = host::PluginModule::Open(TALLOWMERE_FOREIGN_MODULE_PATH, error);
  EXPECT_FALSE(module);
  EXPECT_NE(error.find("built for API 94, the host speaks 95"), std::string::npos) << error;

  host::HostOptions options;
  options.modulePath = TALLOWMERE_FOREIGN_MODULE_PATH;
  host::SimulatedHost host(options);
  error.clear();
  EXPECT_FALSE(host.Load(error));
  EXPECT_NE(error.find("built for API 94"), std::string::npos) << error;
  EXPECT_FALSE(host.IsLoaded());
  EXPECT_TRUE(host.Log().Calls().empty()) << "nothing of the library ran";

  // A library that cannot be opened at all is refused with a reason too.
  error.clear();
  EXPECT_FALSE(host::PluginModule::Open("/nonexistent/libNothing.so", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Only the entry points and the plugin base class are visible: the module's
// own Dear ImGui must not be found by name, or attaching the host's context
// would not be what connects the two.
TEST(ExportRecord, KeepsEverythingElsePrivate) {
  std::string error;
  auto module = host::PluginModule::Open(TALLOWMERE_MODULE_PATH, error);
  ASSERT_TRUE(module) << error;
  for (const char* hidden : {
           "_ZN5ImGui17SetCurrentContextEP12ImGuiContext",  // ImGui::SetCurrentContext
           "_ZN5ImGui5BeginEPKcPbi",                        // ImGui::Begin
           "GImGui",
           "_ZN10Tallowmere6onLoadEv",  // Tallowmere::onLoad
           "_Z13SplitMessagesSt17basic_string_viewIcSt11char_traitsIcEERSt6vectorINSt7__"
           "cxx1112basic_stringIcS1_SaIcEEESaIS7_EE",
       }) {
    EXPECT_EQ(module->Symbol(hidden), nullptr) << hidden;
  }
  EXPECT_NE(module->Symbol("_ZN9BakkesMod6Plugin15BakkesModPlugin6onLoadEv"), nullptr);
}
