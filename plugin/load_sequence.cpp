// What the plugin installs with the host at load and takes back at unload.

#include <memory>
#include <thread>

#include "console_variables.h"
#include "game_thread.h"
#include "tallowmere.h"

namespace {

// Paired by position with the handlers array in onLoad, whose loop runs to this array's length: an
// event added here needs a handler at the same index, or the loop reads past the end of handlers.
const char* const kHookedEvents[] = {
    "Function TAGame.Ball_TA.Explode",
    "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState",
    "Function GameEvent_Soccar_TA.ReplayPlayback.EndState",
    "Function GameEvent_Soccar_TA.Countdown.BeginState",
    "Function TAGame.GameEvent_Soccar_TA.EventMatchEnded",
    "Function TAGame.GFxShell_TA.LeaveMatch",
};

}  // namespace

// Prepares the state that callbacks read before handing any callback to the host, then leaves the
// first drawing setup to a one-second timer. Until that timer sets ready, DisplayMessage returns
// at once, so an early event or setting change gives no message.
void Tallowmere::onLoad() {
  // RunOnGameThread compares against this id and drops work while loaded is false, so both are set
  // before any callback is registered.
  gameThread = std::this_thread::get_id();
  loaded = true;
  // The cells must exist before they are bound below. Their starting values match the defaults in
  // kDefinitions, such as 0.37 for message_position_y.
  showGoalMessages = std::make_shared<bool>(true);
  showGameFinishedMessages = std::make_shared<bool>(true);
  combineMessages = std::make_shared<bool>(false);
  pickMessageMethod = std::make_shared<std::string>("Random");
  displayMessageMethod = std::make_shared<std::string>("Default");
  messageScale = std::make_shared<float>(5.0f);
  messagePositionX = std::make_shared<float>(0.5f);
  messagePositionY = std::make_shared<float>(0.37f);
  messageAnchorX = std::make_shared<float>(0.5f);
  messageAnchorY = std::make_shared<float>(0.5f);

  // Each variable is registered, then bound, then given its callback, so a
  // callback always finds the new value already in the cell.
  auto onLayoutChanged = WeaklyOnGameThread<std::string, CVarWrapper>(&Tallowmere::OnLayoutChanged);
  auto self = weak_from_this();
  for (const cvars::Definition& definition : cvars::kDefinitions) {
    CVarWrapper cvar = cvarManagerRef->registerCvar(
        definition.name, definition.defaultValue, definition.description, definition.flagA,
        definition.hasMin, definition.min, definition.hasMax, definition.max, definition.flagB);
    const std::string& name = definition.name;
    if (name == cvars::show_goal_messages) {
      cvar.bindTo(showGoalMessages);
    } else if (name == cvars::show_game_finished_messages) {
      cvar.bindTo(showGameFinishedMessages);
    } else if (name == cvars::combine_messages) {
      cvar.bindTo(combineMessages);
    } else if (name == cvars::pick_message_method) {
      // Needs no callback: PickMessage reads the cell at each pick, so a change counts from the
      // next message.
      cvar.bindTo(pickMessageMethod);
    } else if (name == cvars::display_message_method) {
      cvar.bindTo(displayMessageMethod);
      cvar.addOnValueChanged(
          WeaklyOnGameThread<std::string, CVarWrapper>(&Tallowmere::OnDisplayMethodChanged));
    } else if (name == cvars::message_scale) {
      cvar.bindTo(messageScale);
      cvar.addOnValueChanged(onLayoutChanged);
    } else if (name == cvars::message_position_x) {
      cvar.bindTo(messagePositionX);
      cvar.addOnValueChanged(onLayoutChanged);
    } else if (name == cvars::message_position_y) {
      cvar.bindTo(messagePositionY);
      cvar.addOnValueChanged(onLayoutChanged);
    } else if (name == cvars::message_anchor_x) {
      cvar.bindTo(messageAnchorX);
      cvar.addOnValueChanged(onLayoutChanged);
    } else if (name == cvars::message_anchor_y) {
      cvar.bindTo(messageAnchorY);
      cvar.addOnValueChanged(onLayoutChanged);
    } else if (name == cvars::goal_messages) {
      // The lists have no cell; the callback splits the variable's new text and replaces the whole
      // list.
      cvar.addOnValueChanged(WeaklyOnGameThread(&Tallowmere::OnGoalMessagesChanged));
    } else if (name == cvars::game_finished_messages) {
      cvar.addOnValueChanged(WeaklyOnGameThread(&Tallowmere::OnGameFinishedMessagesChanged));
    }
  }

  void (Tallowmere::*const handlers[])() = {
      &Tallowmere::OnGoalScored,     &Tallowmere::OnReplayBegin,  &Tallowmere::OnReplayEnd,
      &Tallowmere::OnCountdownBegin, &Tallowmere::OnGameFinished, &Tallowmere::OnGameFinished,
  };
  for (std::size_t i = 0; i < std::size(kHookedEvents); ++i) {
    gameWrapperRef->HookEventPost(kHookedEvents[i], Weakly<std::string>(handlers[i]));
  }

  // DisplayMessage asks for this texture by the name bell when it shows a toast.
  gameWrapperRef->LoadToastTexture("bell", gameWrapperRef->GetDataFolder() / "assets" / "bell.png");

  gameWrapperRef->SetTimeout(
      [self](GameWrapper*) {
        // Unloaded with the timer pending while something still holds the
        // object: nothing may be installed again.
        if (auto plugin = self.lock(); plugin && plugin->loaded) {
          plugin->ApplyDisplayMethod();
          // Set last, so the first message let through finds its display method already applied.
          plugin->ready = true;
        }
      },
      1.0f);
}

void Tallowmere::onUnload() {
  // Cleared first, so a pending ready timer or change work still queued finds it false and cannot
  // install the drawable or open the window again after the teardown below.
  loaded = false;
  gameWrapperRef->UnregisterDrawables();
  cvarManagerRef->executeCommand("closemenu " + WindowName(), false);
}
