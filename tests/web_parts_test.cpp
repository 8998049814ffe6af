// The pieces the preview page runs in place of what its platform lacks or
// does differently, held to the real thing here: glibc's rand, <charconv>'s
// floating-point half, and Dear ImGui's once-a-frame reading of the input;
// and what the page alone needs of the host, the watch on the settings.
#include <gtest/gtest.h>
#include <imgui.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "host/console/console.h"
#include "host/console/shortest_number.h"
#include "host/web/glibc_random.h"
#include "host/web/input_queue.h"
#include "host/web/settings_watch.h"

namespace {

#if defined(__GLIBC__)
TEST(GlibcRandom, GivesWhatGlibcsRandGives) {
  // Both generators advance once per pass, so they stay in step from the seed on. Seed 0 is
  // glibc's special case, treated as 1; 4294967295 turns negative in the signed word glibc seeds
  // from.
  for (const unsigned seed : {1u, 0u, 2u, 42u, 4294967295u}) {
    std::srand(seed);
    web::GlibcRandom generator(seed);
    for (int i = 0; i < 20000; ++i)
      ASSERT_EQ(generator.Next(), std::rand()) << "seed " << seed << ", draw " << i;
  }
}
#endif

// The C standard has rand without srand behave as after srand(1), so the default constructor must
// equal seed 1. Fixed numbers let this run where the library's own rand is another one.
TEST(GlibcRandom, StartsAsAnUnseededRand) {
  // glibc's first numbers, well known, without a call to srand.
  web::GlibcRandom generator;
  EXPECT_EQ(generator.Next(), 1804289383);
  EXPECT_EQ(generator.Next(), 846930886);
  EXPECT_EQ(generator.Next(), 1681692777);
}

// The expected text: to_chars without a precision writes the shortest digits that read back to the
// same value. It writes no terminating NUL, so the string is built up to the returned pointer.
std::string ToChars(float value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
// A separate overload, because the shortest text depends on the type: 0.1f is "0.1" as a float but
// would need many more digits once widened to double.
std::string ToChars(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

TEST(ShortestTextByPrintf, WritesWhatToCharsWrites) {
  // The values sit at signed zero, the ends of the range, the smallest subnormal, and where the
  // notation changes. to_chars takes the shorter form and prefers fixed on a tie: 100000 becomes
  // "1e+05" (5 characters against 6), 123456 stays fixed, and 0.001 ties at 5 and stays fixed.
  const float floats[] = {0.0f,
                          -0.0f,
                          1.0f,
                          7.5f,
                          0.37f,
                          0.1f,
                          100000.0f,
                          123456.0f,
                          1e-4f,
                          1.5e-5f,
                          3.4028235e38f,
                          1.17549435e-38f,
                          1e-45f,
                          -2.5f,
                          16777216.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          1234567.0f,
                          0.001f};
  for (const float value : floats) EXPECT_EQ(host::ShortestTextByPrintf(value), ToChars(value));
  const double doubles[] = {0.0,
                            4.0,
                            0.016,
                            1.0 / 3.0,
                            1e21,
                            1e-7,
                            123456789012345678.0,
                            5e-324,
                            1.7976931348623157e308,
                            12.017,
                            0.1 + 0.2};
  for (const double value : doubles) EXPECT_EQ(host::ShortestTextByPrintf(value), ToChars(value));

  // Random bit patterns rather than random values, so very small and very large exponents come up
  // as often as ordinary ones. The fixed seed repeats the same patterns each run, and the printed
  // word is enough to rebuild a failing value.
  std::mt19937 bits(7);
  for (int i = 0; i < 100000; ++i) {
    const auto word = static_cast<std::uint32_t>(bits());
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    if (std::isnan(value)) continue;
    ASSERT_EQ(host::ShortestTextByPrintf(value), ToChars(value)) << "bits " << word;
  }
  // A double needs 64 random bits a draw, hence the wider generator.
  std::mt19937_64 wideBits(11);
  for (int i = 0; i < 100000; ++i) {
    const auto word = static_cast<std::uint64_t>(wideBits());
    double value = 0.0;
    std::memcpy(&value, &word, sizeof value);
    if (std::isnan(value)) continue;
    ASSERT_EQ(host::ShortestTextByPrintf(value), ToChars(value)) << "bits " << word;
  }
}

// The texts include those where plain strtod and from_chars part ways: strtod skips the space in "
// 1" and takes the plus of "+1", while from_chars refuses both. "1e400" and "1e-400" are out of
// range, and "3x" and "1e" must stop after the first digit.
TEST(ReadDoubleByStrtod, ReadsWhatFromCharsReads) {
  struct Case {
    const char* text;
  };
  const Case cases[] = {{"2"},    {"0.5"}, {"1e3"}, {"1e400"}, {"1e-400"}, {"-1"},
                        {"+1"},   {" 1"},  {""},    {"x"},     {"3x"},     {"0.25e-2"},
                        {"3600"}, {".5"},  {"5."},  {"1e"},    {"inf"},    {"nan"}};
  for (const Case& test : cases) {
    const char* last = test.text + std::strlen(test.text);
    // No case reads as -7, so a reader that reports success without storing a value fails the
    // comparison below.
    double expected = -7.0;
    const auto standard = std::from_chars(test.text, last, expected);
    double read = -7.0;
    const char* end = nullptr;
    const std::errc status = host::ReadDoubleByStrtod(test.text, last, read, end);
    EXPECT_EQ(status, standard.ec) << test.text;
    // After an error only the status is compared; the value and the end pointer are not held to
    // anything.
    if (standard.ec == std::errc()) {
      // NaN equals nothing, itself included, so EXPECT_EQ would fail even on a correct read.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(read)) << test.text;
      } else {
        EXPECT_EQ(read, expected) << test.text;
      }
      EXPECT_EQ(end, standard.ptr) << test.text;
    }
  }
}

// ImGui::GetIO needs a current context. Each test gets a fresh one, so keys or buttons left down
// by one test can't reach the next.
class InputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }
  ImGuiContext* context_ = nullptr;
};

