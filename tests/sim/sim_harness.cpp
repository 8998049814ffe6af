#include "sim_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "backdrop.h"
#include "host/simulated_host.h"
#include "runner.h"
#include "scenario.h"
#include "transcript.h"

namespace {

// Hands every transcript line to the record list as the writer writes it, so
// lines and steps stay in the order they happened.
class Recorder final : public sim::RunObserver {
 public:
  Recorder(PlayedScenario& played, bool withFrames)
      : played_(played), writer_(buffer_, withFrames) {}

  void OnStep(double, const sim::Step& step) override {
    PlayedScenario::Record record;
    record.isStep = true;
    record.step = step.source;
    played_.records.push_back(std::move(record));
  }
  void OnCall(const host::Call& call) override {
    writer_.OnCall(call);
    Drain();
  }
  void OnScreen(double time, const sim::Screen& screen) override {
    writer_.OnScreen(time, screen);
    Drain();
  }
  void OnError(double time, const std::string& error) override {
    writer_.OnError(time, error);
    Drain();
  }

 private:
  void Drain() {
    std::string line;
    while (std::getline(buffer_, line)) {
      PlayedScenario::Record record;
      record.line = line;
      if (std::optional<JsonValue> json = ParseJson(line)) {
        record.json = std::move(*json);
        record.validJson = true;
      }
      played_.records.push_back(std::move(record));
    }
    buffer_.clear();
    buffer_.str("");
  }

  PlayedScenario& played_;
  std::stringstream buffer_;
  sim::TranscriptWriter writer_;
};

PlayedScenario Play(std::istream& input, bool withFrames, const std::filesystem::path& outputFolder,
                    bool preview, bool renderThread,
                    const std::filesystem::path& scenarioFolder = {}) {
  PlayedScenario played;
  sim::Scenario scenario;
  sim::ScenarioError bad;
  if (!sim::ParseScenario(input, scenario, bad)) {
    played.error = std::to_string(bad.line) + ": " + bad.reason;
    return played;
  }
  sim::StepBackdrops backdrops;
  int backdropLine = 0;
  if (!sim::ReadStepBackdrops(scenario, scenarioFolder, backdrops, backdropLine, played.error)) {
    played.error = std::to_string(backdropLine) + ": " + played.error;
    return played;
  }
  host::HostOptions options;
  options.modulePath = ModulePath();
  options.renderThread = renderThread;
  options.configFile = outputFolder / "config.cfg";
  host::SimulatedHost host(options);
  sim::Runner runner(host, outputFolder);
  runner.SetStepBackdrops(std::move(backdrops));
  Recorder recorder(played, withFrames);
  runner.AddObserver(recorder);
  played.ok = runner.Play(scenario, played.error) && (!preview || runner.Preview(played.error));
  std::string exitError;
  if (!runner.Finish(exitError) && played.ok) {
    played.ok = false;
    played.error = exitError;
  }
  // A contract error fails whatever test played the scenario. On one thread
  // that is a name the contract does not list; calls on the wrong thread
  // are caught where the scenarios play on two (render_thread_test.cpp).
  EXPECT_EQ(host.ContractErrors(), std::vector<std::string>{});
  return played;
}

}  // namespace

int PlayedScenario::StepIndex(const std::string& step, int nth) const {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].isStep && records[i].step == step && nth-- == 0) return static_cast<int>(i);
  }
  return -1;
}

std::vector<const PlayedScenario::Record*> PlayedScenario::Lines(int from, int to) const {
  std::vector<const Record*> lines;
  const int end = to < 0 ? static_cast<int>(records.size()) : to;
  for (int i = std::max(0, from); i < end; ++i) {
    if (!records[i].isStep) lines.push_back(&records[i]);
  }
  return lines;
}

std::vector<JsonValue> PlayedScenario::NewMessages(int from, int to) const {
  // Messages of one screen record: the screen's own and those in "also".
  const auto messagesOf = [](const JsonValue& screen) {
    std::vector<JsonValue> messages;
    if (screen.Has("text")) {
      JsonValue own = screen;
      own.members.erase("also");
      messages.push_back(own);
    }
    for (const JsonValue& other : screen["also"].items) messages.push_back(other);
    return messages;
  };
  const auto same = [](const JsonValue& a, const JsonValue& b) {
    return a["text"].text == b["text"].text && a["method"].text == b["method"].text &&
           a["rect"]["x"].number == b["rect"]["x"].number &&
           a["rect"]["y"].number == b["rect"]["y"].number;
  };
  std::vector<JsonValue> before;
  for (int i = 0; i < std::max(0, from) && i < static_cast<int>(records.size()); ++i) {
    if (!records[i].isStep && records[i].json.Has("screen")) {
      before = messagesOf(records[i].json["screen"]);
    }
  }
  std::vector<JsonValue> fresh;
  for (const Record* record : Lines(from, to)) {
    if (!record->json.Has("screen")) continue;
    std::vector<JsonValue> now = messagesOf(record->json["screen"]);
    for (const JsonValue& message : now) {
      bool seen = false;
      for (const JsonValue& old : before) seen = seen || same(old, message);
      if (!seen) fresh.push_back(message);
    }
    before = std::move(now);
  }
  return fresh;
}

std::filesystem::path ScenariosFolder() {
  return TALLOWMERE_SCENARIOS_DIR;
}
std::filesystem::path ModulePath() {
  return TALLOWMERE_MODULE_PATH;
}

PlayedScenario PlayScenarioText(const std::string& text, bool withFrames,
                                const std::filesystem::path& outputFolder, bool preview) {
  std::istringstream input(text);
  return Play(input, withFrames, outputFolder, preview, false);
}

PlayedScenario PlayScenarioFile(const std::filesystem::path& file, bool withFrames,
                                const std::filesystem::path& outputFolder, bool renderThread) {
  std::ifstream input(file);
  if (!input) {
    PlayedScenario played;
    played.error = "cannot open " + file.string();
    return played;
  }
  return Play(input, withFrames, outputFolder, false, renderThread, file.parent_path());
}

TemporaryFolder::TemporaryFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("tallowmere-sim-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
