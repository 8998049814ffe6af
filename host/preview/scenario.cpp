/*
 * Turns the text of a scenario into a list of steps, or refuses it at the first bad line with that
 * line's number and a reason. ParseScenario reads line by line, skips blank and comment lines, and
 * hands each other line to a LineParser, which fills one Step. While reading, it follows the
 * screen size that the steps set, so a shot too large to draw is refused before anything plays.
 * The Scenario methods and FramesFit then answer questions about the finished list, such as how
 * long it waits and which pictures it needs.
 */
#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "event_names.h"
#include "host/console/console.h"
#include "host/console/line_reader.h"
#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/console/shortest_number.h"

namespace sim {

namespace {

using host::Quoted;

// Only blanks and tabs are trimmed. Words splits on all whitespace a stream knows, so the two can
// disagree on a line holding, say, a form feed.
const char* const kBlanks = " \t";

std::string TrimRight(const std::string& text) {
  const std::size_t end = text.find_last_not_of(kBlanks);
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string TrimLeft(const std::string& text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  return start == std::string::npos ? std::string() : text.substr(start);
}

// A comment starts at a '#' that begins a word, so "shot goal#1.png" keeps
// its name.
std::string WithoutComment(const std::string& text) {
  // The first '#' at the start or after a blank ends the text, so "shot a.png # first" becomes
  // "shot a.png " with its trailing blank; callers trim that off afterwards.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
      return text.substr(0, i);
    }
  }
  return text;
}

const char* const kExpectedSteps =
    " (expected '>', wait, event, state, screen, shot, restart, settings or backdrop)";

// Runs of whitespace count as one separator, so no word is ever empty. Callers rely on that when
// they look at a word's first character.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// Decimals such as "2", "0.5" or ".25", with an exponent if need be
// ("1e3"): no signs, hexadecimal or infinities that a general number reader
// would accept. A number too large for a double is infinite seconds, which
// the limit then refuses.
bool ParseSeconds(const std::string& text, double& seconds) {
  // Counts the digits on both sides of the point together: "2." and ".25" each have enough, while
  // "." alone has none and is refused.
  std::size_t digits = 0;
  std::size_t at = 0;
  const auto skipDigits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - start;
  };
  digits += skipDigits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += skipDigits();
  }
  if (digits == 0) return false;
  // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are refused.
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (skipDigits() == 0) return false;
  }
  // Anything left over makes the text no number: "2s" stops at the 's'. Past this point the
  // spelling is settled and ReadDouble only has to convert it.
  if (at != text.size()) return false;
  const char* end = nullptr;
  const std::errc read = host::ReadDouble(text.data(), text.data() + text.size(), seconds, end);
  if (read == std::errc::result_out_of_range) {
    // Too small for a double is as good as no wait; too large, endless.
    const std::size_t exponent = text.find_first_of("eE");
    // The character after the 'e' exists, because the check above demanded a digit there. So
    // "1e-999" gives 0 seconds, and "1e999" gives infinity, which Wait refuses as over its limit.
    const bool tiny = exponent != std::string::npos && text[exponent + 1] == '-';
    seconds = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return true;
  }
  return read == std::errc() && end == text.data() + text.size();
}

// The whole text must be the number. A leading '-' is accepted, a '+' or a blank is not, and a
// value too large for an int fails. `number` may have been changed even on failure: "12x" stores
// 12 and returns false.
bool ParseInteger(const std::string& text, int& number) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The digits-only test keeps out the '-' that ParseInteger would accept; the range test then
// refuses 0 and sides that are too long. `side` may hold the refused number.
bool ParseSide(const std::string& text, int& side) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return ParseInteger(text, side) && side >= 1 && side <= kMaxScreenSide;
}

// Exactly "0" or "1": "01" and "true" are refused, and `flag` is then left as it was.
bool ParseFlag(const std::string& text, int& flag) {
  if (text != "0" && text != "1") return false;
  flag = text == "1" ? 1 : 0;
  return true;
}

// Ignores case, so "goal.PNG" counts. The bare ".png" counts too, which is why Shot also looks at
// the name's length.
bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  return host::AsciiLowercase(name.substr(name.size() - 4)) == ".png";
}

