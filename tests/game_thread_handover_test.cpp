// The plugin handing its work over to the game thread when the host's
// settings window sets its variables on the render thread, and the host
// running what is handed over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/simulated_host.h"
#include "plugin/tallowmere.h"

namespace {

// A host whose GUI side, settings window included, runs on a render thread.
class PageOnRenderThread : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostOptions options;
    options.modulePath = TALLOWMERE_MODULE_PATH;
    options.renderThread = true;
    host = std::make_unique<host::SimulatedHost>(options);
    std::string error;
    ASSERT_TRUE(host->Load(error)) << error;
    host->Advance(1.0);  // ready
  }
  void TearDown() override {
    if (host) {
      EXPECT_EQ(host->ContractErrors(), std::vector<std::string>{});
    }
  }

  // Sets variables on the render thread, between two of its frames, as the
  // settings window does: nothing runs on the game thread in between.
  void SetOnRenderThread(const std::vector<std::string>& lines) {
    host->OnGuiSide([&] {
      for (const std::string& line : lines) {
        EXPECT_EQ(host->Cvars().Execute(line), host::Console::Outcome::Set) << line;
      }
    });
  }
  std::vector<std::string> NamesSince(std::size_t mark) { return host->Log().Names(mark); }
  Tallowmere& Plugin() { return *static_cast<Tallowmere*>(host->Plugin()); }

  std::unique_ptr<host::SimulatedHost> host;
};

// The same change typed in the console and chosen on the page: the page's
// callback hands its work over, and the game thread then makes exactly the
// calls the typed change made at once.
TEST_F(PageOnRenderThread, APageChangeMakesTheTypedChangesCallsOnTheGameThread) {
  std::size_t mark = host->Log().Size();
  ASSERT_EQ(host->Execute("display_message_method Chat"), host::Console::Outcome::Set);
  const std::vector<std::string> typed = NamesSince(mark);
  ASSERT_EQ(host->Execute("display_message_method Default"), host::Console::Outcome::Set);

  mark = host->Log().Size();
  std::string error;
  ASSERT_TRUE(host->OperateSettings("Show reminders as", true, "A chat line", error)) << error;
  std::vector<std::string> page = NamesSince(mark);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.front(), "Execute");
  page.erase(page.begin());
  EXPECT_EQ(page, typed);
  ASSERT_EQ(host->Services()->Chat().size(), 2u);
  EXPECT_EQ(host->Services()->Chat().back().text, "Example text!");
}

// Changes set on the render thread wait for the game thread's next tick,
// then run in the order they were made: the last one decides.
TEST_F(PageOnRenderThread, TwoChangesInOneFrameRunInOrderAtTheNextTick) {
  SetOnRenderThread({"goal_messages First!", "goal_messages Second!,Third!",
                     "display_message_method Chat", "display_message_method Default"});
  EXPECT_EQ(host->Services()->HandedOverCount(), 4u);
  const std::size_t mark = host->Log().Size();
  EXPECT_EQ(Plugin().goalMessages,
            (std::vector<std::string>{"Drink some water!", "Check your posture!"}))
      << "nothing changes before the game thread's tick";
  host->RenderFrame();
  EXPECT_EQ(host->Services()->HandedOverCount(), 0u);
  EXPECT_EQ(Plugin().goalMessages, (std::vector<std::string>{"Second!", "Third!"}));
  EXPECT_EQ(host->Services()->DrawableCount(), 1u) << "Default applied last";
  EXPECT_TRUE(host->Cvars().Find("display_method_configurable")->flag());
  // The lists were rebuilt (each reads its variable) before either method
  // change did its work.
  const std::vector<std::string> names = NamesSince(mark);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "getStringValue");
  EXPECT_EQ(names[1], "getStringValue");
  EXPECT_NE(names[2], "getStringValue");
}

// What the host guarantees every plugin: work handed over from the render
// thread runs on the game thread at its next tick, in the order handed
// over; work handed over while that runs waits for the tick after.
TEST_F(PageOnRenderThread, TheHostRunsHandedOverWorkInOrderAtTheNextTick) {
  std::vector<int> ran;
  std::vector<std::thread::id> ranOn;
  host->OnGuiSide([&] {
    GameWrapper game(host->Services());
    for (int piece = 1; piece <= 3; ++piece) {
      game.Execute([&ran, &ranOn, piece](GameWrapper* wrapper) {
        ran.push_back(piece);
        ranOn.push_back(std::this_thread::get_id());
        if (piece == 2) wrapper->Execute([&ran](GameWrapper*) { ran.push_back(4); });
      });
    }
  });
  EXPECT_EQ(ran, std::vector<int>{});
  host->RenderFrame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
  host->RenderFrame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

// Work handed over just before the plugin unloads must touch nothing: not
// the object once it is gone, nor an object the host has unloaded but
// something still holds (its variables are gone with the unload).
TEST_F(PageOnRenderThread, HandedOverWorkFindsAnUnloadedPluginGone) {
  for (const bool objectStaysAlive : {false, true}) {
    SCOPED_TRACE(objectStaysAlive ? "object still held" : "object destroyed");
    if (!host->IsLoaded()) {
      std::string error;
      ASSERT_TRUE(host->Load(error)) << error;
      host->Advance(1.0);
    }
    SetOnRenderThread({"goal_messages Late!", "display_message_method Chat"});
    ASSERT_EQ(host->Services()->HandedOverCount(), 2u);
    std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> held;
    if (objectStaysAlive) held = host->Module()->CreatePlugin();
    std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watch = host->Module()->CreatePlugin();

    host->UnloadKeepingTimers();
    EXPECT_EQ(watch.expired(), !objectStaysAlive);
    const std::size_t mark = host->Log().Size();
    host->Services()->RunHandedOver();
    EXPECT_EQ(host->Log().Size(), mark) << "the work made no call into the host";
    if (held) {
      EXPECT_EQ(static_cast<Tallowmere&>(*held).goalMessages.size(), 2u)
          << "the list was not rebuilt";
    }
    held.reset();  // their control block's code lives in the library
    watch.reset();
    host->CloseModule();
  }
}

}  // namespace
