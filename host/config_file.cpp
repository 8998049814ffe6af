#include "config_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace host {

namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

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
  {
    // Binary: the same bytes on every platform, no CR before each LF.
    std::ofstream out(partial, std::ios::out | std::ios::trunc | std::ios::binary);
    const std::string text = ConfigText(console);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) ||
        !out.flush()) {
      error = "cannot write config '" + partial.string() + "': " + std::strerror(errno);
      out.close();
      std::filesystem::remove(partial, code);
      return false;
    }
  }
  std::filesystem::rename(partial, file, code);
  if (code && std::filesystem::is_regular_file(file)) {
    // Some C runtimes on Windows rename onto no existing file.
    std::filesystem::remove(file, code);
    std::filesystem::rename(partial, file, code);
  }
  if (code) {
    error = "cannot write config '" + file.string() + "': " + code.message();
    std::filesystem::remove(partial, code);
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

bool RunConfigFile(Console& console, const std::filesystem::path& file, ConfigRun& run,
                   std::string& error, const std::function<void(const ConfigLine&)>& afterLine) {
  run = ConfigRun{};
  std::error_code code;
  if (std::filesystem::is_directory(file, code)) {
    error = "cannot read config '" + file.string() + "': it is a folder";
    return false;
  }
  std::ifstream in(file, std::ios::in | std::ios::binary);
  if (!in) {
    error = "cannot read config '" + file.string() + "': " + std::strerror(errno);
    return false;
  }
  // All of it first: a line may well write the file it came from.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot read config '" + file.string() + "'";
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (number == 1 && line.rfind(kByteOrderMark, 0) == 0) line.erase(0, 3);
    // Files edited on Windows end their lines in CR LF; a written value
    // never holds a bare CR, which is quoted as \r.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ConfigLine ran{number, line, console.Execute(line), std::string()};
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
