#include "host/timeline/clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

// Timers fire in due order, ties in arming order, and before a frame that
// falls due at the same instant.
TEST(Clock, FiresTimersInDueOrderThenArmingOrder) {
  host::Clock clock;
  clock.SetFrameRate(0);
  std::vector<std::string> fired;
  clock.Arm(2.0f, 1, [&] { fired.push_back("late"); });
  clock.Arm(1.0f, 1, [&] { fired.push_back("first tie"); });
  clock.Arm(1.0f, 1, [&] { fired.push_back("second tie"); });
  clock.Advance(1.5);
  EXPECT_EQ(fired, (std::vector<std::string>{"first tie", "second tie"}));
  EXPECT_DOUBLE_EQ(clock.Now(), 1.5);
  clock.Advance(0.5);
  EXPECT_EQ(fired.back(), "late");
}

TEST(Clock, TimerArmedByATimerFiresInTheSameAdvanceWhenDue) {
  host::Clock clock;
  clock.SetFrameRate(0);
  double firedAt = -1;
  clock.Arm(0.5f, 1, [&] { clock.Arm(0.25f, 1, [&] { firedAt = clock.Now(); }); });
  clock.Advance(1.0);
  EXPECT_DOUBLE_EQ(firedAt, 0.75);
}

TEST(Clock, FramesAtTheFrameRateAndTimersBeforeAFrameDueWithThem) {
  host::Clock clock;
  clock.SetFrameRate(4);
  std::vector<std::string> happened;
  clock.OnFrame([&] { happened.push_back("frame@" + std::to_string(clock.NowMicroseconds())); });
  clock.Arm(0.5f, 1, [&] { happened.push_back("timer"); });
  clock.Advance(0.5);
  EXPECT_EQ(happened, (std::vector<std::string>{"frame@250000", "timer", "frame@500000"}));
}

TEST(Clock, OddDelaysBecomeNowAndDroppedTimersNeverRun) {
  host::Clock clock;
  clock.SetFrameRate(0);
  int fired = 0;
  clock.Arm(-1.0f, 1, [&] { ++fired; });
  clock.Arm(std::numeric_limits<float>::quiet_NaN(), 1, [&] { ++fired; });
  clock.Arm(std::numeric_limits<float>::infinity(), 1, [&] { ++fired; });
  clock.Arm(0.1f, 2, [&] { fired += 100; });
  clock.Drop(2);
  clock.Advance(1.0);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(clock.Pending(), 1u) << "an infinite delay stays pending";
}

// Many pending timers, armed out of order with ties among them, still fire
// in due order and ties in arming order.
TEST(Clock, ManyTimersFireInDueThenArmingOrder) {
  host::Clock clock;
  clock.SetFrameRate(0);
  std::vector<std::pair<int, int>> fired;  // (due in tenths, arming number)
  for (int i = 0; i < 3000; ++i) {
    const int tenths = (i * 7919) % 50;
    // Every third belongs to another owner, dropped before any fires.
    clock.Arm(static_cast<float>(tenths) / 10.0f, i % 3 == 2 ? 2 : 1,
              [&fired, tenths, i] { fired.emplace_back(tenths, i); });
  }
  clock.Drop(2);
  clock.Advance(10.0);
  ASSERT_EQ(fired.size(), 2000u);
  for (std::size_t i = 1; i < fired.size(); ++i) EXPECT_LT(fired[i - 1], fired[i]);
}
