// The host's threading contract: which thread may make which call, as the
// host enforces it and as docs/simulated-host.md documents it.

#include "host/threads/thread_contract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/timeline/recorder.h"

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

// The documented table of the host's threads says what the host enforces:
// every operation of the contract under its own thread, and nothing else.
TEST(ThreadContract, TheDocumentedTableIsTheContract) {
  std::ifstream page(std::string(TALLOWMERE_SOURCE_DIR) + "/docs/simulated-host.md");
  ASSERT_TRUE(page);
  std::map<std::string, host::HostThread> documented;
  bool inSection = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind("#", 0) == 0) inSection = line == "## The host's threads";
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

}  // namespace