// Builds the list from the same table of names that the rest of the program asks for, so the
// message follows the table. The example at the end is the table's first entry, so the table must
// not be empty.
std::string EventChoices() {
  std::string choices;
  for (const EventName& event : EventNames()) {
    if (!choices.empty()) choices += ", ";
    choices += event.shortName;
  }
  return choices + " or a full name such as \"" + EventNames().front().fullName + "\"";
}

// Reads one line into one Step. It keeps references to the caller's step and reason, so both must
// outlive it. A refused line can leave the step partly filled; ParseScenario then drops that step.
class LineParser {
 public:
  LineParser(Step& step, std::string& reason) : step_(step), reason_(reason) {}

  // Expects a body without leading blanks and not empty, as ParseScenario passes it. Console lines
  // and quoted settings steps are picked out first because they must see the raw line: cutting
  // comments beforehand would turn `settings set "Name" #1` into a step without its value.
  bool Parse(const std::string& body) {
    if (body[0] == '>') return Console(body.substr(1));
    if (IsSettingsSet(body)) return SettingsSet(body);
    if (IsSettingsPage(body)) return SettingsPage(body);
    const std::string code = TrimRight(WithoutComment(body));
    step_.source = code;
    const std::vector<std::string> words = Words(code);
    // A line of blanks the stream reads as blanks but a blank line does not
    // have (a vertical tab, a form feed) has no first word.
    if (words.empty()) return Fail("unknown step " + Quoted(code) + kExpectedSteps);
    const std::string& keyword = words[0];
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    if (keyword == "wait") return Wait(arguments);
    // Gets the rest of the line rather than the split words, so a name with blanks in it arrives
    // whole.
    if (keyword == "event") return Event(TrimLeft(code.substr(keyword.size())));
    if (keyword == "state") return State(arguments);
    if (keyword == "screen") return Screen(arguments);
    if (keyword == "shot") return Shot(arguments);
    if (keyword == "restart") return Restart(arguments);
    if (keyword == "settings") return SettingsShot(arguments);
    if (keyword == "backdrop") return Backdrop(TrimLeft(code.substr(keyword.size())));
    return Fail("unknown step " + Quoted(keyword) + kExpectedSteps);
  }

  // backdrop FILE: the rest of the line, blanks and all, as a file name may
  // have them. Whether it is a picture is checked before anything plays,
  // where the scenario's folder is known.
  bool Backdrop(const std::string& file) {
    step_.kind = StepKind::Backdrop;
    if (file.empty()) return Fail("expected backdrop FILE, a PNG or JPEG picture");
    step_.text = file;
    return true;
  }

 private:
  // Returns false so that a check can give its reason and leave in a single return statement.
  bool Fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  // The count must match exactly; too many words are refused like too few, with the usage as the
  // reason.
  bool Arguments(const std::vector<std::string>& arguments, std::size_t count, const char* usage) {
    if (arguments.size() == count) return true;
    return Fail(std::string("expected ") + usage);
  }

  // Everything after '>' is the command line exactly as typed, comment marks
  // and trailing blanks included: a message may well contain '#'.
  bool Console(const std::string& rest) {
    step_.kind = StepKind::Console;
    step_.text = TrimLeft(rest);
    // Rebuilt rather than copied, so the blanks after '>' come out alike: ">plugin load" and ">
    // plugin load" both read "> plugin load".
    step_.source = "> " + step_.text;
    if (step_.text.empty()) return Fail("'>' needs a console command after it");
    return true;
  }

  bool Wait(const std::vector<std::string>& arguments) {
    step_.kind = StepKind::Wait;
    if (!Arguments(arguments, 1, "wait SECONDS")) return false;
    // Serves only to give a clearer reason: "-2" is called negative, while "-0" and "-x" fall
    // through to the next check, which refuses them as no number of seconds.
    if (arguments[0].size() > 1 && arguments[0][0] == '-' &&
        ParseSeconds(arguments[0].substr(1), step_.seconds) && step_.seconds > 0.0) {
      return Fail(Quoted(arguments[0]) + " is negative: a wait is 0 seconds or more");
    }
    if (!ParseSeconds(arguments[0], step_.seconds)) {
      return Fail(Quoted(arguments[0]) + " is not a number of seconds (such as 2 or 0.5)");
    }
    if (step_.seconds > kMaxWaitSeconds) {
      return Fail("waits are at most " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                  " seconds; split a longer one");
    }
    return true;
  }

