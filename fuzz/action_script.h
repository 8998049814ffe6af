#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the host-actions fuzzer does to a simulated host, read from the fuzz
// input as a script of lines, so seeds can be written and read by hand and
// libFuzzer's mutations still land on meaningful words:
//
//   set NAME VALUE        console line "NAME VALUE", as a player types it
//   repeat NAME N TEXT    sets NAME to TEXT repeated up to N bytes (at most
//                         1 MiB and a little): long lists and huge items
//   line TEXT             any console line ("openmenu tallowmere", "plugin
//                         unload", garbage)
//   event WHICH           goal | replay-begin | replay-end | countdown |
//                         match-ended | leave-match, or any other event name
//   mode MODE             online | offline | freeplay | training | replay | menu
//   replay 0|1            a replay watched on top of the mode
//   spectator 0|1, controller 0|1, pri 0|1, playlist N|none
//   advance SECONDS       moves virtual time (0..10 s), firing timers and
//                         frames
//   fps N                 frames per second while time advances (0..60)
//   screen W H            canvas and display size for later frames
//   frame W H             draws one frame now at that size (0..4096)
//   load | unload | unload-keep | close-module
//   page "LABEL" VALUE    operates the settings page's control labelled LABEL
//                         as a player does (tallowmere-sim's settings set):
//                         ticks a checkbox (1/0/on/off), picks a combo entry
//                         by its label, moves a slider, types into a text
//                         box; without VALUE it presses a button
//   page #N VALUE         the same for the Nth control of the pages (from 0,
//                         counted round), whatever its wording; a combo's
//                         VALUE may be #K, its Kth entry
//   settings-window 0|1   closes or opens the host's settings window, so
//                         frames draw the page
//   restart               the game quits and starts again: the host writes
//                         its config file, unloads, loads and runs that file
//   config TEXT           the game starts with TEXT as the player's config
//                         file (its lines joined by \n): a loaded plugin is
//                         unloaded first, without writing the file
//   window-queries        the host asks the plugin's window its title, whether
//                         it captures input and whether it is active
//   fonts-never-load      anywhere in the script: the whole input runs on a
//                         host whose font requests never arrive
//
// VALUE and TEXT take the escapes \n \t \0 \\ and \xHH, so any byte can be
// written; raw bytes other than a line break pass through too. Lines that
// match nothing are skipped: a mutation that breaks one line leaves the rest.
namespace fuzz {

enum class Op {
  Set,
  Repeat,
  Line,
  Event,
  Mode,
  WatchingReplay,
  Spectator,
  Controller,
  Pri,
  Playlist,
  Advance,
  FrameRate,
  Screen,
  Frame,
  Load,
  Unload,
  UnloadKeepingTimers,
  CloseModule,
  FontsNeverLoad,
  WindowQueries,
  Page,
  SettingsWindow,
  Restart,
  Config,
};

struct Action {
  Op op;
  std::string name;       // variable, event, mode or control label
  std::string text;       // value, console line, repeated text or config file
  double number = 0;      // seconds, count, frame rate, flag or playlist
  bool hasNumber = true;  // for `page`: whether a value follows the label
  int width = 0;
  int height = 0;
  int control = -1;  // page #N: N, and `name` is empty
};

// Bounds that keep one input quick: time advances and frames are what cost.
inline constexpr std::size_t kMaxActions = 256;
inline constexpr double kMaxAdvanceSeconds = 10.0;
inline constexpr int kMaxFrameRate = 60;
// Up to 4K displays. Wider ones reach a limit of Dear ImGui that is still
// open (fuzz/README.md): it draws one line of text with 16-bit indices, so at
// most 16384 glyphs, and the overlay's smallest text fits more than that
// across a display wider than about 4300 pixels.
inline constexpr int kMaxScreenSide = 4096;
inline constexpr std::size_t kMaxRepeatBytes = (std::size_t{1} << 20) + 64;

std::vector<Action> ParseScript(const std::uint8_t* data, std::size_t size);

// Decodes \n \t \0 \\ and \xHH; a backslash before anything else stays.
std::string Unescape(const std::string& text);

}  // namespace fuzz
