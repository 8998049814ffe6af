// The preview page's front end: the same simulated host and the same run as
// tallowmere-sim, driven by the page's script instead of a command line.
// It reads input (a scenario, a config file, the player's mouse and keys,
// buttons) and shows output (the canvas, the timeline, the gallery); what the
// timeline and the preview say is the library's, never decided here.
//
// Every entry point is called from JavaScript on the browser's one thread,
// one at a time. Texts come in as UTF-8 and go out the same way; an answer
// stays valid until the next call.

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backdrop.h"
#include "card_words.h"
#include "host/console/config_file.h"
#include "host/console/line_reader.h"
#include "host/console/quoted.h"
#include "host/drawing/cjk.h"
#include "host/drawing/offscreen_rasterizer.h"
#include "host/simulated_host.h"
#include "input_queue.h"
#include "json_text.h"
#include "method_labels.h"
#include "page_scenario.h"
#include "preview_files.h"
#include "preview_table.h"
#include "reminder_fonts.h"
#include "run_heading.h"
#include "runner.h"
#include "scenario.h"
#include "settings_watch.h"
#include "timeline.h"

// The page's script hears what the settings window copies.
EM_JS(void, TellPageOfCopy, (const char* text), {
  if (Module.onCopy) Module.onCopy(UTF8ToString(text));
});

// The page's script hears that the plugin's settings changed (the count of
// changes so far), after the call that changed them.
EM_JS(void, TellPageOfSettingsChange, (double changes), {
  if (Module.onSettingsChange) Module.onSettingsChange(changes);
});

// Where each call of page_frame spent its time, for the benchmark to say
// where the time goes: the game's frames played, and the canvas drawn.
EM_JS(void, NoteFrameSplit, (int frames, double playing, double showing, int drew), {
  if (Module.onFrameSplit) Module.onFrameSplit(frames, playing, showing, drew !== 0);
});

