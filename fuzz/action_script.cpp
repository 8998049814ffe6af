/*
 * Turns raw input bytes into a bounded list of typed actions. ParseScript cuts the bytes at line
 * breaks, and ParseLine looks up each line's first word in a keyword table to decide how its
 * operands are read. The operands are taken from one string_view that NextWord shortens from the
 * front, so the order of the calls is the order of the words. Numbers are clamped while parsing,
 * and strings are copied into the action, so it does not point back into the input.
 */
#include "action_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace fuzz {

namespace {

// Splits off the first space-separated word; `rest` is what follows the one
// space after it, untouched.
std::string_view NextWord(std::string_view& rest) {
  const std::size_t space = rest.find(' ');
  const std::string_view word = rest.substr(0, space);
  // Without the npos case, npos + 1 would wrap to 0 and the last word would stay in `rest`.
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  return word;
}

// A finite number, or `fallback` for anything else (garbage, nan, inf).
double ParseNumber(std::string_view word, double fallback) {
  // strtod needs a terminating null, which a view into the middle of the input does not have.
  const std::string text(word);
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // Only the start has to be a number: "12abc" gives 12. A value too large for a double becomes
  // infinite and so falls back too.
  if (end == begin || !std::isfinite(value)) return fallback;
  return value;
}

int ParseSide(std::string_view word) {
  const double value = ParseNumber(word, 0.0);
  // Clamped before the cast, since casting an out-of-range double to int is undefined: 5000 gives
  // 4096, -3 gives 0.
  return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(kMaxScreenSide)));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Keyword {
  const char* word;
  Op op;
};

constexpr Keyword kKeywords[] = {
    {"set", Op::Set},
    {"repeat", Op::Repeat},
    {"line", Op::Line},
    {"event", Op::Event},
    {"mode", Op::Mode},
    {"replay", Op::WatchingReplay},
    {"spectator", Op::Spectator},
    {"controller", Op::Controller},
    {"pri", Op::Pri},
    {"playlist", Op::Playlist},
    {"advance", Op::Advance},
    {"fps", Op::FrameRate},
    {"screen", Op::Screen},
    {"frame", Op::Frame},
    {"load", Op::Load},
    {"unload", Op::Unload},
    {"unload-keep", Op::UnloadKeepingTimers},
    {"close-module", Op::CloseModule},
    {"fonts-never-load", Op::FontsNeverLoad},
    {"window-queries", Op::WindowQueries},
    {"page", Op::Page},
    {"settings-window", Op::SettingsWindow},
    {"restart", Op::Restart},
    {"config", Op::Config},
};

// page "LABEL" VALUE: the label in double quotes (a label holds blanks), then
// one blank and the value as written; a label without quotes is one word,
// and #N names the Nth control.
bool ParsePage(std::string_view rest, Action& action) {
  if (!rest.empty() && rest.front() == '#') {
    rest.remove_prefix(1);
    const double index = ParseNumber(NextWord(rest), 0.0);
    // "#-5" and "#abc" both give control 0, so a # line always passes the final check.
    action.control = static_cast<int>(std::clamp(index, 0.0, 1e6));
  } else if (!rest.empty() && rest.front() == '"') {
    // Searched before unescaping, so a quote inside the label has to be written \x22.
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return false;
    action.name = Unescape(std::string(rest.substr(1, close - 1)));
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  } else {
    action.name = Unescape(std::string(NextWord(rest)));
  }
  // Read after the separating blank is gone, so a label followed by one blank and nothing more
  // counts as having no value.
  action.hasNumber = !rest.empty();
  action.text = Unescape(std::string(rest));
  return action.control >= 0 || !action.name.empty();
}

bool ParseLine(std::string_view line, Action& action) {
  std::string_view rest = line;
  const std::string_view word = NextWord(rest);
  const Keyword* keyword = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                                        [&](const Keyword& k) { return word == k.word; });
  if (keyword == std::end(kKeywords)) return false;
  // Puts every field back to its default; ParsePage relies on control being -1 unless #N sets it.
  action = Action{keyword->op, {}, {}};

  switch (action.op) {
    case Op::Set:
      action.name = std::string(NextWord(rest));
      action.text = Unescape(std::string(rest));
      return !action.name.empty();
    case Op::Repeat: {
      action.name = std::string(NextWord(rest));
      const double count = ParseNumber(NextWord(rest), 0.0);
      action.number = std::clamp(count, 0.0, static_cast<double>(kMaxRepeatBytes));
      action.text = Unescape(std::string(rest));
      return !action.name.empty();
    }
    case Op::Line:
    case Op::Config:
      action.text = Unescape(std::string(rest));
      return true;
    case Op::Page:
      return ParsePage(rest, action);
    case Op::Event:
    case Op::Mode:
      action.name = Unescape(std::string(rest));
      return true;
    case Op::WatchingReplay:
    case Op::Spectator:
    case Op::Controller:
    case Op::Pri:
    case Op::SettingsWindow:
      action.number = ParseNumber(rest, 0.0) != 0.0 ? 1.0 : 0.0;
      return true;
    case Op::Playlist: {
      // ParseNumber never returns a NaN it has read, so NaN here means no usable number, as with
      // "none".
      const double id = ParseNumber(rest, NAN);
      action.hasNumber = !std::isnan(id);
      action.number = action.hasNumber ? std::clamp(id, -1e9, 1e9) : 0.0;
      return true;
    }
    case Op::Advance:
      action.number = std::clamp(ParseNumber(rest, 0.0), 0.0, kMaxAdvanceSeconds);
      return true;
    case Op::FrameRate:
      action.number = std::clamp(ParseNumber(rest, 0.0), 0.0, double{kMaxFrameRate});
      return true;
    case Op::Screen:
    case Op::Frame:
      // Two spaces in a row make an empty word, which reads as 0: "frame", two spaces, "640 480"
      // gives width 0 and height 640.
      action.width = ParseSide(NextWord(rest));
      action.height = ParseSide(NextWord(rest));
      return true;
    case Op::Load:
    case Op::Unload:
    case Op::UnloadKeepingTimers:
    case Op::CloseModule:
    case Op::FontsNeverLoad:
    case Op::WindowQueries:
    case Op::Restart:
      return true;
  }
  return false;
}

}  // namespace

std::string Unescape(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      result += c;
      continue;
    }
    const char next = text[i + 1];
    if (next == 'n') {
      result += '\n';
    } else if (next == 't') {
      result += '\t';
    } else if (next == '0') {
      result += '\0';
    } else if (next == '\\') {
      result += '\\';
    } else if (next == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      // \x41 gives 4 * 16 + 1 = 65, 'A'. The two digits are skipped here, the x by the ++i below
      // and the backslash by the loop.
      result += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 2;
    } else {
      // Only the backslash is copied; the character after it goes through the loop as ordinary
      // text.
      result += c;
      continue;
    }
    ++i;
  }
  return result;
}

std::vector<Action> ParseScript(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Action> actions;
  std::size_t start = 0;
  // The limit counts accepted actions, not lines. When start equals the size, the line is empty
  // and ParseLine refuses it.
  while (start <= input.size() && actions.size() < kMaxActions) {
    // The last line may lack a line break: find then returns npos, and min turns that into the end
    // of the input.
    const std::size_t end = std::min(input.find('\n', start), input.size());
    Action action{Op::Line, {}, {}};
    if (ParseLine(input.substr(start, end - start), action)) actions.push_back(std::move(action));
    start = end + 1;
  }
  return actions;
}

}  // namespace fuzz
