#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game_ui.h"
#include "preview_files.h"
#include "preview_table.h"
#include "run_observer.h"
#include "scenario.h"
#include "screen.h"
#include "screenshot.h"
#include "silence.h"

namespace host {
struct ConfigRun;
class ConsoleVariable;
class SimulatedHost;
}  // namespace host

namespace sim {

class Backdrop;

// Plays a scenario on a simulated host and tells its observers what
// happened: steps, the plugin's calls into the host in order, and every
// change of what the player sees, checked after each frame and each step.
class Runner {
 public:
  // Shots go to `outputFolder`, which must exist by the first shot.
  Runner(host::SimulatedHost& host, std::filesystem::path outputFolder);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  void AddObserver(RunObserver& observer) { observers_.push_back(&observer); }
  // Starts the run from a config file, as the game starts with the player's
  // settings, instead of from the defaults.
  void StartFrom(std::filesystem::path config) { startConfig_ = std::move(config); }
  // The picture of the game that pictures are drawn over, and on-screen
  // text is measured against, from now on; null for the host's flat blue.
  // One not `chosen` by the player or the scenario (the test card a preview
  // falls back to) is measured, but nothing is judged readable or not over
  // it.
  void UseBackdrop(std::shared_ptr<Backdrop> backdrop, bool chosen = true);
  // The pictures the scenario's backdrop steps name, read before play, by
  // the file as the step writes it.
  void SetStepBackdrops(std::map<std::string, std::shared_ptr<Backdrop>> backdrops) {
    stepBackdrops_ = std::move(backdrops);
  }
  // What --preview draws over when neither the player nor the scenario gave
  // a backdrop: the test card.
  void SetPreviewBackdrop(std::shared_ptr<Backdrop> backdrop) {
    previewBackdrop_ = std::move(backdrop);
  }
  // The backdrop pictures are drawn over now; null for the flat blue.
  const std::shared_ptr<Backdrop>& CurrentBackdrop() const { return backdrop_; }
  // Which of the pictures an earlier preview left in the output folder
  // Preview may remove (RemoveOldPreviewPictures); unset, all of them.
  void RemoveOnly(std::function<bool(const std::filesystem::path&)> ours) {
    removable_ = std::move(ours);
  }
  // How many reminders of a list the preview pictures (kMaxPicturedReminders
  // unless set); the rest are listed without pictures.
  void LimitPicturedReminders(int perList) { picturedPerList_ = perList; }

  // Loads the plugin (unless the first step does), then plays every step.
  // Stops at the first failure: false with the reason.
  bool Play(const Scenario& scenario, std::string& error);
  // Plays more steps on the run as it stands, after Play or Preview: a front
  // end that takes steps one at a time goes on this way.
  bool Continue(const Scenario& scenario, std::string& error);
  // Shows "Example text!" by each display method with the settings as they
  // are and takes one picture of each: preview-<Method>.png. Then each of
  // the player's own reminders by the chosen method, one picture each:
  // preview-goal-<N>.png and preview-match-end-<N>.png.
  bool Preview(std::string& error);
#if defined(__EMSCRIPTEN__)
  // Draws the last frame on the page's canvas, as a picture would show it.
  // The backdrop is the one a picture would be drawn over.
  bool Show(std::string& error);
  // Makes what the first Show would make before it draws: the page does it
  // in a task of its own, with the host's Dear ImGui context current.
  bool PrepareToShow(std::string& error) { return composer_.PrepareToShow(error); }
#endif
  // The game exits: the host writes its config file. Then tells the
  // observers the run is over. False when the file cannot be written, when
  // a call broke the host's thread contract during the run, or when a
  // settings step could not be done.
  bool Finish(std::string& error);

  // The scenario line of the step that failed; 0 when none did or the
  // failure was not a step's.
  int FailedLine() const {
    return failedLine_;
  }
  const Screen& CurrentScreen() const {
    return screen_;
  }
  const GameUi& Ui() const {
    return ui_;
  }
  // Every picture this run has written, in order, once each.
  const std::vector<std::filesystem::path>& PicturesWritten() const {
    return picturesWritten_;
  }
  // What the last Preview found: a row per reminder and its plain notes.
  const PreviewSummary& Summary() const {
    return summary_;
  }