namespace {

// The page's files, as the program finds them beside itself.
const char* const kModulePath = "/tallowmere/Tallowmere.wasm";
// Relative to "/", as the program's default output folder is to where it
// runs: the timeline names the same files.
const char* const kOutputFolder = "out";

// One run of the simulated host: made afresh by every start.
struct Session {
  explicit Session(const host::HostOptions& options)
      : host(options), runner(host, kOutputFolder), timeline(timelineText) {
    runner.AddObserver(timeline);
  }
  host::SimulatedHost host;
  sim::Runner runner;
  std::ostringstream timelineText;
  sim::TimelinePrinter timeline;
  // Real time not yet played, less than a frame.
  double owed = 0.0;
  bool failed = false;
  // The scenario's steps still to play, its waits cut into seconds
  // (PlayableSteps), and what names it in messages.
  std::vector<sim::Step> pending;
  std::size_t next = 0;
  std::string source;
  // The pixels of every picture its shots have taken.
  long long shotPixels = 0;
  web::SettingsWatch settings;
  // A console line of the run set a list whose value opens a quote it
  // never closes: a shared link cut short ends so.
  bool unclosedQuote = false;
  // The reminders, as the settings stand, want the CJK font drawn in
  // (sim::RemindersNeedCjkFont).
  bool wantsCjkFont = false;
};

// --preview's backdrop test card, read at the first preview that needs it
// (decoding it took a quarter of the page's start) and kept.
std::shared_ptr<sim::Backdrop> testCard;

// The pixels all the pictures a scenario's shots take may come to on the
// page: some 20 at 1080p. Each costs the page time and memory, and an
// address of 1 MiB holds tens of thousands of shots.
constexpr long long kMaxShotPixels = 20LL * 1920LL * 1080LL;

// The player's own screenshot, when they gave one: it stays behind the game
// and the preview's pictures across fresh starts, as --backdrop stays for
// a whole run of the program.
std::shared_ptr<sim::Backdrop> playerBackdrop;

// A scenario's steps with every wait cut into waits of a second at most,
// in whole microseconds, which add up to the wait exactly as the clock
// counts it: the same frames and timers fall due, and the page can stop
// between any two pieces to draw and to listen. The timeline writes no
// line for a wait, so it reads the same.
std::vector<sim::Step> PlayableSteps(const std::vector<sim::Step>& steps) {
  constexpr long long kPiece = 1000000;
  std::vector<sim::Step> playable;
  for (const sim::Step& step : steps) {
    if (step.kind != sim::StepKind::Wait || !(step.seconds > 1.0)) {
      playable.push_back(step);
      continue;
    }
    long long left = std::llround(step.seconds * 1e6);
    while (left > 0) {
      sim::Step piece = step;
      const long long micro = std::min(left, kPiece);
      piece.seconds = static_cast<double>(micro) / 1e6;
      playable.push_back(piece);
      left -= micro;
    }
  }
  return playable;
}

std::unique_ptr<Session> session;
web::InputQueue input;
std::string answer;
// Why the scenario stopped playing (page_play).
std::string failure;
// What the last start did with its config file, for the page's status line.
std::string startSummary;
// Why it stopped before its end without failing (page_notice).
std::string notice;
std::string clipboard;
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
// The largest side this browser's GL draws a screen at: its textures', its
// renderbuffers' and its viewport's, whichever is least. Asked once the
// context is made.
int largestSide = 0;

const char* Answer(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

// After anything that may have changed the plugin's settings: the page hears
// of a change, and whether the reminders now want the CJK font.
void LookAtSettings(Session& run) {
  if (!run.settings.Look(run.host.Cvars())) return;
  run.wantsCjkFont = sim::RemindersNeedCjkFont(run.host);
  TellPageOfSettingsChange(static_cast<double>(run.settings.Changes()));
}

// What a start from a config file did, in a line a player reads where they
// are looking: how many settings it restored, by name, and the warnings of
// lines skipped, as the host's timeline sums them up.
std::string ConfigSummary(const std::string& timeline, const std::string& source) {
  std::vector<std::string> restored;
  std::vector<std::string> warnings;
  std::istringstream lines(timeline);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t restoredAt = line.find("    restored ");
    if (restoredAt != std::string::npos) {
      const std::size_t name = restoredAt + 13;
      restored.push_back(line.substr(name, line.find(' ', name) - name));
      continue;
    }
    const std::size_t warningAt = line.find("    warning: ");
    if (warningAt != std::string::npos) warnings.push_back(line.substr(warningAt + 13));
  }
  std::string summary = "Loaded " + source + ": " + std::to_string(restored.size()) +
                        (restored.size() == 1 ? " setting" : " settings") + " restored";
  for (std::size_t i = 0; i < restored.size(); ++i) {
    summary += (i == 0 ? " (" : ", ") + restored[i] + (i + 1 == restored.size() ? ")" : "");
  }
  summary += ".";
  for (const std::string& warning : warnings) summary += " " + warning;
  return summary;
}

// How many reminders a list holds: its items between commas, empty ones
// not counted.
int ReminderCount(host::SimulatedHost& host, const char* list) {
  const host::ConsoleVariable* variable = host.Cvars().Find(list);
  if (!variable) return 0;
  int count = 0;
  std::istringstream items(variable->text());
  std::string item;
  while (std::getline(items, item, ',')) {
    if (!item.empty()) ++count;
  }
  return count;
}

std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool CjkFontInPlace() {
  std::error_code ignored;
  return std::filesystem::is_regular_file(host::kCjkFontFile, ignored);
}

// The reminders want the CJK font and the page has not put it in place yet:
// nothing that may draw them is played until it has.
bool AwaitsCjkFont(const Session& run) {
  return run.wantsCjkFont && !CjkFontInPlace();
}

bool MakeContext(std::string& error) {
  if (context > 0) return true;
  // The pictures stay in the browser and are shown at once: encoded for
  // speed (the same pixels, a larger file). At the default effort a preview
  // of a few reminders spent seconds compressing.
  host::SetPngEffort({1, 0});
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The program's pictures are opaque, unsmoothed and read after drawing:
  // the canvas is made the same, and keeps its pixels for reading.
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.preserveDrawingBuffer = true;
  context = emscripten_webgl_create_context("#screen", &attributes);
  if (context <= 0) {
    error = "this browser gives the page no WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(context);
  GLint texture = 0;
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  largestSide = std::min({texture, renderbuffer, viewport[0], viewport[1]});
  return true;
}

// Whether a step is a picture the page takes.
bool IsShot(const sim::Step& step) {
  return step.kind == sim::StepKind::Shot || step.kind == sim::StepKind::SettingsShot;
}

const char* ClipboardText(void*) {
  return clipboard.c_str();
}
void SetClipboardText(void*, const char* text) {
  clipboard = text;
  // The browser may refuse without a gesture: the copy stays inside.
  TellPageOfCopy(text);
}

// Keys as the browser numbers them (KeyboardEvent.keyCode), which the
// script passes on as they come.
void MapKeys() {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Tab] = 9;
  io.KeyMap[ImGuiKey_LeftArrow] = 37;
  io.KeyMap[ImGuiKey_RightArrow] = 39;
  io.KeyMap[ImGuiKey_UpArrow] = 38;
  io.KeyMap[ImGuiKey_DownArrow] = 40;
  io.KeyMap[ImGuiKey_PageUp] = 33;
  io.KeyMap[ImGuiKey_PageDown] = 34;
  io.KeyMap[ImGuiKey_Home] = 36;
  io.KeyMap[ImGuiKey_End] = 35;
  io.KeyMap[ImGuiKey_Insert] = 45;
  io.KeyMap[ImGuiKey_Delete] = 46;
  io.KeyMap[ImGuiKey_Backspace] = 8;
  io.KeyMap[ImGuiKey_Space] = 32;
  io.KeyMap[ImGuiKey_Enter] = 13;
  io.KeyMap[ImGuiKey_Escape] = 27;
  io.KeyMap[ImGuiKey_KeyPadEnter] = 13;
  io.KeyMap[ImGuiKey_A] = 65;
  io.KeyMap[ImGuiKey_C] = 67;
  io.KeyMap[ImGuiKey_V] = 86;
  io.KeyMap[ImGuiKey_X] = 88;
  io.KeyMap[ImGuiKey_Y] = 89;
  io.KeyMap[ImGuiKey_Z] = 90;
  io.GetClipboardTextFn = ClipboardText;
  io.SetClipboardTextFn = SetClipboardText;
  io.ClipboardUserData = nullptr;
}

// The plugin's settings as console lines: what the host saves of them, in
// the words it writes its config file in, without the game writing it (which
// the timeline would tell).
std::string SettingsLines(host::SimulatedHost& host) {
  const char* const kLinesFile = "/page/settings-lines.cfg";
  std::string error;
  std::error_code ignored;
  std::filesystem::create_directories("/page", ignored);
  if (!host::WriteConfigFile(host.Cvars(), kLinesFile, error)) return {};
  std::ifstream file(kLinesFile, std::ios::binary);
  std::string lines;
  std::string line;
  while (std::getline(file, line)) {
    const std::string name = line.substr(0, line.find(' '));
    const host::ConsoleVariable* variable = host.Cvars().Find(name);
    if (variable && variable->ownedByPlugin()) lines += line + "\n";
  }
  return lines;
}

}  // namespace

