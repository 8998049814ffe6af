#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/simulated_host.h"

class Tallowmere;

namespace fuzz {

// The comma-separated items of a message list text, worked out here on its
// own rather than by the plugin's code: empty items count, nothing is
// trimmed, and the piece after the last comma counts only when non-empty.
std::vector<std::string_view> SplitItems(std::string_view text);
// The same into `items`, whose capacity is reused.
void SplitItemsInto(std::string_view text, std::vector<std::string_view>& items);

// What the host-actions fuzzer holds the plugin to, after every action and
// every frame:
//  - the message the plugin holds is only ever replaced by an empty text,
//    "Example text!" or an item of the lists as their console variables
//    stand at that moment;
//  - the plugin's lists are the items of those variables;
//  - the canvas draws exactly the message the plugin holds, one string per
//    registered drawable, and at most one drawable is registered;
//  - the overlay window is placed where that exact message, measured in the
//    font it is drawn with, belongs;
//  - an event gives at most one message, and game-finished events give at
//    most one per kickoff countdown;
//  - an event leaves the player's notifications setting as it found it,
//    though a toast switches it on for a moment.
//
// One oracle serves its host for the whole process: what it learnt of an
// input is forgotten at the next, but its split of the lists is kept, since
// inputs set the same long lists again and again.
class MessageOracle {
 public:
  explicit MessageOracle(host::SimulatedHost& host) : host_(host) {}

  // A new input starts: nothing is known of the plugin or its message.
  void BeginInput();
  // The game has started again: the plugin was loaded and then ran a config
  // file, whose settings may already have put an example on screen. Its
  // message is checked as any change is, and its lists afresh.
  void AdoptStartedPlugin();

  // `listsMayHaveChanged`: the action could have set a console variable.
  void AfterAction(bool listsMayHaveChanged);
  void AfterFrame();
  void BeforeEvent();
  void AfterEvent(const std::string& eventName);
  // Asks the loaded plugin's window what a host asks it, and checks answers.
  void QueryWindow();

 private:
  // The loaded plugin object, or null; notices a new object.
  Tallowmere* Plugin();
  // A list variable's items as it stands now.
  struct SplitList;
  const SplitList& ModelList(int which);
  bool IsItemOfLists(const std::string& message);
  void CheckListsMatchVariables(const Tallowmere& plugin);
  void CheckMessageChange(const Tallowmere& plugin);
  void CheckCanvas(const Tallowmere& plugin);
  void CheckOverlay(const Tallowmere& plugin);
  void CheckOverlayOnGuiSide(const Tallowmere& plugin, const host::OverlayFrame& overlay);

  host::SimulatedHost& host_;
  const void* plugin_ = nullptr;
  std::string lastMessage_;
  // A list variable's text and its items. Each variable keeps the splits of
  // its last few texts, since an input typically moves a list from its
  // default to a long text and the next input does the same again; a text
  // is split only when it is none of them. `version` names one split.
  struct SplitList {
    std::string text;
    std::vector<std::string_view> items;
    std::uint64_t version = 0;  // 0: empty slot
    std::uint64_t lastUsed = 0;
  };
  static constexpr int kSplitsKept = 3;
  SplitList lists_[2][kSplitsKept];
  std::uint64_t splits_ = 0;
  std::uint64_t clock_ = 0;
  // What the plugin's list was last found equal to the variable's items:
  // while neither side has changed, the item-by-item comparison is not made
  // again. The plugin rebuilds a list on every set of its variable, which
  // moves or resizes its items, so a rebuild is seen.
  struct VerifiedList {
    const void* plugin = nullptr;
    const void* items = nullptr;
    std::size_t size = 0;
    std::uint64_t version = 0;
    bool operator==(const VerifiedList& other) const {
      return plugin == other.plugin && items == other.items && size == other.size &&
             version == other.version;
    }
  };
  VerifiedList verified_[2];
  std::uint32_t serialBeforeEvent_ = 0;
  bool notificationsBeforeEvent_ = false;
  bool loadedBeforeEvent_ = false;
  int finishedSinceCountdown_ = 0;
};

}  // namespace fuzz
