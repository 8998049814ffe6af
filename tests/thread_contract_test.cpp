// The host's threading contract, and the plugin keeping to it when the
// settings window sets its variables on the render thread.

#include "host/threads/thread_contract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/simulated_host.h"
#include "host/timeline/recorder.h"
#include "plugin/tallowmere.h"

namespace {

enum class On { Game, Render, Stranger };

struct ContractCase {
  const char* operation;
  On thread;
  const char* error;  // empty when the call is allowed there
};

void PrintTo(const ContractCase& c, std::ostream* os) {
  *os << c.operation << " on thread " << static_cast<int>(c.thread);
}

// Makes one call on a real thread of its kind: the test's own thread is the
// game thread, one started here the render thread (alive throughout, so no
// other thread can take its id), a third one is neither.
std::vector<std::string> ErrorsOfOneCall(const ContractCase& c) {
  host::ThreadContract contract;
  std::promise<void> known;
  std::promise<void> release;
  std::shared_future<void> isKnown = known.get_future().share();
  std::shared_future<void> released = release.get_future().share();
  std::thread render([&] {
    isKnown.wait();
    if (c.thread == On::Render) contract.Check(c.operation);
    released.wait();
  });
  contract.SetRenderThread(render.get_id());
  known.set_value();
  if (c.thread == On::Game) contract.Check(c.operation);
  if (c.thread == On::Stranger) {
    std::thread stranger([&] { contract.Check(c.operation); });
    stranger.join();
  }
  release.set_value();
  render.join();
  return contract.Errors();
}

class ContractChecks : public ::testing::TestWithParam<ContractCase> {};

TEST_P(ContractChecks, ACallOnTheWrongThreadIsAnError) {
  const ContractCase& c = GetParam();
  const std::vector<std::string> expected =
      *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
  EXPECT_EQ(ErrorsOfOneCall(c), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ContractChecks,
    ::testing::Values(
        ContractCase{"LogToChatbox", On::Render, "LogToChatbox called on the render thread"},
        ContractCase{"LogToChatbox", On::Game, ""},
        ContractCase{"executeCommand", On::Render, "executeCommand called on the render thread"},
        ContractCase{"SetTimeout", On::Render, "SetTimeout called on the render thread"},
        ContractCase{"DrawString", On::Render, "DrawString called on the render thread"},
        ContractCase{"IsInGame", On::Render, "IsInGame called on the render thread"},
        ContractCase{"GetFont", On::Render, ""},
        ContractCase{"GetFont", On::Game, "GetFont called on the game thread"},
        ContractCase{"GetGUIManager", On::Game, "GetGUIManager called on the game thread"},
        ContractCase{"getStringValue", On::Render, ""}, ContractCase{"setValue", On::Render, ""},
        ContractCase{"setValue", On::Game, ""}, ContractCase{"Execute", On::Render, ""},
        ContractCase{"Execute", On::Stranger, "Execute called on a thread the host did not start"},
        // Not in the table: wrong on any thread.
        ContractCase{"SomethingNew", On::Game, "SomethingNew is not in the host's thread contract"},
        ContractCase{"SomethingNew", On::Render,
                     "SomethingNew is not in the host's thread contract"}));

// With one thread for both sides no call is on the wrong thread, but a name
// the table does not list is still an error: every test that drives the
// host on one thread catches an operation missing from the table.
TEST(ThreadContract, OnOneThreadAnUnlistedNameIsStillAnError) {
  host::ThreadContract contract;
  contract.Check("LogToChatbox");
  contract.Check("GetFont");
  contract.Check("LogToChatBox");
  EXPECT_EQ(contract.Errors(),
            std::vector<std::string>{"LogToChatBox is not in the host's thread contract"});
}

// Every name the host records a plugin's call under (`record_("NAME"` in its
// sources) is a row of the table, and every row is such a name: a call the
// host added without a row, or a row left behind or misspelt, fails here.
TEST(ThreadContract, TheTableListsEveryNameTheHostRecordsAndNoOther) {
  const std::string marker = "record_(\"";
  std::map<std::string, std::string> recorded;  // name, where
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::string(TALLOWMERE_SOURCE_DIR) + "/host")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream file(entry.path());
    ASSERT_TRUE(file) << entry.path();
    int number = 0;
    for (std::string line; std::getline(file, line);) {
      ++number;
      for (std::size_t at = line.find(marker); at != std::string::npos;
           at = line.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        const std::size_t end = line.find('"', start);
        ASSERT_NE(end, std::string::npos) << entry.path() << ':' << number;
        recorded.emplace(line.substr(start, end - start),
                         entry.path().filename().string() + ':' + std::to_string(number));
      }
    }
  }
  EXPECT_GE(recorded.size(), 30u) << "the walk found the host's calls";
  std::set<std::string> listed;
  for (const host::ThreadRule& rule : host::ThreadContractTable()) {
    listed.insert(std::string(rule.operation));
  }
  for (const auto& [name, where] : recorded) {
    EXPECT_TRUE(listed.count(name)) << name << " (" << where << ") is not in the table";
  }
  for (const std::string& name : listed) {
    EXPECT_TRUE(recorded.count(name))
        << name << " is in the table but the host records no such call";
  }
}

// A host that keeps no call log (the fuzzer's) still holds every call to the
// contract; only the record is left out.
TEST(ThreadContract, CallsAreCheckedWhetherOrNotTheLogKeepsThem) {
  for (const bool keeping : {true, false}) {
    SCOPED_TRACE(keeping ? "log kept" : "no log");
    host::CallLog log;
    host::Clock clock;
    host::ThreadContract contract;
    host::Recorder record(log, clock, &contract);
    record.SetKeeping(keeping);
    // Drawing on the canvas from the render thread is wrong.
    std::promise<void> known;
    std::thread render([&record, isKnown = known.get_future()]() mutable {
      isKnown.wait();
      record("DrawString", {{"text", std::string("Drink some water!")}});
    });
    contract.SetRenderThread(render.get_id());
    known.set_value();
    render.join();
    EXPECT_EQ(contract.Errors(),
              std::vector<std::string>{"DrawString called on the render thread"});
    EXPECT_EQ(log.Size(), keeping ? 1u : 0u);
  }
}

// The README's table of the host's threads says what the host enforces:
// every operation of the contract under its own thread, and nothing else.
TEST(ThreadContract, TheReadmeTableIsTheContract) {
  std::ifstream readme(std::string(TALLOWMERE_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme);
  std::map<std::string, host::HostThread> documented;
  bool inSection = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("#", 0) == 0) inSection = line == "### The host's threads";
    if (!inSection || line.rfind("| ", 0) != 0) continue;
    const std::string thread = line.substr(2, line.find(' ', 2) - 2);
    if (thread != "game" && thread != "render" && thread != "either") continue;
    const host::HostThread kind = thread == "game"     ? host::HostThread::Game
                                  : thread == "render" ? host::HostThread::Render
                                                       : host::HostThread::Either;
    for (std::size_t open = line.find('`'); open != std::string::npos;
         open = line.find('`', line.find('`', open + 1) + 1)) {
      const std::size_t close = line.find('`', open + 1);
      ASSERT_NE(close, std::string::npos) << line;
      documented[line.substr(open + 1, close - open - 1)] = kind;
    }
  }
  std::map<std::string, host::HostThread> enforced;
  for (const host::ThreadRule& rule : host::ThreadContractTable()) {
    enforced[std::string(rule.operation)] = rule.thread;
  }
  EXPECT_EQ(documented, enforced);
}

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