extern "C" {

// Starts a run: the scenario file at `scenarioPath` (empty for none), read
// as the program reads one and played at once in simulated time, from the
// config file at `configPath` when one is given (empty for the defaults).
// `sourceName` names the scenario in messages; `screenSize` is the screen
// it starts on ("1920x1080"). Answers "" or why it did not start, in the
// program's words where the program would refuse it too.
EMSCRIPTEN_KEEPALIVE const char* page_start(const char* scenarioPath, const char* sourceName,
                                            const char* configPath, const char* screenSize) {
  startSummary.clear();
  std::string error;
  Vector2 startScreen;
  if (!sim::ParseScreenSize(screenSize, startScreen, error)) return Answer(error);
  if (!MakeContext(error)) return Answer(error);
  const std::string source = sourceName;
  sim::Scenario scenario;
  scenario.finalScreen = startScreen;
  if (*scenarioPath != '\0') {
    std::ifstream file;
    if (host::OpenForReading(scenarioPath, file, error) != host::Opening::Opened) {
      return Answer("cannot read " + source + ": " + error);
    }
    sim::ScenarioError bad;
    if (!sim::ParseScenario(file, scenario, bad, {}, startScreen)) {
      return Answer(source + ":" + std::to_string(bad.line) + ": " + host::Printable(bad.reason));
    }
  }
  sim::ScenarioError unplayable;
  if (!sim::PagePlays(scenario, startScreen, largestSide, unplayable)) {
    return Answer(unplayable.line > 0
                      ? source + ":" + std::to_string(unplayable.line) + ": " + unplayable.reason
                      : unplayable.reason);
  }
  if (!sim::FramesFit(scenario, 60, error)) return Answer(source + ": " + error);
  const std::string config = configPath;
  if (!config.empty()) {
    std::string lines;
    if (host::ReadConfigFile(config, lines, error) != host::ConfigRead::Read) {
      return Answer(error);
    }
  }

  session.reset();
  input.Clear();
  host::HostOptions options;
  options.modulePath = kModulePath;
  options.screen = startScreen;
  options.configFile = std::filesystem::path(kOutputFolder) / "config.cfg";
  std::error_code ignored;
  std::filesystem::create_directories(kOutputFolder, ignored);
  session = std::make_unique<Session>(options);
  Session& run = *session;
  run.host.Interface().MakeCurrent();
  MapKeys();
  if (!config.empty()) run.runner.StartFrom(config);
  if (testCard) run.runner.SetPreviewBackdrop(testCard);
  if (playerBackdrop) run.runner.UseBackdrop(playerBackdrop);
  run.timelineText << sim::RunHeading(host::Printable(source), run.host);
  run.source = source;
  // The run starts as the program's does, with the first step when that
  // loads the plugin; page_play plays the rest.
  sim::Scenario first;
  std::vector<sim::Step> steps = PlayableSteps(scenario.steps);
  if (scenario.LoadsPluginItself()) {
    first.steps.push_back(steps.front());
    run.next = 1;
  }
  run.pending = std::move(steps);
  if (!run.runner.Play(first, error)) {
    run.failed = true;
    return Answer(source + ":" + std::to_string(run.runner.FailedLine()) + ": " + error);
  }
  LookAtSettings(run);
  startSummary = config.empty() ? std::string() : ConfigSummary(run.timelineText.str(), config);
  return Answer("");
}

// Reads the scenario a page address carries, the text after "#scenario=",
// into `/page/address.scenario` for page_start: "" or why it is refused.
EMSCRIPTEN_KEEPALIVE const char* page_read_address(const char* encoded) {
  std::string text;
  std::string reason;
  if (!sim::DecodeScenarioAddress(encoded, text, reason)) {
    return Answer("The scenario in this address is refused: " + reason);
  }
  std::error_code ignored;
  std::filesystem::create_directories("/page", ignored);
  std::ofstream file("/page/address.scenario", std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  return Answer("");
}

// Plays the scenario's steps for about `milliseconds`, then answers how
// many are left (0: it has all been played), or -1 when a step failed
// (page_failure says why, as the program would). Stops early, with steps
// left, when the settings a step made want the CJK font and it is not in
// place (page_wants_cjk_font): the page fetches it before playing on.
EMSCRIPTEN_KEEPALIVE int page_play(double milliseconds) {
  if (!session || session->failed) return -1;
  Session& run = *session;
  const double until = emscripten_get_now() + milliseconds;
  while (run.next < run.pending.size() && !AwaitsCjkFont(run)) {
    const sim::Step& step = run.pending[run.next];
    if (IsShot(step)) {
      const Vector2 screen = run.host.Screen();
      const long long pixels = static_cast<long long>(screen.X) * screen.Y;
      if (run.shotPixels + pixels > kMaxShotPixels) {
        // The timeline is the program's up to here; the page says why it
        // goes no further, and the game goes on.
        notice = "The page took no more pictures from line " + std::to_string(step.line) +
                 " on: a scenario's shots may come to " + std::to_string(kMaxShotPixels) +
                 " pixels in all (20 at 1920x1080), and the rest of it was not played.";
        run.timeline.OnNote(run.host.Time().Now(), "the page takes no more pictures from line " +
                                                       std::to_string(step.line) + " on (" +
                                                       std::to_string(kMaxShotPixels) +
                                                       " pixels in all), and plays no further");
        run.pending.clear();
        run.next = 0;
        return 0;
      }
      run.shotPixels += pixels;
    }
    sim::Scenario one;
    one.steps.push_back(step);
    ++run.next;
    std::string error;
    const bool played = run.runner.Continue(one, error);
    // The page shows no shot: the picture is not kept.
    if (IsShot(one.steps.front())) {
      std::error_code ignored;
      std::filesystem::remove(std::filesystem::path(kOutputFolder) / one.steps.front().text,
                              ignored);
    }
    if (!played) {
      run.failed = true;
      const int line = run.runner.FailedLine();
      failure = run.source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + error;
      return -1;
    }
    LookAtSettings(run);
    if (emscripten_get_now() >= until) break;
  }
  if (run.next == run.pending.size()) {
    run.pending.clear();
    run.next = 0;
  }
  return static_cast<int>(run.pending.size() - run.next);
}

// Why the scenario stopped, after page_play answered -1.
EMSCRIPTEN_KEEPALIVE const char* page_failure() {
  return failure.c_str();
}

// What the page has to say of the scenario it stopped playing early, once:
// "" when nothing.
EMSCRIPTEN_KEEPALIVE const char* page_notice() {
  std::string text;
  text.swap(notice);
  return Answer(std::move(text));
}

EMSCRIPTEN_KEEPALIVE int page_steps_to_play() {
  return session ? static_cast<int>(session->pending.size() - session->next) : 0;
}

// Plays one more scenario line, as a button or a menu writes it.
EMSCRIPTEN_KEEPALIVE const char* page_step(const char* line) {
  if (!session || session->failed) return Answer("the page has not started");
  if (session->next < session->pending.size()) return Answer("the scenario is still playing");
  sim::Scenario scenario;
  std::istringstream text{std::string(line)};
  sim::ScenarioError bad;
  if (!sim::ParseScenario(text, scenario, bad, {}, session->host.Screen()) ||
      !sim::PagePlays(scenario, session->host.Screen(), largestSide, bad)) {
    return Answer(bad.reason);
  }
  std::string error;
  const bool played = session->runner.Continue(scenario, error);
  LookAtSettings(*session);
  return Answer(played ? "" : error);
}

// Real time passing: whole frames played at the host's frame rate, the
// player's input given to Dear ImGui before each, then the last frame shown
// on the canvas. Answers "" or why the canvas could not be drawn.
EMSCRIPTEN_KEEPALIVE const char* page_frame(double seconds) {
  if (!session || session->failed || session->next < session->pending.size()) return Answer("");
  Session& run = *session;
  const double frame = 1.0 / run.host.Time().FrameRate();
  // A tab in the background comes back without playing the minutes it missed.
  run.owed = std::min(run.owed + std::max(seconds, 0.0), 0.25);
  const double started = emscripten_get_now();
  int frames = 0;
  while (run.owed >= frame) {
    run.host.Interface().MakeCurrent();
    input.ApplyOneFrame(ImGui::GetIO());
    run.host.Advance(frame);
    run.owed -= frame;
    ++frames;
  }
  // The settings window may have changed a setting.
  if (frames > 0) LookAtSettings(run);
  const double played = emscripten_get_now();
  // Before the game's first frame the canvas keeps its backdrop.
  std::string error;
  const std::uint64_t drawnBefore = host::CanvasFramesDrawn();
  if (run.host.FrameCount() > 0 && !run.runner.Show(error)) return Answer(error);
  const double shown = emscripten_get_now();
  NoteFrameSplit(frames, played - started, shown - played, host::CanvasFramesDrawn() != drawnBefore);
  return Answer("");
}

// The timeline's lines written since the last call.
EMSCRIPTEN_KEEPALIVE const char* page_timeline() {
  if (!session) return Answer("");
  std::string text = session->timelineText.str();
  session->timelineText.str({});
  if (text.find("begins with a double quote that is never closed") != std::string::npos) {
    session->unclosedQuote = true;
  }
  return Answer(std::move(text));
}

// The player's input, queued for the frames to come (web::InputQueue).
EMSCRIPTEN_KEEPALIVE void page_mouse_move(float x, float y) {
  input.MouseMove(x, y);
}
EMSCRIPTEN_KEEPALIVE void page_mouse_button(int button, int down) {
  input.MouseButton(button, down != 0);
}
EMSCRIPTEN_KEEPALIVE void page_wheel(float steps) {
  input.Wheel(steps);
}
EMSCRIPTEN_KEEPALIVE void page_key(int key, int down, int ctrl, int shift, int alt) {
  input.Key(key, down != 0, ctrl != 0, shift != 0, alt != 0);
}
EMSCRIPTEN_KEEPALIVE void page_characters(const char* text) {
  input.Characters(text);
}
// The most bytes of a paste the page takes: the longest line the game's
// console, and its config file, hold.
EMSCRIPTEN_KEEPALIVE int page_paste_limit() {
  return static_cast<int>(host::kMaxConfigLineBytes);
}
// What a paste gives the settings window's text boxes: `text`, which the
// page has cut to page_paste_limit() bytes when the paste was
// `pastedBytes`. Answers "" or the notice that it was cut.
EMSCRIPTEN_KEEPALIVE const char* page_set_clipboard(const char* text, double pastedBytes) {
  clipboard = text;
  if (pastedBytes <= static_cast<double>(clipboard.size())) return Answer("");
  return Answer("The paste was cut to its first " + std::to_string(clipboard.size()) +
                " bytes of " + std::to_string(static_cast<long long>(pastedBytes)) +
                ": the game's console takes a line of at most " +
                std::to_string(host::kMaxConfigLineBytes) + " bytes (4 MiB).");
}
// Whether Dear ImGui wants the keys and the mouse: the page keeps the
// browser from acting on them then.
EMSCRIPTEN_KEEPALIVE int page_wants_keyboard() {
  if (!session) return 0;
  session->host.Interface().MakeCurrent();
  return ImGui::GetIO().WantCaptureKeyboard ? 1 : 0;
}

// Whether a text box of the settings window is being edited: the keys are
// then all the game's, Tab and Esc among them (Esc ends the edit); else Tab
// and Esc are the page's, so the keyboard never stays trapped in the game.
EMSCRIPTEN_KEEPALIVE int page_editing_text() {
  if (!session) return 0;
  session->host.Interface().MakeCurrent();
  return ImGui::GetIO().WantTextInput ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void page_settings_open(int open) {
  if (!session) return;
  session->host.Settings().SetOpen(open != 0);
}
EMSCRIPTEN_KEEPALIVE int page_settings_is_open() {
  return session && session->host.Settings().IsOpen() ? 1 : 0;
}
// Where the settings window drew its controls on the last frame, in the
// canvas's pixels: JSON [{"label":..,"entryOf":..,"live":..,"box":[x0,y0,x1,y1]}].
// A player's eyes find them; a check that clicks them needs this.
EMSCRIPTEN_KEEPALIVE const char* page_settings_controls() {
  if (!session) return Answer("[]");
  std::string json = "[";
  bool first = true;
  for (const host::DrawnControl& control : session->host.Settings().LastDrawn()) {
    json += (first ? "" : ",") + std::string("{\"label\":") + sim::JsonString(control.label) +
            ",\"entryOf\":" + sim::JsonString(control.entryOf) +
            ",\"live\":" + (control.live ? "true" : "false") + ",\"box\":[" +
            sim::JsonNumber(control.minX) + "," + sim::JsonNumber(control.minY) + "," +
            sim::JsonNumber(control.maxX) + "," + sim::JsonNumber(control.maxY) + "]}";
    first = false;
  }
  return Answer(json + "]");
}

// "Preview my reminders": tallowmere-sim --preview's run, on this session.
// Answers JSON: {"error":...} or {"pictures":[...],"rows":[{"picture":...,
// "cells":[[heading,cell],...]}],"notes":[...],"table":TEXT}.
EMSCRIPTEN_KEEPALIVE const char* page_preview() {
  if (!session || session->failed) return Answer("{\"error\":\"the page has not started\"}");
  Session& run = *session;
  std::string error;
  if (!testCard) {
    testCard = sim::Backdrop::TestCard(error);
    if (!testCard) return Answer("{\"error\":" + sim::JsonString(error) + "}");
    run.runner.SetPreviewBackdrop(testCard);
  }
  // The preview draws over the test card when the game has no backdrop;
  // the game screen goes on over what it had.
  const std::shared_ptr<sim::Backdrop> before = run.runner.CurrentBackdrop();
  const bool previewed = run.runner.Preview(error);
  run.runner.UseBackdrop(before);
  if (!previewed) {
    return Answer("{\"error\":" + sim::JsonString("--preview: " + error) + "}");
  }
  const sim::PreviewSummary& summary = run.runner.Summary();
  std::string json = "{\"pictures\":[";
  // In the order docs/preview.md lists the program's: the settings page, the
  // methods, then the reminders as the table has them.
  std::vector<std::string> pictures;
  std::error_code code;
  const auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(pictures.begin(), pictures.end(), name) == pictures.end() &&
        std::filesystem::is_regular_file(std::filesystem::path(kOutputFolder) / name, code)) {
      pictures.push_back(name);
    }
  };
  for (const char* name : {"preview-settings.png", "preview-Default.png", "preview-NewDefault.png",
                           "preview-Notification.png", "preview-Chat.png"}) {
    add(name);
  }
  for (const sim::ReminderRow& row : summary.rows) add(row.picture);
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(kOutputFolder, code)) {
    const std::string name = entry.path().filename().string();
    if (sim::IsPreviewPictureName(name)) others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  for (const std::string& name : others) add(name);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    json += (i ? "," : "") + sim::JsonString(pictures[i]);
  }
  json += "],\"rows\":[";
  for (std::size_t i = 0; i < summary.rows.size(); ++i) {
    const sim::ReminderRow& row = summary.rows[i];
    json += (i ? "," : "") + std::string("{\"picture\":") + sim::JsonString(row.picture) +
            ",\"list\":" + sim::JsonString(row.list) + ",\"item\":" + std::to_string(row.item) +
            ",\"text\":" + sim::JsonString(host::Printable(row.text)) + ",\"words\":[";
    const std::vector<std::string> words = sim::CardWords(row);
    for (std::size_t w = 0; w < words.size(); ++w) {
      json += (w ? "," : "") + sim::JsonString(words[w]);
    }
    json += "],\"cells\":[";
    bool first = true;
    for (const sim::ReminderColumn& column : sim::ReminderColumns()) {
      json += (first ? "[" : ",[") + sim::JsonString(column.heading) + "," +
              sim::JsonString(column.cell(row)) + "]";
      first = false;
    }
    json += "]}";
  }
  json += "],\"notes\":[";
  for (std::size_t i = 0; i < summary.notes.size(); ++i) {
    json += (i ? "," : "") + sim::JsonString(summary.notes[i]);
  }
  // The methods as the settings page labels them, for the pictures' captions.
  json += "],\"labels\":{";
  bool firstLabel = true;
  for (const char* method : {"Default", "NewDefault", "Notification", "Chat"}) {
    json += (firstLabel ? "" : ",") + sim::JsonString(method) + ":" +
            sim::JsonString(sim::MethodLabel(run.host, method));
    firstLabel = false;
  }
  const host::ConsoleVariable* method = run.host.Cvars().Find("display_message_method");
  json += "},\"method\":" + sim::JsonString(method ? method->text() : std::string());
  json += ",\"table\":" + sim::JsonString(sim::FormatPreviewSummary(summary)) + "}";
  return Answer(std::move(json));
}

