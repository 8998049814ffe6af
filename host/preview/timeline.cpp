#include "timeline.h"

#include <cstdio>

#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/drawing/contrast.h"

namespace sim {

namespace {

std::string Seconds(double time) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", time);
  return buffer;
}

std::string CornerText(const Rect& rect) {
  return "(" + host::FormatPixels(rect.x) + ", " + host::FormatPixels(rect.y) + ")";
}

std::string Size(const Rect& rect) {
  return host::FormatPixels(rect.width) + "x" + host::FormatPixels(rect.height);
}

// " (1 character has no glyph in the overlay's font and shows as ?)"; by
// the other methods, drawn in the game's own fonts, which this host does
// not have: " (1 character is in none of this host's fonts and shows as ? in
// pictures; the game's own font decides whether it shows)"
// " (1 control character, \x1B, is drawn as ?)": written out on the line,
// and said apart, what the player sees for it.
std::string ControlCharacters(const VisibleMessage& message) {
  if (message.controlCount == 0) return {};
  const bool one = message.controlCount == 1;
  const std::string count = std::to_string(message.controlCount) +
                            (one ? " control character, " : " control characters, ") +
                            host::Printable(message.controls) + ",";
  if (message.method == "NewDefault") {
    return " (" + count + (one ? " is drawn as ?)" : " are drawn as ?)");
  }
  return " (" + count + (one ? " is drawn as ? in pictures" : " are drawn as ? in pictures") +
         "; the game's own text drawing decides what shows)";
}

std::string MissingGlyphs(const VisibleMessage& message) {
  const int missing = message.missingGlyphs - message.controlCount;
  if (missing <= 0) return ControlCharacters(message);
  const bool one = missing == 1;
  const std::string count = std::to_string(missing);
  if (message.method == "NewDefault") {
    return " (" + count + (one ? " character has" : " characters have") + " no glyph in " +
           FontOf(message.method) + (one ? " and shows as " : " and show as ") +
           (message.drawnInstead.empty() ? std::string("?") : message.drawnInstead) + ")" +
           ControlCharacters(message);
  }
  return " (" + count + (one ? " character is" : " characters are") +
         " in none of this host's fonts and " + (one ? "shows" : "show") +
         " as ? in pictures; the game's own font decides whether " +
         (one ? "it shows)" : "they show)") + ControlCharacters(message);
}

// ", cut at the screen's edge: (0, 359), 960x80 of it shows"; a toast or a
// chat line says how much of its text shows.
std::string ShownPart(const VisibleMessage& message) {
  if (message.cut.empty()) return {};
  if (message.method == "Notification" || message.method == "Chat") return ", " + message.cut;
  if (!(message.shown.width > 0.0f && message.shown.height > 0.0f)) {
    return ", " + message.cut + ": none of it shows";
  }
  return ", " + message.cut + ": " + CornerText(message.shown) + ", " + Size(message.shown) +
         " of it shows" +
         (message.shownText.empty() ? std::string()
                                    : ", \"" + host::Printable(message.shownText) + "\"");
}

}  // namespace

std::string DescribeReadability(const Readability& readability) {
  switch (readability.kind) {
    case Readability::Kind::None:
      break;
    case Readability::Kind::HostsPanel:
      return "on the host's own panel: its contrast is the host's, not measured here";
    case Readability::Kind::Measured: {
      std::string line = "over the backdrop: contrast " + host::FormatContrast(readability.worst) +
                         " at its worst, " + host::FormatContrast(readability.typical) +
                         " typical; " + host::FormatContrast(readability.least) +
                         " is the least for text this large";
      if (readability.HardToReadAtAll()) return line + ": hard to read";
      if (readability.HardToRead()) return line + ": parts of it are hard to read";
      return line;
    }
  }
  return {};
}

void TimelinePrinter::Add(Entry entry) {
  pending_.push_back(std::move(entry));
  Flush();
}

