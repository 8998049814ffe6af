#include "config_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "line_reader.h"
#include "quoted.h"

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

}  // namespace

std::string ConfigText(const Console& console) {
  std::string text;
  for (const ConsoleVariable* variable : console.Variables()) {
    const ConsoleVariable::Registration& registration = variable->registration();
    if (!registration.flagB) continue;
    text += registration.name + ' ' + Console::QuoteValue(variable->text()) + '\n';
  }
  return text;
}

bool WriteConfigFile(const Console& console, const std::filesystem::path& file,
                     std::string& error) {
  std::error_code code;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
  std::filesystem::path partial = file;
  partial += ".partial";
  const auto fail = [&](const std::string& why) {
    error = "cannot write config '" + file.string() + "': " + why + "; the old file is kept";
    std::error_code ignored;
    // Only a file this call made: a folder in the way is not ours to remove.
    if (std::filesystem::is_regular_file(partial, ignored))
      std::filesystem::remove(partial, ignored);
    return false;
  };
  {
    // Binary: the same bytes on every platform, no CR before each LF.
    std::ofstream out(partial, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) return fail("'" + partial.string() + "' cannot be made");
    const std::string text = ConfigText(console);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // Closing writes what is left, and may fail as well.
    out.close();
    if (out.fail()) return fail("'" + partial.string() + "' cannot be written whole");
  }
  // One rename replaces the old file, on Windows too: there is never a
  // moment without a whole config file.
  std::filesystem::rename(partial, file, code);
  if (code) return fail("'" + partial.string() + "' cannot replace it: " + code.message());
  return true;
}

std::vector<std::string> ConfigRun::Warnings() const {
  std::vector<std::string> warnings;
  for (const ConfigLine& line : lines) {
    if (!line.warning.empty()) warnings.push_back(line.warning);
  }
  return warnings;
}

ConfigRead ReadConfigFile(const std::filesystem::path& file, std::string& lines,
                          std::string& error) {
  lines.clear();
  std::ifstream in;
  std::string why;
  const Opening opening = OpenForReading(file, in, why);
  if (opening != Opening::Opened) {
    error = "cannot read config '" + Printable(file.string()) + "': " + why;
    return opening == Opening::NotRegularFile ? ConfigRead::Refused : ConfigRead::CannotRead;
  }
  LineReader reader(*in.rdbuf(), LineLimits{"config file", kMaxConfigBytes, kMaxConfigLineBytes});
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
                   std::string& error, const std::function<void(const ConfigLine&)>& afterLine) {
  run = ConfigRun{};
  // All of it first: a line may well write the file it came from.
  std::string text;
  if (ReadConfigFile(file, text, error) != ConfigRead::Read) return false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    ConfigLine ran{number, line, console.Execute(line), std::string(), console.Reply()};
    if (ran.outcome == Console::Outcome::Empty) continue;
    if (ran.outcome == Console::Outcome::Unknown || ran.outcome == Console::Outcome::Refused) {
      ran.warning =
          file.string() + ':' + std::to_string(number) + ": skipped: " + WhyNot(line, ran.outcome);
    }
    run.lines.push_back(std::move(ran));
    if (afterLine) afterLine(run.lines.back());
  }
  return true;
}

}  // namespace host