// The player's screenshot of their game at `path` (in the page's files;
// `name` is the file's name as they chose it) behind everything the game
// draws from now on and behind the preview's pictures, read with the
// program's limits and words. An empty path takes it away again. Answers ""
// or why it was refused; a refused picture leaves the one before in place.
EMSCRIPTEN_KEEPALIVE const char* page_set_backdrop(const char* path, const char* name) {
  std::shared_ptr<sim::Backdrop> backdrop;
  if (*path != '\0') {
    std::string error;
    backdrop = sim::Backdrop::Read(path, name, error);
    if (!backdrop) return Answer(error);
  }
  playerBackdrop = backdrop;
  if (session && !session->failed) session->runner.UseBackdrop(std::move(backdrop));
  return Answer("");
}

// Whether a file the player opens may be their backdrop, from its size and
// its first bytes, before the page reads the rest: "" or why not, in the
// words page_set_backdrop would use.
EMSCRIPTEN_KEEPALIVE const char* page_check_picture(const char* name, double size,
                                                    const unsigned char* start, int count) {
  // A screenshot at the largest size a picture may be, stored without
  // compression, is some 200 MB; the page holds the file and its pixels at
  // once.
  constexpr double kMaxBytes = 256.0 * 1024 * 1024;
  const std::string prefix = "cannot use '" + std::string(name) + "' as the backdrop: ";
  if (size > kMaxBytes) {
    return Answer(prefix + "it is " + std::to_string(static_cast<long long>(size)) +
                  " bytes, and the page opens a picture of at most " +
                  std::to_string(static_cast<long long>(kMaxBytes)) + " bytes (256 MiB)");
  }
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const bool png = count >= 8 && std::equal(kPng, kPng + 8, start);
  const bool jpeg = count >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
  if (count == 0) return Answer(prefix + "it is empty");
  if (!png && !jpeg) return Answer(prefix + "it is not a PNG or JPEG picture");
  return Answer("");
}