// If both button events landed in one frame, ImGui would find the button up and miss the click.
// The first frame therefore takes the move to 10 and the press and stops at the release; the later
// move to 30 waits behind it, so the press is seen where it happened.
TEST_F(InputQueueTest, AClickBetweenTwoFramesTakesTwoFrames) {
  web::InputQueue queue;
  ImGuiIO& io = ImGui::GetIO();
  queue.MouseMove(10, 20);
  queue.MouseButton(0, true);
  queue.MouseButton(0, false);
  queue.MouseMove(30, 40);
  queue.ApplyOneFrame(io);
  EXPECT_TRUE(io.MouseDown[0]);
  EXPECT_EQ(io.MousePos.x, 10.0f);
  queue.ApplyOneFrame(io);
  EXPECT_FALSE(io.MouseDown[0]);
  EXPECT_EQ(io.MousePos.x, 30.0f);
}

// Control and A are different keys, so both presses fit in one frame. The release of A would be a
// second change of the same key, so it waits, and the text queued after it waits too, keeping the
// order.
TEST_F(InputQueueTest, DifferentKeysAndTextGoInOneFrame) {
  web::InputQueue queue;
  ImGuiIO& io = ImGui::GetIO();
  queue.Key(17, true, true, false, false);  // Control
  queue.Key(65, true, true, false, false);  // A
  queue.Key(65, false, true, false, false);
  queue.Characters("Ан");
  queue.ApplyOneFrame(io);
  EXPECT_TRUE(io.KeysDown[17]);
  EXPECT_TRUE(io.KeysDown[65]);
  EXPECT_TRUE(io.KeyCtrl);
  EXPECT_EQ(io.InputQueueCharacters.Size, 0);  // the release of A comes first, next frame
  queue.ApplyOneFrame(io);
  EXPECT_FALSE(io.KeysDown[65]);
  // Two entries, not four: the UTF-8 bytes of the two Cyrillic letters must arrive decoded as code
  // points.
  ASSERT_EQ(io.InputQueueCharacters.Size, 2);
  EXPECT_EQ(io.InputQueueCharacters[0], 0x0410);
  EXPECT_EQ(io.InputQueueCharacters[1], 0x043D);
}

// 512 and 5 are the first indices past ImGui's KeysDown and MouseDown arrays, and -1 lies before
// them; applying such an event would write outside the array.
TEST_F(InputQueueTest, KeysAndButtonsOutOfRangeAreDropped) {
  web::InputQueue queue;
  ImGuiIO& io = ImGui::GetIO();
  queue.Key(-1, true, false, false, false);
  queue.Key(512, true, false, false, false);
  queue.MouseButton(5, true);
  queue.MouseButton(-1, true);
  queue.ApplyOneFrame(io);
  for (const bool down : io.MouseDown) EXPECT_FALSE(down);
}

}  // namespace

// The page hears of a change of the plugin's settings however it was made,
// and of nothing else: a value stored again as it was, a host variable, or a
// value changed and put back between two looks (as a preview does).
TEST(SettingsWatch, SeesChangesOfThePluginsValuesOnly) {
  host::CallLog log;
  host::Clock clock;
  host::Recorder record(log, clock);
  host::Console console(record);
  host::ConsoleVariable::Registration hostThing;
  hostThing.name = "host_thing";
  hostThing.defaultValue = "1";
  console.AddHostVariable(hostThing);
  console.registerCvar("goal_messages", "Drink some water!", "", true, false, 0, false, 0, true);
  web::SettingsWatch watch;
  // There is no earlier look to compare with, so the first one reports a change, and it counts in
  // Changes() below.
  EXPECT_TRUE(watch.Look(console)) << "the first look is a change";
  EXPECT_FALSE(watch.Look(console));

  struct Step {
    const char* line;
    bool change;
  };
  // Each line depends on the value the one before left. The quoted "Stretch!" stores the same text
  // as the bare word, so it is no change.
  const Step steps[] = {
      {"goal_messages Stretch!", true}, {"goal_messages Stretch!", false},
      {"host_thing 0", false},          {"goal_messages \"Stretch!\"", false},
      {"goal_messages \"\"", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    // The outcome is Set even when the value stays the same, so it can't tell the watch whether
    // anything changed.
    ASSERT_EQ(console.Execute(step.line), host::Console::Outcome::Set);
    EXPECT_EQ(watch.Look(console), step.change);
  }
  // Three: the first look, the change to "Stretch!" and the change to the empty text.
  const std::uint64_t changes = watch.Changes();
  EXPECT_EQ(changes, 3u);

  // The steps above left the value empty, so emptying it again restores what the last look saw.
  ASSERT_EQ(console.Execute("goal_messages Sit up!"), host::Console::Outcome::Set);
  ASSERT_EQ(console.Execute("goal_messages \"\""), host::Console::Outcome::Set);
  EXPECT_FALSE(watch.Look(console)) << "changed and put back between two looks";

  // The plugin loaded again registers its variables afresh, with values of
  // its own: a change, though as many values were stored.
  console.DropPluginVariables();
  // Looking between the drop and the new registration makes two changes, the variable going and
  // its coming back, which takes the count from 3 to 5.
  EXPECT_TRUE(watch.Look(console));
  console.registerCvar("goal_messages", "Drink some water!", "", true, false, 0, false, 0, true);
  EXPECT_TRUE(watch.Look(console));
  EXPECT_EQ(watch.Changes(), changes + 2);
}
