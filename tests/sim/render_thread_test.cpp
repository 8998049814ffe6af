// The shipped scenarios with the host's GUI side on a render thread of its
// own: the game's timeline, and with it every call the plugin makes from the
// game side, must not move; what the player sees must still be observed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/simulated_host.h"
#include "runner.h"
#include "scenario.h"
#include "sim_harness.h"
#include "timeline.h"
#include "transcript.h"

namespace {

// The calls of a run, without the hand-overs to the game thread: a change
// made on the settings page is set on the render thread, and the plugin
// hands its work to the game thread, which then makes the calls the same
// change makes on one thread.
std::vector<std::string> CallLines(const PlayedScenario& played) {
  std::vector<std::string> calls;
  for (const PlayedScenario::Record* line : played.Lines(0)) {
    if (line->json.Has("call") && line->json["call"].text != "Execute") {
      calls.push_back(line->line);
    }
  }
  return calls;
}

int Count(const PlayedScenario& played, const std::string& call) {
  int count = 0;
  for (const PlayedScenario::Record* line : played.Lines(0)) {
    if (line->json["call"].text == call) ++count;
  }
  return count;
}

// The messages in the order they came into view, by method, text and place:
// the overlay may show up a frame sooner on a render thread that has drawn
// free frames since its window opened, so times are left out.
std::vector<std::string> MessagesSeen(const PlayedScenario& played) {
  std::vector<std::string> seen;
  for (const JsonValue& message : played.NewMessages(0)) {
    seen.push_back(message["method"].text + " '" + message["text"].text + "' at " +
                   std::to_string(message["rect"]["x"].number) + "," +
                   std::to_string(message["rect"]["y"].number));
  }
  return seen;
}

TEST(RenderThreadScenarios, EveryShippedScenarioMakesTheSameCallsAsOnOneThread) {
  TemporaryFolder pictures;
  int scenarios = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ScenariosFolder())) {
    if (entry.path().extension() != ".scenario") continue;
    ++scenarios;
    SCOPED_TRACE(entry.path().filename().string());
    // Random picks come from the C runtime's rand, shared by the process:
    // each run starts from its first state, as a run of the program does.
    std::srand(1);
    const PlayedScenario oneThread = PlayScenarioFile(entry.path(), false, pictures.Path());
    std::srand(1);
    const PlayedScenario twoThreads =
        PlayScenarioFile(entry.path(), false, pictures.Path(), /*renderThread=*/true);
    ASSERT_TRUE(oneThread.ok) << oneThread.error;
    ASSERT_TRUE(twoThreads.ok) << twoThreads.error;
    const std::vector<std::string> expected = CallLines(oneThread);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(CallLines(twoThreads), expected);
    EXPECT_EQ(MessagesSeen(twoThreads), MessagesSeen(oneThread));
  }
  EXPECT_GE(scenarios, 5);
}

// Every control of the settings page, operated with the settings window on
// the render thread: each change that has work to do is handed over, the
// run has no error (the harness also fails it on any call the host's
// threading contract refuses), and the page has no control the scenario
// leaves out.
TEST(RenderThreadScenarios, EveryPageControlOnTheRenderThreadKeepsToTheContract) {
  const std::filesystem::path file = ScenariosFolder() / "settings_page_render_thread.scenario";
  TemporaryFolder pictures;
  std::srand(1);
  const PlayedScenario played = PlayScenarioFile(file, false, pictures.Path(), true);
  ASSERT_TRUE(played.ok) << played.error;
  for (const PlayedScenario::Record* line : played.Lines(0)) {
    EXPECT_FALSE(line->json.Has("error")) << line->line;
  }
  // Eleven of its changes have a change callback: the two lists, the method
  // four times and the five sliders.
  EXPECT_EQ(Count(played, "Execute"), 11);
  EXPECT_GT(Count(played, "LogToChatbox"), 0);
  EXPECT_GT(Count(played, "Toast"), 0);

  std::ifstream input(file);
  sim::Scenario scenario;
  sim::ScenarioError bad;
  ASSERT_TRUE(sim::ParseScenario(input, scenario, bad)) << bad.line << ": " << bad.reason;
  std::set<std::string> operated;
  for (const sim::Step& step : scenario.steps) {
    if (step.kind == sim::StepKind::SettingsSet) operated.insert(step.text);
  }
  host::HostOptions options;
  options.modulePath = ModulePath();
  options.configFile = pictures.Path() / "config.cfg";
  host::SimulatedHost host(options);
  std::string error;
  ASSERT_TRUE(host.Load(error)) << error;
  int controls = 0;
  for (const host::SettingsPage& page : host.Settings().Pages()) {
    for (const host::SettingsItem& item : page.items) {
      if (item.cvar.empty() || item.kind == host::SettingsKind::GreyedBegin) continue;
      ++controls;
      EXPECT_TRUE(operated.count(item.label)) << "not operated: " << item.label;
    }
  }
  EXPECT_EQ(controls, 12);
}

// A call on the wrong thread, reported as the run goes: an error record in
// the transcript and an error line on the timeline.
TEST(RenderThreadScenarios, ACallOnTheWrongThreadIsAnErrorInTheTranscriptAndTheTimeline) {
  TemporaryFolder pictures;
  host::HostOptions options;
  options.modulePath = ModulePath();
  options.renderThread = true;
  options.configFile = pictures.Path() / "config.cfg";
  host::SimulatedHost host(options);
  sim::Runner runner(host, pictures.Path());
  std::ostringstream timeline;
  std::ostringstream transcript;
  sim::TimelinePrinter printer(timeline);
  sim::TranscriptWriter writer(transcript, false);
  runner.AddObserver(printer);
  runner.AddObserver(writer);
  std::istringstream text("wait 0.5\n");
  sim::Scenario scenario;
  sim::ScenarioError bad;
  ASSERT_TRUE(sim::ParseScenario(text, scenario, bad));
  std::string error;
  ASSERT_TRUE(runner.Play(scenario, error)) << error;
  // What a plugin that ignored the contract would do from a change callback.
  host.OnGuiSide([&] { GameWrapper(host.Services()).LogToChatbox("Hello", "Tallowmere"); });
  // The run ends with the config written, but not well: tallowmere-sim
  // exits 1.
  EXPECT_FALSE(runner.Finish(error));
  EXPECT_EQ(error, "1 call broke the host's thread contract (each is an error on the timeline)");
  EXPECT_TRUE(std::filesystem::is_regular_file(pictures.Path() / "config.cfg"));

  EXPECT_EQ(host.ContractErrors(),
            std::vector<std::string>{"LogToChatbox called on the render thread"});
  EXPECT_NE(transcript.str().find(
                "{\"t\": 0.5, \"error\": \"LogToChatbox called on the render thread\"}\n"),
            std::string::npos)
      << transcript.str();
  EXPECT_NE(timeline.str().find("    0.500    error: LogToChatbox called on the render thread\n"),
            std::string::npos)
      << timeline.str();
}

}  // namespace
