// Many messages and previews racing the overlay on the host's render thread,
// for a few seconds of wall time. Only ThreadSanitizer (the tsan preset)
// judges the race: it finds any access to the message that the plugin does
// not serialise, in the render thread's free frames, which no test observes.
// The frames this test looks at are drawn in step, while the game thread
// waits, so they cannot show a torn message: the check on them is no judge
// of the race, only that the frames go on showing messages.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "host/simulated_host.h"

namespace {

const char* const kGoal = "Function TAGame.Ball_TA.Explode";
const char* const kCountdown = "Function GameEvent_Soccar_TA.Countdown.BeginState";
constexpr auto kRaceFor = std::chrono::seconds(3);
constexpr int kMostRounds = 200000;

TEST(RenderThreadStress, MessagesAndPreviewsRaceTheOverlayOnItsFreeFrames) {
  host::HostOptions options;
  options.modulePath = TALLOWMERE_MODULE_PATH;
  options.renderThread = true;
  host::SimulatedHost host(options);
  std::string error;
  ASSERT_TRUE(host.Load(error)) << error;
  // Few game frames, so most steps fall between two of them, where only the
  // render thread's own frames see the message change.
  host.SetFrameRate(5);
  host.Advance(1.0);
  const std::string longMessage(200, 'W');
  ASSERT_EQ(host.Execute("goal_messages Stretch!," + longMessage), host::Console::Outcome::Set);
  ASSERT_EQ(host.Execute("display_message_method NewDefault"), host::Console::Outcome::Set);
  host.Game().mode = host::Mode::Online;
  host.FireEvent(kCountdown);
  host.Advance(0.5);

  const std::set<std::string> whole = {"", "Stretch!", longMessage, "Example text!"};
  const std::uint64_t freeFramesBefore = host.GuiThread()->FreeFrames();
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  while (rounds < kMostRounds && std::chrono::steady_clock::now() - start < kRaceFor) {
    ++rounds;
    host.FireEvent(kGoal);  // a message, and a timer that clears it
    if (rounds % 3 == 0) {
      // A preview, and a scale the overlay reads on every frame.
      ASSERT_EQ(host.Execute("message_scale " + std::to_string(1 + rounds % 9)),
                host::Console::Outcome::Set);
    }
    host.Advance(0.07);
    const host::OverlayFrame& overlay = host.LastOverlay();
    ASSERT_TRUE(whole.count(overlay.text)) << "torn text: " << overlay.text;
  }
  EXPECT_GT(host.GuiThread()->FreeFrames(), freeFramesBefore)
      << "the render thread drew no frame of its own while the messages changed";
  host.Unload();
  EXPECT_EQ(host.ContractErrors(), std::vector<std::string>{});
}

}  // namespace
