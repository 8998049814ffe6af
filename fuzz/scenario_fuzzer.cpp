// A stranger's preview address, end to end, as the page takes it: the text
// after "#scenario=" decoded (base64url, at most 1 MiB), read as a scenario,
// checked as the page checks what it plays, then played on the real module
// in the simulated host with pictures off. An address is either refused with
// a reason, or played to its end or to a step that fails with one.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_check.h"
#include "host/simulated_host.h"
#include "page_scenario.h"
#include "runner.h"
#include "scenario.h"

namespace {

// Seconds of the game's time an input may wait in all: the page plays up to
// an hour, which here would be minutes an input. Past this budget an input
// is not played.
constexpr double kMaxWaitSecondsPerInput = 20.0;
// The largest side the page's GL holds on a desktop GPU.
constexpr int kLargestSide = 16384;

// Where the host's config file goes: a folder of this process's own,
// removed when the process ends.
struct FolderOfThisProcess {
  FolderOfThisProcess()
      : path(std::filesystem::temp_directory_path() /
             ("tallowmere-fuzz-scenario-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~FolderOfThisProcess() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& Folder() {
  static const FolderOfThisProcess folder;
  return folder.path;
}

}  // namespace

// The module stays mapped from input to input, though every input's host
// loads and closes it: its coverage counters are the fuzzer's for the whole
// process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!dlopen(TALLOWMERE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    std::fprintf(stderr, "cannot open %s: %s\n", TALLOWMERE_MODULE_PATH, dlerror());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view encoded(reinterpret_cast<const char*>(data), size);
  std::string text;
  std::string reason;
  if (!sim::DecodeScenarioAddress(encoded, text, reason)) {
    FUZZ_CHECK(!reason.empty() && text.empty());
    return 0;
  }
  FUZZ_CHECK(text.size() <= sim::kMaxAddressScenarioBytes);

  std::istringstream input(text);
  sim::Scenario scenario;
  sim::ScenarioError bad;
  const Vector2 start{sim::kDefaultScreenWidth, sim::kDefaultScreenHeight};
  if (!sim::ParseScenario(input, scenario, bad, {}, start)) {
    FUZZ_CHECK(!bad.reason.empty());
    return 0;
  }
  if (!sim::PagePlays(scenario, start, kLargestSide, bad)) {
    FUZZ_CHECK(!bad.reason.empty() && bad.line >= 0);
    return 0;
  }
  if (!sim::FramesFit(scenario, 60, reason)) return 0;
  if (scenario.WaitSeconds() > kMaxWaitSecondsPerInput) return 0;

  // Pictures off: the shots are left out, everything else is played.
  sim::Scenario played;
  for (const sim::Step& step : scenario.steps) {
    if (step.kind != sim::StepKind::Shot && step.kind != sim::StepKind::SettingsShot) {
      played.steps.push_back(step);
    }
  }
  host::HostOptions options;
  options.modulePath = TALLOWMERE_MODULE_PATH;
  options.configFile = Folder() / "config.cfg";
  options.keepCallLog = false;
  host::SimulatedHost host(options);
  sim::Runner runner(host, Folder());
  std::string error;
  if (!runner.Play(played, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(runner.FailedLine() >= 0);
  }
  return 0;
}