// The plugin's settings as console lines, for the host's console or its
// config.cfg.
EMSCRIPTEN_KEEPALIVE const char* page_settings_lines() {
  if (!session || !session->host.IsLoaded()) return Answer("");
  return Answer(SettingsLines(session->host));
}

// The most bytes a config file may be: the page reads no more of one.
EMSCRIPTEN_KEEPALIVE int page_config_limit() {
  return static_cast<int>(host::kMaxConfigBytes);
}

// Checks a config file as the program does before it runs one: "" or the
// program's message.
EMSCRIPTEN_KEEPALIVE const char* page_check_config(const char* path) {
  std::string lines;
  std::string error;
  if (host::ReadConfigFile(path, lines, error) != host::ConfigRead::Read) return Answer(error);
  return Answer("");
}

// What the last start did with its config file ("Loaded config.cfg: 2
// settings restored (...). config.cfg: 3 lines ... skipped: ..."); empty
// for a start without one.
EMSCRIPTEN_KEEPALIVE const char* page_start_summary() {
  return startSummary.c_str();
}

// What a run from a shared link holds, for the page to say once it has
// played: its screen, its display method as the settings page names it,
// and how many reminders; first, when a list in it opens a quote it never
// closes, that the link was cut short.
EMSCRIPTEN_KEEPALIVE const char* page_link_summary() {
  if (!session || !session->host.IsLoaded()) return Answer("");
  host::SimulatedHost& host = session->host;
  std::string summary;
  if (session->unclosedQuote) {
    summary =
        "This link was cut short: a list in it ends inside a quote that is never closed, "
        "so only part of it came through. Ask for the whole link. ";
  }
  const host::ConsoleVariable* method = host.Cvars().Find("display_message_method");
  const std::string methodValue = method ? method->text() : std::string();
  const int goals = ReminderCount(host, "goal_messages");
  const int matchEnds = ReminderCount(host, "game_finished_messages");
  summary += "This link holds a " + std::to_string(host.Screen().X) + "x" +
             std::to_string(host.Screen().Y) + " screen, reminders shown as \u201c" +
             sim::MethodLabel(host, methodValue) + "\u201d, and " +
             Counted(goals + matchEnds, "reminder", "reminders") + " (" +
             Counted(goals, "for goals", "for goals") + ", " +
             Counted(matchEnds, "for match ends", "for match ends") + ").";
  return Answer(std::move(summary));
}

