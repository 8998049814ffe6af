#include "timeline.h"

#include <cstdio>

namespace sim {

namespace {

std::string Seconds(double time) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", time);
  return buffer;
}

// Pixels to a tenth, without a trailing ".0".
std::string Pixels(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text == "-0" ? "0" : text;
}

}  // namespace

void TimelinePrinter::Add(double time, std::string text, bool consequence, int sight) {
  entries_.push_back(Entry{time, std::move(text), consequence, sight});
}

void TimelinePrinter::OnStep(double time, const Step& step) {
  // Time passing shows in the time column; a wait is not an event.
  if (step.kind == StepKind::Wait) return;
  Add(time, step.source, false);
}

void TimelinePrinter::OnCall(const host::Call& call) {
  if (call.perFrame || call.name != "executeCommand") return;
  Add(call.time, "plugin runs: " + call.Text("command"), true);
}

void TimelinePrinter::OnNote(double time, const std::string& note) {
  Add(time, note, true);
}

void TimelinePrinter::OnError(double time, const std::string& error) {
  Add(time, "error: " + error, true);
}

void TimelinePrinter::OnScreen(double time, const Screen& screen) {
  std::vector<int> stillShowing;
  for (int index : showing_) {
    bool stays = false;
    for (const VisibleMessage& message : screen.messages) {
      stays = stays || SameMessage(sights_[index].message, message);
    }
    if (stays) {
      stillShowing.push_back(index);
    } else {
      sights_[index].until = time;
    }
  }
  for (const VisibleMessage& message : screen.messages) {
    bool known = false;
    for (int index : stillShowing) known = known || SameMessage(sights_[index].message, message);
    if (known) continue;
    sights_.push_back(Sight{message, -1.0});
    const int index = static_cast<int>(sights_.size()) - 1;
    stillShowing.push_back(index);
    Add(time, "", true, index);
  }
  showing_ = std::move(stillShowing);
}

std::string TimelinePrinter::Describe(const Sight& sight) const {
  const VisibleMessage& message = sight.message;
  const Rect& rect = message.rect;
  std::string text = "sees \"" + message.text + "\" by " + message.method + " at (" +
                     Pixels(rect.x) + ", " + Pixels(rect.y) + "), " + Pixels(rect.width) + "x" +
                     Pixels(rect.height) + ", ";
  return text + (sight.until < 0.0 ? "still showing at the end" : "until " + Seconds(sight.until));
}

void TimelinePrinter::OnFinish(double time) {
  const auto stamp = [](double at) {
    char text[32];
    std::snprintf(text, sizeof text, "%9s  ", Seconds(at).c_str());
    return std::string(text);
  };
  for (const Entry& entry : entries_) {
    const std::string text = entry.sight >= 0 ? Describe(sights_[entry.sight]) : entry.text;
    out_ << stamp(entry.time) << (entry.consequence ? "  " : "") << text << '\n';
  }
  out_ << stamp(time) << "end\n";
  out_.flush();
  entries_.clear();
}

}  // namespace sim
