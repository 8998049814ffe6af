#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/console/console.h"

namespace host {

// The host's config file keeps the player's settings from one start of the
// game to the next. It is written in the console's own syntax, one line a
// saved variable:
//
//   NAME "VALUE"
//
// with the value quoted as Console::QuoteValue quotes it, so that running
// the file line by line as console input gives every variable back byte for
// byte: blanks at either end, commas, double quotes, empty values.
//
// A variable is saved when its registration asked for it (the last flag of
// registerCvar); the lines follow registration order.
std::string ConfigText(const Console& console);

// One line of a config file, once run.
struct ConfigLine {
  int number = 0;
  std::string text;
  Console::Outcome outcome = Console::Outcome::Set;
  // Empty when the line ran; else "FILE:LINE: skipped: reason".
  std::string warning;
  // What the console answered (Console::Reply): a value clamped into its
  // range, or the value of a name alone.
  std::string reply;
};

// What running a config file did, line by line.
struct ConfigRun {
  std::vector<ConfigLine> lines;
  std::vector<std::string> Warnings() const;
};

// What a config file may be. The host writes one line a variable, so a line
// holds a whole value, a message list among them, escaped: a line may hold
// several MiB. Whatever the console takes must come back from the file the
// host writes, so the console refuses a value whose line, or the file with
// it, would pass these limits (WhyConfigCannotHold), and the host never
// writes a file it could not read back.
constexpr std::size_t kMaxConfigBytes = 16u << 20;
constexpr std::size_t kMaxConfigLineBytes = 4u << 20;
// The limits a host reads its config file with; tests take small ones.
struct ConfigLimits {
  std::size_t fileBytes = kMaxConfigBytes;
  std::size_t lineBytes = kMaxConfigLineBytes;
};

// Why the config file could not hold `variable` at `text`: it holds a NUL
// byte, or its line, or the whole file, would pass `limits`, so the host could not read back what
// it wrote. Empty when it could, or when the variable is not saved.
std::string WhyConfigCannotHold(const Console& console, const ConsoleVariable& variable,
                                const std::string& text, const ConfigLimits& limits);

// Writes ConfigText to `file`, creating its folder: first whole into a file
// beside it, flushed to the disk, which is then renamed over the old one in
// a single step, and the folder flushed after it (on Windows the C runtime
// cannot flush a folder; NTFS journals the rename itself). A write that
// fails at any point, or a file the host could not read back within
// `limits`, leaves the old settings as they were; so would a crash.
bool WriteConfigFile(const Console& console, const std::filesystem::path& file, std::string& error,
                     const ConfigLimits& limits = {});

enum class ConfigRead { Read, CannotRead, TooLarge, Refused };
// Every line of a config file, each ended by a LF, without a byte order mark
// or CRs. CannotRead with "cannot read config 'FILE': why"; TooLarge, for a
// file or a line over its limit, with "FILE:LINE: reason"; Refused, for a
// named pipe or a device ("cannot read config 'FILE': why") or a file in
// which nothing is text ("FILE: nothing in it is text").
ConfigRead ReadConfigFile(const std::filesystem::path& file, std::string& lines, std::string& error,
                          const ConfigLimits& limits = {});

// Reads the whole file (ReadConfigFile), then runs each line through the console as typed
// input, telling `afterLine` (when given) after each. Blank lines are passed
// over. False only when the file cannot be read whole: a line that cannot run is
// skipped with a warning, and the others still run.
bool RunConfigFile(Console& console, const std::filesystem::path& file, ConfigRun& run,
                   std::string& error, const std::function<void(const ConfigLine&)>& afterLine = {},
                   const ConfigLimits& limits = {});

}  // namespace host