// The console line that sets variable `name` to `value` exactly, quoted as
// the host's console reads it back: what the page's "Or type your
// reminders" runs.
EMSCRIPTEN_KEEPALIVE const char* page_console_line(const char* name, const char* value) {
  return Answer(std::string(name) + " " + host::Console::QuoteValue(value));
}

// The WebGL 2 context on the page's canvas, made on its own: its making
// holds the browser's thread for a long moment, which the page gives a task
// of its own rather than adding it to the start. Answers "" or why there is
// none.
EMSCRIPTEN_KEEPALIVE const char* page_make_context() {
  std::string error;
  return Answer(MakeContext(error) ? "" : error);
}

// The first frame's two longest pieces, each for a task of its own before
// it: the fonts the plugin asked for at its load joining the atlas, then
// the renderer's shaders. Each answers "" or why it could not.
EMSCRIPTEN_KEEPALIVE const char* page_add_requested_fonts() {
  if (!session) return Answer("");
  session->host.Interface().AddRequestedFonts();
  return Answer("");
}
EMSCRIPTEN_KEEPALIVE const char* page_prepare_drawing() {
  if (!session) return Answer("");
  session->host.Interface().MakeCurrent();
  std::string error;
  return Answer(session->runner.PrepareToShow(error) ? "" : error);
}

// How many times the plugin's settings have changed since the page started
// this run (the start itself is the first); the page is also called back
// (Module.onSettingsChange) after the call that changed them.
EMSCRIPTEN_KEEPALIVE double page_settings_changes() {
  return session ? static_cast<double>(session->settings.Changes()) : 0.0;
}

// Whether the reminders, as the settings stand, are drawn in the canvas
// font with Chinese, Japanese or Korean in them, and the CJK font is not in
// place: the page fetches it then, and writes it to the path
// page_cjk_font_path answers, before anything more is played or previewed.
EMSCRIPTEN_KEEPALIVE int page_wants_cjk_font() {
  return session && AwaitsCjkFont(*session) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* page_cjk_font_path() {
  return host::kCjkFontFile;
}

EMSCRIPTEN_KEEPALIVE int page_screen_width() {
  return session ? session->host.Screen().X : 0;
}
EMSCRIPTEN_KEEPALIVE int page_screen_height() {
  return session ? session->host.Screen().Y : 0;
}

}  // extern "C"
