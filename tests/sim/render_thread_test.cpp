// The shipped scenarios with the host's GUI side on a render thread of its
// own: the game's timeline, and with it every call the plugin makes from the
// game side, must not move; what the player sees must still be observed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sim_harness.h"

namespace {

std::vector<std::string> CallLines(const PlayedScenario& played) {
  std::vector<std::string> calls;
  for (const PlayedScenario::Record* line : played.Lines(0)) {
    if (line->json.Has("call")) calls.push_back(line->line);
  }
  return calls;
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

}  // namespace