 private:
  bool Run(const Step& step, std::string& error);
  void RunEvent(const Step& step);
  bool RunConsole(const Step& step, std::string& error);
  bool RunPluginCommand(const std::string& arguments, std::string& error);
  void ApplyState(const Step& step);
  bool TakeShot(const std::string& fileName, std::string& error);
  bool PreviewReminders(std::string& error);
  bool LoadPlugin(std::string& error);
  bool Start(const Scenario& scenario, std::string& error);
  bool Restart(std::string& error);
  // Every line of a config run the host skipped, to the observers.
  void ReportSkippedLines(const host::ConfigRun& run);
  bool TakeSettingsShot(const std::string& fileName, std::string& error);
  void OperateSettings(const Step& step);
  void Error(const std::string& error);
  void NoteTextBoxesWithoutGlyphs();
  // Reports the calls made since the last look, then the screen if it changed.
  void Observe();
  // After an event that put something up: says so when the frame shows
  // nothing new (an empty reminder, text of no size, the same reminder).
  void CheckAwaitedSight(const Screen& next);
  void NoteNewUnseen(const Screen& next);
  // Says so when display_message_method has been set, since the last look,
  // to a value that names no method: the plugin takes it and shows nothing.
  void CheckDisplayMethod();
  // A plugin loaded or unloaded has a variable of its own, or none.
  void ForgetDisplayMethod() {
    methodSeen_ = nullptr;
  }
  void AfterFrame();
  void Note(const std::string& note);
  // Text by Default or NewDefault is on the screen.
  bool OnScreenTextShows() const;
  // The backdrop at the size of the screen as last drawn, scaled when it is
  // first asked for at that size (and the timeline told how); null without
  // one.
  const host::Image* BackdropImage();

  // The plugin's variable that names the display method.
  static constexpr const char* kMethodCvar = "display_message_method";

  host::SimulatedHost& host_;
  std::filesystem::path outputFolder_;
  std::filesystem::path startConfig_;
  std::vector<RunObserver*> observers_;
  GameUi ui_;
  Screen screen_;
  ScreenshotComposer composer_;
  double lastFrameTime_ = 0.0;
  int failedLine_ = 0;
  // Calls by which the plugin shows something, counted as reported.
  std::uint64_t displayCalls_ = 0;
  // An event that made the plugin put something up, until the screen shows
  // something new or a frame has been drawn without: then the timeline says
  // why nothing new shows.
  bool awaitingSight_ = false;
  double eventTime_ = 0.0;
  std::uint64_t eventFrame_ = 0;
  // That event, and what the plugin had heard before it.
  Trigger eventTrigger_ = Trigger::Goal;
  HeardSinceLoad eventHeard_;
  // The display method variable as last checked, and its stores then.
  const host::ConsoleVariable* methodSeen_ = nullptr;
  std::uint64_t methodStores_ = 0;
  bool finished_ = false;
  // Settings steps that could not be done: each an error on the timeline,
  // and the run's end a failure.
  int stepErrors_ = 0;
  int picturedPerList_ = kMaxPicturedReminders;
  PreviewSummary summary_;
  std::function<bool(const std::filesystem::path&)> removable_;
  std::vector<std::filesystem::path> picturesWritten_;
  std::shared_ptr<Backdrop> backdrop_;
  bool backdropChosen_ = true;
  std::map<std::string, std::shared_ptr<Backdrop>> stepBackdrops_;
  std::shared_ptr<Backdrop> previewBackdrop_;
  // The screen size the timeline last heard the backdrop shown at.
  Vector2 backdropShownAt_{0, 0};
  // Unseen text already noted, while it stays; and how many frames an
  // awaited text not drawn yet has been looked at again.
  std::vector<UnseenText> unseenNoted_;
  int unseenLooks_ = 0;
  static constexpr int kUnseenLooks = 3;
};

}  // namespace sim
