#include "host/console/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "host/console/line_reader.h"
#include "host/console/output_file.h"
#include "host/console/quoted.h"

namespace host {

namespace {

// Why a line did not run, naming what it tried to set.
std::string WhyNot(const std::string& line, Console::Outcome outcome) {
  std::istringstream words(line);
  std::string name;
  words >> name;
  if (outcome == Console::Outcome::Refused) return name + " refuses the value";
  return "no such command or variable '" + name + "'";
}

std::string LineOf(const std::string& name, const std::string& value) {
  return name + ' ' + Console::QuoteValue(value);
}

// LineOf(name, value).size(), without building a line that may be a
// mebibyte long: QuoteValue adds two quotes and a backslash before each of
// these four.
// The host checks this on every set, over every saved value, some of them
// a mebibyte long: memchr finds the rare escaped byte far faster than a
// loop over each.
std::size_t LineSizeOf(const std::string& name, const std::string& value) {
  std::size_t size = name.size() + 1 + 2 + value.size();
  const char* const end = value.data() + value.size();
  for (const char escaped : {'"', '\\', '\n', '\r'}) {
    for (const char* at = value.data();; ++at) {
      at = static_cast<const char*>(std::memchr(at, escaped, static_cast<std::size_t>(end - at)));
      if (!at) break;
      ++size;
    }
  }
  return size;
}

// Why `text`, a whole config file, could not be read back within `limits`;
// empty when it can.
std::string WhyUnreadable(const std::string& text, const ConfigLimits& limits) {
  // The reader takes a NUL anywhere for a binary file and refuses it whole.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    const std::size_t start = text.rfind('\n', nul);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return text.substr(from, text.find(' ', from) - from) + " holds a NUL byte, which no line may";
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() <= limits.lineBytes) continue;
    return line.substr(0, line.find(' ')) + " would be a line of " + std::to_string(line.size()) +
           " bytes, over the " + std::to_string(limits.lineBytes) + " bytes a line may be";
  }
  if (text.size() <= limits.fileBytes) return {};
  return "the file would be " + std::to_string(text.size()) + " bytes, over the " +
         std::to_string(limits.fileBytes) + " bytes it may be";
}

// Writes `text` whole into `file` and flushes it to the disk before it
// returns: a rename must never put a file whose bytes are only in memory in
// the old one's place, or a crash soon after could leave an empty file.
bool WriteToDisk(const std::filesystem::path& file, const std::string& text, std::string& why) {
  OutputFile out;
  std::string reason;
  if (!out.Open(file, reason)) {
    why = "cannot be made: " + reason;
    return false;
  }
  const bool whole = out.Write(text.data(), text.size());
  const bool flushed = whole && out.FlushToDisk();
  const bool closed = out.Close();
  if (!whole || !closed) {
    why = "cannot be written whole";
    return false;
  }
  if (!flushed) {
    why = "cannot be flushed to the disk";
    return false;
  }
  return true;
}

// Flushes a folder's entries to the disk, a rename in it among them. On
// Windows the C runtime cannot open a folder, and NTFS journals a rename: a
// no-op there.
bool FlushFolder(const std::filesystem::path& folder) {
#if defined(_WIN32)
  (void)folder;
  return true;
#else
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  const bool flushed = ::fsync(handle) == 0;
  return ::close(handle) == 0 && flushed;
#endif
}

}  // namespace

std::string WhyConfigCannotHold(const Console& console, const ConsoleVariable& variable,
                                const std::string& text, const ConfigLimits& limits) {
  const ConsoleVariable::Registration& registration = variable.registration();
  if (!registration.flagB) return {};
  const std::string& name = registration.name;
  if (text.find('\0') != std::string::npos) {
    return name + " keeps its value: saved, a NUL byte in it would make the config file unreadable";
  }
  const std::size_t line = LineSizeOf(name, text);
  if (line > limits.lineBytes) {
    return name + " keeps its value: saved, it would be a config line of " + std::to_string(line) +
           " bytes, over the " + std::to_string(limits.lineBytes) + " bytes a line may be";
  }
  std::size_t file = 0;
  for (const ConsoleVariable* saved : console.Variables()) {
    if (!saved->registration().flagB) continue;
    file += 1 + (saved == &variable ? line : LineSizeOf(saved->registration().name, saved->text()));
  }
  if (file <= limits.fileBytes) return {};
  return name + " keeps its value: saved, it would make the config file " + std::to_string(file) +
         " bytes, over the " + std::to_string(limits.fileBytes) + " bytes it may be";
}

