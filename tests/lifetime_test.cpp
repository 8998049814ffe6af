#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_fixture.h"

using Lifetime = HostTest;

// Closures the host still holds after the plugin object is gone must find
// nothing to touch: a ready timer and a clearing timer fire after onUnload
// and deleteMe, with the library still open.
TEST_F(Lifetime, LateClearingTimerFindsTheDestroyedObjectGone) {
  MakeReady();
  StartOnlineMatch();
  Goal();  // a four-second clearing timer
  ASSERT_EQ(host->Time().Pending(), 1u);
  std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watch = host->Module()->CreatePlugin();

  host->UnloadKeepingTimers();
  EXPECT_TRUE(watch.expired()) << "destroyed once the host and the module let go";
  EXPECT_EQ(host->Time().Pending(), 1u) << "the clearing timer is still armed";
  host->Advance(5.0);  // fires against the destroyed object: must do nothing
  EXPECT_EQ(host->Time().Pending(), 0u);
  watch.reset();  // its control block's code lives in the library
  host->CloseModule();
}

TEST_F(Lifetime, ReadyTimerAfterDeleteMeDoesNothing) {
  ASSERT_EQ(host->Time().Pending(), 1u) << "the ready timer";
  std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watch = host->Module()->CreatePlugin();
  host->UnloadKeepingTimers();
  EXPECT_TRUE(watch.expired());
  const std::size_t mark = Mark();
  host->Advance(2.0);
  EXPECT_EQ(Mark(), mark) << "the timer made no call into the host";
  watch.reset();  // its control block's code lives in the library
  host->CloseModule();
}

// Something may still hold the object after onUnload (a copy the host kept):
// its ready timer, and a change the game thread makes to a variable whose
// callback the host still keeps (as the real host keeps them), then install
// nothing and show nothing.
TEST_F(Lifetime, AfterOnUnloadAHeldObjectInstallsNothing) {
  ASSERT_EQ(host->Time().Pending(), 1u) << "the ready timer";
  std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> held = host->Module()->CreatePlugin();
  host->UnloadKeepingTimers();
  std::size_t mark = Mark();
  host->Advance(2.0);
  EXPECT_EQ(CallNamesSince(mark), std::vector<std::string>{}) << "the ready timer did nothing";
  EXPECT_FALSE(static_cast<Tallowmere&>(*held).ready);
  held.reset();  // its control block's code lives in the library
  host->CloseModule();

  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  MakeReady();
  Plugin().onUnload();
  mark = Mark();
  Set("display_message_method", "Chat");
  Set("message_scale", "3");
  EXPECT_EQ(CallNamesSince(mark), std::vector<std::string>{})
      << "the change callbacks did nothing on the game thread";
}