  bool Event(const std::string& name) {
    step_.kind = StepKind::Event;
    if (name.empty()) return Fail("expected event NAME: " + EventChoices());
    const std::optional<std::string> fullName = ResolveEventName(name);
    if (!fullName)
      return Fail("unknown event " + Quoted(name) + " (expected " + EventChoices() + ")");
    // Keeps the full name even when the line used the short one, so whoever plays the step meets
    // one spelling.
    step_.text = *fullName;
    return true;
  }

  // The key decides how the value is read. Mode and playlist have values of their own and return
  // from their branches; the other known keys only pick a StateKey and share the 0-or-1 check at
  // the end.
  bool State(const std::vector<std::string>& arguments) {
    step_.kind = StepKind::State;
    if (!Arguments(arguments, 2, "state KEY VALUE")) return false;
    const std::string& key = arguments[0];
    const std::string& value = arguments[1];
    if (key == "mode") {
      step_.key = StateKey::Mode;
      const std::optional<host::Mode> mode = host::ParseMode(value);
      if (!mode) {
        return Fail("unknown mode " + Quoted(value) +
                    " (expected online, offline, freeplay, training, replay or menu)");
      }
      step_.mode = *mode;
      return true;
    }
    if (key == "playlist") {
      step_.key = StateKey::Playlist;
      // With "none" the number is not read, so noPlaylist must be looked at before number.
      // Negative numbers pass, as ParseInteger takes a sign.
      step_.noPlaylist = value == "none";
      if (step_.noPlaylist || ParseInteger(value, step_.number)) return true;
      return Fail("playlist is a whole number or none, not " + Quoted(value));
    }
    if (key == "replay") {
      step_.key = StateKey::Replay;
    } else if (key == "spectator") {
      step_.key = StateKey::Spectator;
    } else if (key == "controller") {
      step_.key = StateKey::Controller;
    } else if (key == "pri") {
      step_.key = StateKey::Pri;
    } else if (key == "notifications") {
      step_.key = StateKey::Notifications;
    } else {
      return Fail("unknown state " + Quoted(key) +
                  " (expected mode, replay, spectator, controller, pri, playlist or "
                  "notifications)");
    }
    if (!ParseFlag(value, step_.number)) return Fail(key + " is 0 or 1, not " + Quoted(value));
    return true;
  }

  bool Screen(const std::vector<std::string>& arguments) {
    step_.kind = StepKind::Screen;
    if (!Arguments(arguments, 1, "screen WIDTHxHEIGHT")) return false;
    std::string reason;
    return ParseScreenSize(arguments[0], step_.size, reason) || Fail(reason);
  }

  // Only a plain file name: a scenario passed around must not be able to
  // write outside the output folder.
  bool Shot(const std::vector<std::string>& arguments) {
    step_.kind = StepKind::Shot;
    if (!Arguments(arguments, 1, "shot FILE.png")) return false;
    const std::string& name = arguments[0];
    // Refusing a leading '.' covers ".." as well as ".png". Reading name[0] is valid because Words
    // yields no empty words.
    if (name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
      return Fail(Quoted(name) + " must be a plain file name inside the output folder");
    }
    if (!EndsWithPng(name) || name.size() == 4) {
      return Fail(Quoted(name) + " must be a file name ending in .png");
    }
    if (name.size() > kMaxFileNameBytes) {
      return Fail(Quoted(name) + " is longer than the " + std::to_string(kMaxFileNameBytes) +
                  " bytes a file name may have");
    }
    step_.text = name;
    return true;
  }

  // Looks only at the words before the first quote. Without a quote the whole line is searched, so
  // `settings page Goals` still reaches SettingsPage and gets its usage message instead of the
  // general one.
  static bool IsSettingsPage(const std::string& body) {
    const std::vector<std::string> words = Words(body.substr(0, body.find('"')));
    return words.size() >= 2 && words[0] == "settings" && words[1] == "page";
  }

  // settings page "TITLE": the page a player clicks in the window's list.
  bool SettingsPage(const std::string& body) {
    step_.kind = StepKind::SettingsPage;
    const std::string code = TrimRight(WithoutComment(body));
    step_.source = code;
    const std::size_t open = code.find('"');
    // Passes a missing opening quote on as a missing closing one: npos + 1 would wrap to 0 and
    // search from the start of the line.
    const std::size_t close = open == std::string::npos ? open : code.find('"', open + 1);
    if (open == std::string::npos || Words(code.substr(0, open)).size() != 2 ||
        close == std::string::npos || close + 1 != code.size()) {
      return Fail("expected settings page \"TITLE\"");
    }
    // For `settings page "Goals"` the quotes stand at 14 and 20, so the title is the 20 - 14 - 1 =
    // 5 characters from 15 on.
    step_.text = code.substr(open + 1, close - open - 1);
    if (step_.text.empty()) return Fail("the page's title is empty");
    return true;
  }

