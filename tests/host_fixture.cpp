#include "host_fixture.h"

host::HostOptions HostTest::Options() {
  host::HostOptions options;
  options.modulePath = TALLOWMERE_MODULE_PATH;
  return options;
}

void HostTest::SetUp() {
  host = std::make_unique<host::SimulatedHost>(Options());
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
}

// Every test that drives the host fails on a contract error. These hosts run
// one thread for both sides, where no call can be on the wrong thread: what
// the check catches here is a call under a name the contract does not list.
// Calls on the wrong thread need the render thread, and the tests where it
// matters run one: PageOnRenderThread (the settings window's changes), the
// render-thread stress test, and every shipped scenario played on two
// threads (tests/sim/render_thread_test.cpp).
void HostTest::TearDown() {
  if (host) {
    EXPECT_EQ(host->ContractErrors(), std::vector<std::string>{});
  }
  host.reset();
}

void HostTest::MakeReady() {
  host->Advance(1.0);
}

void HostTest::Set(const std::string& name, const std::string& value) {
  ASSERT_EQ(host->Execute(name + " " + value), host::Console::Outcome::Set) << name;
}

void HostTest::Goal() {
  host->FireEvent(events::kGoal);
}
void HostTest::Countdown() {
  host->FireEvent(events::kCountdown);
}
void HostTest::MatchEnded() {
  host->FireEvent(events::kMatchEnded);
}
void HostTest::LeaveMatch() {
  host->FireEvent(events::kLeaveMatch);
}
void HostTest::ReplayBegin() {
  host->FireEvent(events::kReplayBegin);
}
void HostTest::ReplayEnd() {
  host->FireEvent(events::kReplayEnd);
}

void HostTest::StartOnlineMatch() {
  host->Game().mode = host::Mode::Online;
  Countdown();
}

std::string HostTest::CurrentText() {
  const std::size_t mark = Mark();
  host->RenderFrame();
  for (const host::Call& call : host->Log().Since(mark, true)) {
    if (call.name == "DrawString") return call.Text("text");
  }
  return "<not drawn>";
}

std::vector<std::string> HostTest::CallNamesSince(std::size_t mark) {
  return host->Log().Names(mark);
}

std::vector<host::Call> HostTest::CallsSince(std::size_t mark) {
  return host->Log().Since(mark);
}

std::vector<host::Call> HostTest::Calls(const std::string& name, std::size_t mark) {
  std::vector<host::Call> found;
  for (const host::Call& call : host->Log().Since(mark, true)) {
    if (call.name == name) found.push_back(call);
  }
  return found;
}