std::string ConfigText(const Console& console) {
  std::string text;
  for (const ConsoleVariable* variable : console.Variables()) {
    const ConsoleVariable::Registration& registration = variable->registration();
    if (!registration.flagB) continue;
    text += LineOf(registration.name, variable->text()) + '\n';
  }
  return text;
}

bool WriteConfigFile(const Console& console, const std::filesystem::path& file, std::string& error,
                     const ConfigLimits& limits) {
  const std::string text = ConfigText(console);
  // Checked before anything is touched: a file that could not be read back
  // would lose every setting at the next start.
  if (const std::string why = WhyUnreadable(text, limits); !why.empty()) {
    error = "cannot write config '" + file.string() + "': " + why + "; the old file is kept";
    return false;
  }
  std::error_code code;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
  std::filesystem::path partial = file;
  partial += ".partial";
  const auto fail = [&](const std::string& why) {
    error = "cannot write config '" + file.string() + "': " + why + "; the old file is kept";
    std::error_code ignored;
    // Only a file this call made: a folder or a link in the way is not ours
    // to remove.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(partial, ignored)))
      std::filesystem::remove(partial, ignored);
    return false;
  };
  // Binary: the same bytes on every platform, no CR before each LF.
  std::string why;
  // The rename would replace a link where the file goes: the player's, not
  // the host's to remove.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, code))) {
    return fail(kNoWritingThroughLinks);
  }
  if (!WriteToDisk(partial, text, why)) return fail("'" + partial.string() + "' " + why);
  // One rename replaces the old file, on Windows too: there is never a
  // moment without a whole config file.
  std::filesystem::rename(partial, file, code);
  if (code) return fail("'" + partial.string() + "' cannot replace it: " + code.message());
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (!FlushFolder(folder)) {
    error = "config '" + file.string() + "' is written, but its folder cannot be flushed to the " +
            "disk: a crash now may bring the old file back";
    return false;
  }
  return true;
}

std::vector<std::string> ConfigRun::Warnings() const {
  std::vector<std::string> warnings;
  for (const ConfigLine& line : lines) {
    if (!line.warning.empty()) warnings.push_back(line.warning);
  }
  return warnings;
}

ConfigRead ReadConfigFile(const std::filesystem::path& file, std::string& lines, std::string& error,
                          const ConfigLimits& limits) {
  lines.clear();
  std::ifstream in;
  std::string why;
  const Opening opening = OpenForReading(file, in, why);
  if (opening != Opening::Opened) {
    error = "cannot read config '" + Printable(file.string()) + "': " + why;
    return opening == Opening::NotRegularFile ? ConfigRead::Refused : ConfigRead::CannotRead;
  }
  LineReader reader(*in.rdbuf(), LineLimits{"config file", limits.fileBytes, limits.lineBytes});
  for (std::string line; reader.Next(line);) lines += line + '\n';
  if (!reader.Failed() && reader.NothingIsText()) {
    lines.clear();
    error = Printable(file.string()) + ": nothing in it is text; a config file holds console lines";
    return ConfigRead::Refused;
  }
  if (!reader.Failed()) return ConfigRead::Read;
  lines.clear();
  error = file.string() + ':' + std::to_string(reader.Number()) + ": " + reader.Reason();
  return ConfigRead::TooLarge;
}

bool RunConfigFile(Console& console, const std::filesystem::path& file, ConfigRun& run,
                   std::string& error, const std::function<void(const ConfigLine&)>& afterLine,
                   const ConfigLimits& limits) {
  run = ConfigRun{};
  // All of it first: a line may well write the file it came from.
  std::string text;
  if (ReadConfigFile(file, text, error, limits) != ConfigRead::Read) return false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    ConfigLine ran{number, line, console.Execute(line), std::string(), console.Reply()};
    if (ran.outcome == Console::Outcome::Empty) continue;
    if (ran.outcome == Console::Outcome::Unknown || ran.outcome == Console::Outcome::Refused) {
      ran.warning = file.string() + ':' + std::to_string(number) +
                    ": skipped: " + (ran.reply.empty() ? WhyNot(line, ran.outcome) : ran.reply);
      ran.reply.clear();
    }
    run.lines.push_back(std::move(ran));
    if (afterLine) afterLine(run.lines.back());
  }
  return true;
}

}  // namespace host