  static bool IsSettingsSet(const std::string& body) {
    const std::vector<std::string> words = Words(body.substr(0, body.find('"')));
    return words.size() >= 2 && words[0] == "settings" && words[1] == "set";
  }

  // settings set "LABEL" VALUE: like a console line, the value is the rest
  // of the line as written, '#' and blanks included, or in double quotes as
  // the console reads them; no value presses a button.
  bool SettingsSet(const std::string& body) {
    step_.kind = StepKind::SettingsSet;
    const char* const usage = "expected settings set \"LABEL\" VALUE";
    // IsSettingsSet found the two words before the first quote, and nothing
    // else may stand there.
    const std::size_t open = body.find('"');
    if (open == std::string::npos || Words(body.substr(0, open)).size() != 2) return Fail(usage);
    const std::size_t close = body.find('"', open + 1);
    if (close == std::string::npos) return Fail("the label's closing \" is missing");
    step_.text = body.substr(open + 1, close - open - 1);
    if (step_.text.empty()) return Fail("the label is empty");
    std::string rest = body.substr(close + 1);
    step_.source = body.substr(0, close + 1);
    // Nothing after the label means a button press: the step is complete, and hasValue is not set.
    if (rest.empty()) return true;
    if (rest[0] != ' ' && rest[0] != '\t')
      return Fail("a blank goes between the label and the value");
    // Drops just the one separating blank; further blanks belong to the value. From `settings set
    // "Volume" 0.5` the rest is " 0.5" and the value text "0.5".
    rest.erase(0, 1);
    step_.hasValue = true;
    step_.value = host::Console::Unquote(rest);
    step_.source += ' ' + rest;
    return true;
  }

  bool SettingsShot(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] != "shot") {
      return Fail(
          "expected settings shot FILE.png, settings set \"LABEL\" VALUE or settings page "
          "\"TITLE\"");
    }
    // Drops the word "shot" and lets Shot check the file name, so both kinds of shot obey the same
    // rules. Shot sets the kind to StepKind::Shot, so the line below has to come after it.
    if (!Shot(std::vector<std::string>(arguments.begin() + 1, arguments.end()))) return false;
    step_.kind = StepKind::SettingsShot;
    return true;
  }

  bool Restart(const std::vector<std::string>& arguments) {
    step_.kind = StepKind::Restart;
    return Arguments(arguments, 0, "restart, alone on its line");
  }

  Step& step_;
  std::string& reason_;
};

}  // namespace

// Accepts "plugin load" with or without the plugin's name, and only as the very first step. The
// name may be in any case, the two command words only in lowercase. Runner::Play leaves the
// loading to the scenario when its first step does it.
bool Scenario::LoadsPluginItself() const {
  if (steps.empty() || steps.front().kind != StepKind::Console) return false;
  std::vector<std::string> words = Words(steps.front().text);
  // A matching third word is removed so that both forms meet the same comparison; with four words
  // or more that comparison fails.
  if (words.size() == 3) {
    if (host::AsciiLowercase(words[2]) != "tallowmere") return false;
    words.pop_back();
  }
  return words == std::vector<std::string>{"plugin", "load"};
}

bool Scenario::TakesShots() const {
  for (const Step& step : steps) {
    if (step.kind == StepKind::Shot || step.kind == StepKind::SettingsShot) return true;
  }
  return false;
}

// Each file once, in the order of first use. Names are compared as written, so "a.png" and
// "./a.png" are two entries, in keeping with Runner::SetStepBackdrops, which finds pictures by the
// file as the step writes it.
std::vector<std::string> Scenario::BackdropFiles() const {
  std::vector<std::string> files;
  for (const Step& step : steps) {
    if (step.kind != StepKind::Backdrop) continue;
    if (std::find(files.begin(), files.end(), step.text) == files.end()) files.push_back(step.text);
  }
  return files;
}

