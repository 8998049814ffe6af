// The game starting, quitting and starting again: the config file the host
// runs after loading the plugin and writes before unloading it.

#include <sstream>
#include <string>
#include <vector>

#include "host/console/quoted.h"
#include "host/simulated_host.h"

namespace host {

namespace {

std::string UnknownNamesWarning(const std::filesystem::path& config,
                                const std::vector<std::string>& names) {
  constexpr std::size_t kNamed = 3;
  std::string named;
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
    named += (i == 0 ? "" : ", ") + Quoted(names[i]);
  }
  const std::size_t more = names.size() > kNamed ? names.size() - kNamed : 0;
  return config.string() + ": " + std::to_string(names.size()) +
         (names.size() == 1 ? " line names a variable or command"
                            : " lines name variables or commands") +
         " this host does not have, skipped: " + named +
         (more > 0 ? " and " + std::to_string(more) + " more (the transcript names each)" : "");
}

}  // namespace

bool SimulatedHost::Start(const std::filesystem::path& config, ConfigRun& run, std::string& error) {
  run = ConfigRun{};
  if (!Load(error)) return false;
  Remark("plugin loaded");
  return RunConfig(config, run, error);
}

bool SimulatedHost::RunConfig(const std::filesystem::path& config, ConfigRun& run,
                              std::string& error) {
  // A game's own config names every other plugin's variables: one warning
  // says how many lines this host skipped for that, naming the first few;
  // the run's record (ConfigRun) keeps every line.
  std::vector<std::string> unknown;
  const bool ran = RunConfigFile(
      console_, config, run, error,
      [this, &unknown](const ConfigLine& line) {
        if (!line.warning.empty() && line.outcome == Console::Outcome::Unknown) {
          std::istringstream words(line.text);
          std::string name;
          words >> name;
          unknown.push_back(name);
          return;
        }
        if (!line.warning.empty()) {
          Warn(line.warning);
          return;
        }
        // The line comes from a file: repeated only in part when it is long.
        Remark((line.outcome == Console::Outcome::Set ? "restored " : "config runs: ") +
               Echoed(line.text));
        if (!line.reply.empty()) Remark("console: " + line.reply);
      },
      options_.configLimits);
  if (!unknown.empty()) Warn(UnknownNamesWarning(config, unknown));
  return ran;
}

bool SimulatedHost::WriteConfig(std::string& error) {
  if (!WriteConfigFile(console_, options_.configFile, error, options_.configLimits)) return false;
  Remark("config written: " + options_.configFile.string());
  return true;
}

bool SimulatedHost::Exit(std::string& error) {
  const bool written = WriteConfig(error);
  if (IsLoaded()) {
    Unload();
    Remark("plugin unloaded");
  }
  return written;
}

bool SimulatedHost::Restart(ConfigRun& run, std::string& error) {
  run = ConfigRun{};
  // A config file that cannot be written keeps the one written before, so
  // starting again would bring back older settings than the player's last
  // ones, or the defaults if there was none: that is no restart, and the
  // game is left quit.
  if (!Exit(error)) {
    error = "the game quit without saving its settings, and does not start again: " + error;
    return false;
  }
  if (Start(options_.configFile, run, error)) return true;
  error =
      (IsLoaded() ? "started again without the saved settings: " : "cannot start again: ") + error;
  return false;
}

}  // namespace host