void TimelinePrinter::Flush() {
  while (!pending_.empty() && !pending_.front().open) {
    Write(pending_.front());
    pending_.pop_front();
    ++firstPending_;
  }
}

void TimelinePrinter::OnStep(double time, const Step& step) {
  // Time passing shows in the time column; a wait is not an event.
  if (step.kind == StepKind::Wait) return;
  // The scenario's own line, repeated as a config file's lines are: in part
  // when it is long (past kEchoedStepBytes: a scenario's lines are written to
  // be read here), and never a byte that could steer the terminal.
  Add(Entry{time, host::Echoed(step.source, host::kEchoedStepBytes), false});
}

void TimelinePrinter::OnNote(double time, const std::string& note) {
  Add(Entry{time, note, true});
}

void TimelinePrinter::OnError(double time, const std::string& error) {
  Add(Entry{time, "error: " + error, true});
}

void TimelinePrinter::OnScreen(double time, const Screen& screen) {
  // Each message on screen answers to at most one that was showing, so two
  // alike (the same chat line twice in one instant) are two sights.
  std::vector<bool> matched(screen.messages.size(), false);
  std::vector<std::uint64_t> stillShowing;
  for (std::uint64_t number : showing_) {
    Entry& sight = pending_[static_cast<std::size_t>(number - firstPending_)];
    bool stays = false;
    for (std::size_t i = 0; i < screen.messages.size() && !stays; ++i) {
      if (!matched[i] && SameMessage(sight.message, screen.messages[i])) {
        matched[i] = true;
        stays = true;
        // A window fits its size to its text a frame late, so what of it
        // shows is the latest: the part in view while it stays.
        sight.message.drawn = screen.messages[i].drawn;
        sight.message.missingGlyphs = screen.messages[i].missingGlyphs;
        sight.message.line = screen.messages[i].line;
        sight.message.controls = screen.messages[i].controls;
        sight.message.controlCount = screen.messages[i].controlCount;
        sight.message.drawnInstead = screen.messages[i].drawnInstead;
        sight.message.shown = screen.messages[i].shown;
        sight.message.cut = screen.messages[i].cut;
        sight.message.shownText = screen.messages[i].shownText;
        sight.message.readability = screen.messages[i].readability;
      }
    }
    if (stays) {
      stillShowing.push_back(number);
    } else {
      sight.until = time;
      sight.open = false;
    }
  }
  for (std::size_t i = 0; i < screen.messages.size(); ++i) {
    if (matched[i]) continue;
    stillShowing.push_back(firstPending_ + pending_.size());
    pending_.emplace_back(time, screen.messages[i]);
  }
  showing_ = std::move(stillShowing);
  Flush();
}

void TimelinePrinter::Write(const Entry& entry) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%9s  ", Seconds(entry.time).c_str());
  out_ << stamp << (entry.consequence ? "  " : "");
  if (!entry.sight) {
    // Notes and errors quote inputs already; what they quote whole (a
    // console's answer, a page's label, a file name) is written out here.
    out_ << host::Printable(entry.text) << '\n';
    return;
  }
  const VisibleMessage& message = entry.message;
  const Rect& rect = message.rect;
  // Written out as a message repeats an input, uncut: a line break or a
  // control character in a reminder does not break the timeline's line.
  out_ << "sees \"" << host::Printable(message.line) << "\" by " << message.method
       << MissingGlyphs(message) << " at " << CornerText(rect) << ", " << Size(rect)
       << ShownPart(message) << ", "
       << (entry.until < 0.0 ? std::string("still showing at the end")
                             : "until " + Seconds(entry.until))
       << '\n';
  // Under the sight it belongs to, indented as far as its "sees".
  const std::string readability = DescribeReadability(message.readability);
  if (!readability.empty()) out_ << std::string(13, ' ') << readability << '\n';
}

void TimelinePrinter::OnFinish(double time) {
  for (Entry& entry : pending_) entry.open = false;
  showing_.clear();
  Flush();
  Write(Entry{time, "end", false});
  out_.flush();
}

}  // namespace sim
