// What a backdrop costs the simulated host's pictures: a 1920x1080 picture
// of a goal's reminder over the backdrop beside the same picture over the
// flat colour (PNG encoding left out of both), what measuring a reminder's
// contrast costs at 3840x2160, and scaling a screenshot to the screen, done
// once per screen size.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "backdrop.h"
#include "host/drawing/contrast.h"
#include "host/drawing/cover_fit.h"
#include "host/simulated_host.h"
#include "paired.h"
#include "runner.h"
#include "scenario.h"
#include "screenshot.h"

namespace {

// A goal's reminder on the screen, by Default, as a scenario puts it there.
class GoalOnScreen {
 public:
  explicit GoalOnScreen(Vector2 screen) {
    host::HostOptions options;
    options.modulePath = TALLOWMERE_MODULE_PATH;
    options.configFile = std::filesystem::temp_directory_path() / "tallowmere-picture-bench.cfg";
    options.screen = screen;
    host_ = std::make_unique<host::SimulatedHost>(options);
    runner_ = std::make_unique<sim::Runner>(*host_, std::filesystem::temp_directory_path());
    std::istringstream input(
        "> goal_messages Drink some water!\nstate mode online\nwait 1.5\nevent countdown\n"
        "wait 1\nevent goal\nwait 0.5\n");
    sim::Scenario scenario;
    sim::ScenarioError bad;
    std::string error;
    if (!sim::ParseScenario(input, scenario, bad) || !runner_->Play(scenario, error)) {
      throw std::runtime_error("the goal did not play: " + error + bad.reason);
    }
  }

  // The picture, rasterised and read back: all a shot does but the PNG.
  void Compose(sim::ScreenshotComposer& composer, host::Image& image) {
    std::string error;
    if (!composer.Compose(*host_, runner_->Ui(), host_->Time().Now(), image, error)) {
      throw std::runtime_error("no picture: " + error);
    }
  }

  const sim::VisibleMessage& Reminder() const { return runner_->CurrentScreen().messages.at(0); }
  host::SimulatedHost& Host() { return *host_; }

 private:
  std::unique_ptr<host::SimulatedHost> host_;
  std::unique_ptr<sim::Runner> runner_;
};

std::shared_ptr<sim::Backdrop> TestCard() {
  std::string error;
  std::shared_ptr<sim::Backdrop> card = sim::Backdrop::TestCard(error);
  if (!card) throw std::runtime_error(error);
  return card;
}

// Each composer keeps its own rasterizer and context, as a run does: the
// backdrop's is uploaded at its first picture and kept for the rest.
void PictureWithBackdrop(benchmark::State& state) {
  GoalOnScreen goal(Vector2{1920, 1080});
  sim::ScreenshotComposer flat;
  sim::ScreenshotComposer over;
  over.SetBackdrop(TestCard()->For(Vector2{1920, 1080}));
  host::Image image;
  // Each context is made, and the backdrop uploaded, at its first picture:
  // once a run, not once a picture, so left out of the pairs.
  goal.Compose(over, image);
  goal.Compose(flat, image);
  bench::MeasurePaired(
      state, 4,
      [&](std::int64_t pictures) {
        return bench::TimeCalls(pictures, [&] { goal.Compose(over, image); });
      },
      [&](std::int64_t pictures) {
        return bench::TimeCalls(pictures, [&] { goal.Compose(flat, image); });
      });
}

// A reminder at 4K: the canvas's text 160 pixels tall, measured over the
// test card, as a new sight or a picture measures it.
void MeasureContrast4K(benchmark::State& state) {
  GoalOnScreen goal(Vector2{3840, 2160});
  const std::shared_ptr<const host::Image> backdrop = TestCard()->For(Vector2{3840, 2160});
  const sim::VisibleMessage& reminder = goal.Reminder();
  const ImFont* font = goal.Host().Interface().CanvasFont();
  long long pixels = 0;
  for (auto _ : state) {
    const sim::Readability readability = sim::MeasureReadability(reminder, *backdrop, font);
    benchmark::DoNotOptimize(readability);
  }
  const std::vector<host::GlyphQuad> quads =
      host::GlyphQuads(font, reminder.linePixels, reminder.text, reminder.rect.x, reminder.rect.y);
  pixels = host::MeasureContrast(*backdrop, quads, reminder.colour).pixels;
  state.counters["pixels"] = static_cast<double>(pixels);
  state.counters["line_px"] = reminder.linePixels;
}

// An 8K screenshot shown at 1080p and at 4K: what a run pays once per size.
void ScaleScreenshot(benchmark::State& state) {
  host::Picture picture;
  picture.width = 7680;
  picture.height = 4320;
  picture.format = "PNG";
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3u);
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
    picture.rgb[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  }
  const int width = static_cast<int>(state.range(0));
  const int height = width * 9 / 16;
  for (auto _ : state) {
    host::Image image = host::CoverScreen(picture, width, height);
    benchmark::DoNotOptimize(image.rgba.data());
  }
}

}  // namespace

BENCHMARK(PictureWithBackdrop)
    ->Name("Picture/1920x1080")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureContrast4K)->Name("MeasureContrast/3840x2160")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleScreenshot)
    ->Name("ScaleScreenshot/7680x4320_to")
    ->Arg(1920)
    ->Arg(3840)
    ->Unit(benchmark::kMillisecond);