// Each wait is limited when it is parsed, but their sum is not; FramesFit puts the bound on that.
double Scenario::WaitSeconds() const {
  double seconds = 0.0;
  for (const Step& step : steps) {
    if (step.kind == StepKind::Wait) seconds += step.seconds;
  }
  return seconds;
}

// Turns the total wait into frames: 90 seconds at 60 frames per second are 5400. The product is a
// double, so long waits at a high rate cannot overflow an int, and a run of exactly the limit
// still fits. `reason` is written only on refusal.
bool FramesFit(const Scenario& scenario, int framesPerSecond, std::string& reason) {
  const double seconds = scenario.WaitSeconds();
  const double frames = seconds * framesPerSecond;
  if (frames <= static_cast<double>(kMaxRunFrames)) return true;
  reason = "the scenario waits " + host::FormatNumber(static_cast<float>(seconds)) +
           " seconds in all, " + std::to_string(static_cast<long long>(frames)) + " frames at " +
           std::to_string(framesPerSecond) + " frames per second; a run draws at most " +
           std::to_string(kMaxRunFrames) + " frames (an hour at 1000 frames per second)";
  return false;
}

// Splits at the first 'x' or 'X': "1920x1080" gives 1920 and 1080, while "1920x1080x2" leaves
// "1080x2", which is no side. Use `size` only on true: "1920x0" has already stored 1920 when it
// fails.
bool ParseScreenSize(const std::string& text, Vector2& size, std::string& reason) {
  const std::size_t cross = text.find_first_of("xX");
  if (cross != std::string::npos && ParseSide(text.substr(0, cross), size.X) &&
      ParseSide(text.substr(cross + 1), size.Y)) {
    return true;
  }
  reason = Quoted(text) + " is not a screen size such as 1920x1080 (sides 1 to " +
           std::to_string(kMaxScreenSide) + ")";
  return false;
}

bool PictureFits(Vector2 screen, std::string& reason) {
  // Widened before multiplying, as two int sides could overflow an int. A size must pass both
  // limits, since two allowed sides can still make too many pixels.
  const long long pixels = static_cast<long long>(screen.X) * screen.Y;
  if (screen.X <= kMaxPictureSide && screen.Y <= kMaxPictureSide && pixels <= kMaxPicturePixels) {
    return true;
  }
  reason = "a picture of " + std::to_string(screen.X) + "x" + std::to_string(screen.Y) +
           " is larger than a shot may be (at most " + std::to_string(kMaxPictureSide) +
           " pixels a side and " + std::to_string(kMaxPicturePixels) + " pixels in all)";
  return false;
}

// Clears `scenario` first. On failure it holds the steps before the bad line and no finalScreen
// from this text, so it is complete only when true is returned.
bool ParseScenario(std::istream& input, Scenario& scenario, ScenarioError& error,
                   const ScenarioLimits& limits, Vector2 startScreen) {
  scenario = Scenario{};
  std::streambuf* buffer = input.rdbuf();
  if (!buffer) {
    error = ScenarioError{0, "nothing to read"};
    return false;
  }
  host::LineReader lines(*buffer, host::LineLimits{"scenario", limits.fileBytes, limits.lineBytes});
  std::string line;
  Vector2 screen = startScreen;
  while (lines.Next(line)) {
    const int number = lines.Number();
    const std::string body = TrimLeft(line);
    if (body.empty() || body[0] == '#') continue;
    Step step;
    step.line = number;
    std::string reason;
    if (!LineParser(step, reason).Parse(body)) {
      error = ScenarioError{number, reason};
      return false;
    }
    // Only a shot is held to the picture limits, and against the size in force at that point. A
    // scenario may use a larger screen as long as it sets a smaller one before its next shot.
    if (step.kind == StepKind::Screen) screen = step.size;
    if ((step.kind == StepKind::Shot || step.kind == StepKind::SettingsShot) &&
        !PictureFits(screen, reason)) {
      error = ScenarioError{number, reason};
      return false;
    }
    scenario.steps.push_back(std::move(step));
  }
  // The loop also ends when the reader gives up, for instance at a size limit; without this check
  // a text cut short would pass as a whole scenario.
  if (lines.Failed()) {
    error = ScenarioError{lines.Number(), lines.Reason()};
    return false;
  }
  // The size set by the last screen step, or `startScreen` when there was none.
  scenario.finalScreen = screen;
  return true;
}

}  // namespace sim
