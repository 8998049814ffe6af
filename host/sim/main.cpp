// tallowmere-sim: plays a scripted match in the simulated host with the
// plugin loaded; see Usage() for the command line.

#include <fstream>
#include <iostream>
#include <set>
#include <system_error>

#include "backdrop.h"
#include "host/console/line_reader.h"
#include "host/console/output_file.h"
#include "host/console/quoted.h"
#include "host/simulated_host.h"
#include "options.h"
#include "output_record.h"
#include "preview_files.h"
#include "preview_table.h"
#include "run_files.h"
#include "run_heading.h"
#include "runner.h"
#include "scenario.h"
#include "timeline.h"
#include "transcript.h"

namespace {

constexpr int kFailure = 1;
constexpr int kBadInput = 2;

// The plugin library sits beside the program, as the build lays them out;
// the path the build knew is the fallback for a program run from elsewhere.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = program.parent_path() / TALLOWMERE_MODULE_FILE;
    if (std::filesystem::is_regular_file(beside, error)) return beside;
  }
  return TALLOWMERE_MODULE_PATH;
}

bool PrepareOutputFolder(const std::filesystem::path& folder, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (!code && std::filesystem::is_directory(folder, code)) return true;
  error = "cannot use '" + folder.string() +
          "' as the output folder: " + (code ? code.message() : std::string("it is not a folder"));
  return false;
}

// Where this run's plugin, settings page and fonts come from: a copy of the
// program still loads them from the build folder it was built in.
std::string SourcesNote(host::SimulatedHost& host) {
  const auto full = [](const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(path, error);
    return host::Printable((error ? path : absolute).string());
  };
  const std::filesystem::path canvasFont = host.Interface().CanvasFontFile();
  const std::filesystem::path overlayFont = host.Interface().FindFontFile("Ubuntu-Bold.ttf");
  return "module: " + full(host.ModulePath()) + "\nsettings pages: " + full(host.SettingsFolder()) +
         "\ncanvas, toast and chat font: " +
         (canvasFont.empty() ? std::string("Dear ImGui's own") : full(canvasFont)) +
         (host.Interface().CanvasCjkFontFile().empty()
              ? std::string(canvasFont.empty() ? "" : ", without a CJK font (fonts-wqy-microhei)")
              : ", with " + full(host.Interface().CanvasCjkFontFile())) +
         "\noverlay font file: " +
         (overlayFont.empty() ? std::string("none, Dear ImGui's own stands in")
                              : full(overlayFont));
}

// Why a file could not be opened for writing: a stream that fails to open
// does not say, so the folder it would go in is asked.
std::string WhyNotWritable(const std::filesystem::path& file) {
  std::error_code code;
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, code)) return "no folder '" + folder.string() + "'";
  if (std::filesystem::is_directory(file, code)) return "it is a folder";
  return "it cannot be opened for writing";
}

