// The game starting, quitting and starting again: the config file the host
// runs after loading the plugin and writes before unloading it.

#include "host/console/quoted.h"
#include "host/simulated_host.h"

namespace host {

bool SimulatedHost::Start(const std::filesystem::path& config, ConfigRun& run, std::string& error) {
  run = ConfigRun{};
  if (!Load(error)) return false;
  Remark("plugin loaded");
  return RunConfig(config, run, error);
}

bool SimulatedHost::RunConfig(const std::filesystem::path& config, ConfigRun& run,
                              std::string& error) {
  return RunConfigFile(
      console_, config, run, error,
      [this](const ConfigLine& line) {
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