int Fail(const std::string& message, int status) {
  std::cerr << "tallowmere-sim: " << host::Printable(message) << '\n';
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  sim::Options options;
  std::string error;
  if (!sim::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "tallowmere-sim: " << error << "\nTry 'tallowmere-sim --help'.\n";
    return kBadInput;
  }
  if (options.help) {
    std::cout << sim::Usage();
    return 0;
  }

  // A preview without a scenario plays none: the player's settings alone.
  const std::string& scenarioPath = options.scenarioPath;
  sim::Scenario scenario;
  scenario.finalScreen = options.screen;
  if (!scenarioPath.empty()) {
    std::ifstream scenarioFile;
    switch (host::OpenForReading(scenarioPath, scenarioFile, error)) {
      case host::Opening::Opened:
        break;
      case host::Opening::CannotRead:
        return Fail("cannot read scenario '" + scenarioPath + "': " + error, kFailure);
      case host::Opening::NotRegularFile:
        return Fail("cannot read scenario '" + scenarioPath + "': " + error, kBadInput);
    }
    sim::ScenarioError bad;
    if (!sim::ParseScenario(scenarioFile, scenario, bad, {}, options.screen)) {
      std::cerr << host::Printable(scenarioPath) << ':' << bad.line << ": "
                << host::Printable(bad.reason) << '\n';
      return kBadInput;
    }
  }

  // Every picture a backdrop step names is read now, relative to the
  // scenario's folder: one that is no picture is as bad an input as a bad
  // line, and is refused before anything plays.
  sim::StepBackdrops stepBackdrops;
  {
    int line = 0;
    if (!sim::ReadStepBackdrops(scenario, std::filesystem::path(scenarioPath).parent_path(),
                                stepBackdrops, line, error)) {
      std::cerr << host::Printable(scenarioPath) << ':' << line << ": " << host::Printable(error)
                << '\n';
      return kBadInput;
    }
  }

  if (!sim::FramesFit(scenario, options.framesPerSecond, error)) {
    return Fail(scenarioPath + ": " + error, kBadInput);
  }
  if (options.preview && !sim::PictureFits(scenario.finalScreen, error)) {
    return Fail("--preview takes pictures, and " + error, kBadInput);
  }
  // A config file too large to run is as bad an input as a bad scenario.
  if (!options.configPath.empty()) {
    std::string lines;
    switch (host::ReadConfigFile(options.configPath, lines, error)) {
      case host::ConfigRead::Read:
        break;
      case host::ConfigRead::CannotRead:
        return Fail(error, kFailure);
      case host::ConfigRead::TooLarge:
      case host::ConfigRead::Refused:
        return Fail(error, kBadInput);
    }
  }

  // The player's own picture of the game, or the test card a preview draws
  // over without one: read now, a bad picture refused before anything plays.
  std::shared_ptr<sim::Backdrop> backdrop;
  std::shared_ptr<sim::Backdrop> testCard;
  if (!options.backdropPath.empty()) {
    if (!sim::ScreenshotComposer::Available()) {
      return Fail(std::string("--backdrop draws pictures over it, and ") +
                      sim::ScreenshotComposer::WhyUnavailable(),
                  kBadInput);
    }
    backdrop = sim::Backdrop::Read(options.backdropPath, options.backdropPath.string(), error);
    if (!backdrop) return Fail(error, kBadInput);
  } else if (options.preview && sim::ScreenshotComposer::Available()) {
    testCard = sim::Backdrop::TestCard(error);
    if (!testCard) return Fail(error, kFailure);
  }

  // What this program wrote in the output folder before: the only files
  // there it may replace or remove.
  sim::OutputRecord record;
  if (!record.Read(options.outputFolder, error)) return Fail(error, kBadInput);

  // Nothing the player gave to read is written, no output over another, and
  // nothing of the player's replaced: refused before anything is written,
  // the output folder included.
  {
    sim::RunFiles files;
    if (!scenarioPath.empty()) files.reads.push_back({"the scenario", scenarioPath});
    if (!options.configPath.empty()) files.reads.push_back({"the config file", options.configPath});
    if (!options.backdropPath.empty())
      files.reads.push_back({"the backdrop", options.backdropPath});
    for (const std::string& file : scenario.BackdropFiles()) {
      files.reads.push_back(
          {"a backdrop of the scenario", std::filesystem::path(scenarioPath).parent_path() / file});
    }
    files.writes.push_back({"the host's config file", options.outputFolder / "config.cfg"});
    // Where the host writes its config file first, to rename it into place.
    files.writes.push_back(
        {"the host's unfinished config file", options.outputFolder / "config.cfg.partial"});
    files.writes.push_back({"the record of the files it wrote", record.File()});
    if (!options.transcriptPath.empty() && options.transcriptPath != "-") {
      files.writes.push_back({"the transcript", options.transcriptPath,
                              "name another transcript (- for standard output)"});
    }
    // A scenario may take the same picture twice: its own, taken anew.
    std::set<std::string> pictures;
    for (const sim::Step& step : scenario.steps) {
      if ((step.kind == sim::StepKind::Shot || step.kind == sim::StepKind::SettingsShot) &&
          pictures.insert(step.text).second) {
        files.writes.push_back({"the picture", options.outputFolder / step.text});
      }
    }
    if (options.preview) {
      files.folder = options.outputFolder;
      files.removes = sim::IsPreviewPictureName;
    }
    files.replaces = [&record](const std::filesystem::path& path) { return record.Holds(path); };
    files.record = record.File();
    if (!sim::CheckRunFiles(files, error)) return Fail(error, kBadInput);
  }

  // Everything that will be written is opened before anything plays. The
  // output folder first: it takes the host's config file at the end of every
  // run, and the transcript may be meant to go in it.
  if (!PrepareOutputFolder(options.outputFolder, error)) return Fail(error, kFailure);
  // Bytes as they are: the same on Windows as on Linux, no CR before each LF.
  host::OutputFile transcriptFile;
  host::OutputFileBuffer transcriptBuffer(transcriptFile);
  std::ostream transcriptStream(&transcriptBuffer);
  std::ostream* transcript = nullptr;
  if (options.transcriptPath == "-") {
    transcript = &std::cout;
  } else if (!options.transcriptPath.empty()) {
    std::string why;
    if (!transcriptFile.Open(options.transcriptPath, why)) {
      return Fail(
          "cannot write transcript '" + options.transcriptPath + "': " +
              (why == host::kNoWritingThroughLinks ? why : WhyNotWritable(options.transcriptPath)),
          kFailure);
    }
    transcript = &transcriptStream;
  }
  if (!sim::ScreenshotComposer::Available()) {
    if (options.preview) {
      return Fail(
          std::string("--preview takes pictures, and ") + sim::ScreenshotComposer::WhyUnavailable(),
          kBadInput);
    }
    if (scenario.TakesShots()) {
      std::cerr << "tallowmere-sim: the scenario's shot steps are skipped: "
                << sim::ScreenshotComposer::WhyUnavailable() << '\n';
    }
    if (!scenario.BackdropFiles().empty()) {
      std::cerr << "tallowmere-sim: the scenario's backdrop steps are skipped: "
                << sim::ScreenshotComposer::WhyUnavailable() << '\n';
    }
  }

  host::HostOptions hostOptions;
  hostOptions.modulePath = ModulePath();
  hostOptions.framesPerSecond = options.framesPerSecond;
  hostOptions.renderThread = options.renderThread;
  hostOptions.screen = options.screen;
  // Each run keeps its own config file, so runs side by side never read each
  // other's settings.
  hostOptions.configFile = options.outputFolder / "config.cfg";
  host::SimulatedHost host(hostOptions);
  // The plugin's settings pages are read when it loads; one too large to
  // read stops the run before it starts.
  if (!host::SettingsFolderFits(host.SettingsFolder(), error)) return Fail(error, kBadInput);
  sim::Runner runner(host, options.outputFolder);
  if (!options.configPath.empty()) runner.StartFrom(options.configPath);
  runner.SetStepBackdrops(std::move(stepBackdrops));
  if (backdrop) runner.UseBackdrop(std::move(backdrop));
  runner.RemoveOnly([&record](const std::filesystem::path& path) { return record.Holds(path); });
  if (testCard) runner.SetPreviewBackdrop(std::move(testCard));
  // Standard output stays pure JSON Lines when the transcript goes there.
  std::ostream& timelineOut = transcript == &std::cout ? std::cerr : std::cout;
  sim::TimelinePrinter timeline(timelineOut);
  sim::TranscriptWriter writer(transcript ? *transcript : std::cout, options.frames);
  runner.AddObserver(timeline);
  if (transcript) runner.AddObserver(writer);

  // The screen the run starts with, as the host has it; the files' names
  // written out as every echo of an input is, so none can steer the terminal.
  timelineOut << sim::RunHeading(
                     scenarioPath.empty()
                         ? "--preview of " +
                               (options.configPath.empty()
                                    ? std::string("the default settings")
                                    : "'" + host::Printable(options.configPath.string()) + "'")
                         : host::Printable(scenarioPath),
                     host)
              << SourcesNote(host) << '\n';
  const bool played = runner.Play(scenario, error) && (!options.preview || runner.Preview(error));
  std::string exitError;
  const bool saved = runner.Finish(exitError);

  // Whatever the run came to, what it wrote is recorded as it stands, so
  // the next run into this folder may replace it.
  const bool transcriptWritten = !transcript || transcript->flush();
  for (const std::filesystem::path& picture : runner.PicturesWritten()) record.Add(picture);
  record.Add(hostOptions.configFile);
  record.Add(std::filesystem::path(hostOptions.configFile) += ".partial");
  if (transcript == &transcriptStream) record.Add(options.transcriptPath);
  std::string recordError;
  const bool recorded = record.Write(recordError);

  if (!played) {
    const int line = runner.FailedLine();
    std::cerr << (scenarioPath.empty() ? std::string("tallowmere-sim: --preview")
                                       : host::Printable(scenarioPath));
    if (line > 0) std::cerr << ':' << line;
    std::cerr << ": " << host::Printable(error) << '\n';
    return kFailure;
  }
  if (options.preview) timelineOut << '\n' << sim::FormatPreviewSummary(runner.Summary());
  if (!saved) return Fail(exitError, kFailure);
  if (!recorded) return Fail(recordError, kFailure);
  if (!transcriptWritten || (transcript && !transcript->flush())) {
    return Fail("cannot write transcript '" + options.transcriptPath + "'", kFailure);
  }
  if (!timelineOut.flush()) {
    return Fail(std::string("cannot write the timeline to standard ") +
                    (&timelineOut == &std::cout ? "output" : "error"),
                kFailure);
  }
  return 0;
}
