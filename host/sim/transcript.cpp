#include "transcript.h"

#include "json_text.h"

namespace sim {

namespace {

std::string MessageFields(const VisibleMessage& message) {
  const Rect& rect = message.rect;
  return "\"text\": " + JsonString(message.text) + ", \"method\": " + JsonString(message.method) +
         ", \"rect\": {\"x\": " + JsonNumber(rect.x) + ", \"y\": " + JsonNumber(rect.y) +
         ", \"width\": " + JsonNumber(rect.width) + ", \"height\": " + JsonNumber(rect.height) +
         "}";
}

}  // namespace

std::string TranscriptWriter::CallLine(const host::Call& call) {
  std::string line =
      "{\"t\": " + JsonTime(call.time) + ", \"call\": " + JsonString(call.name) + ", \"args\": {";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (i > 0) line += ", ";
    line += JsonString(call.arguments[i].name) + ": " + JsonValue(call.arguments[i].value);
  }
  return line + "}}";
}

std::string TranscriptWriter::ScreenLine(double time, const Screen& screen) {
  std::string line = "{\"t\": " + JsonTime(time) + ", \"screen\": {";
  if (!screen.messages.empty()) {
    line += MessageFields(screen.messages.back());
    if (screen.messages.size() > 1) {
      line += ", \"also\": [";
      for (std::size_t i = 0; i + 1 < screen.messages.size(); ++i) {
        if (i > 0) line += ", ";
        line += "{" + MessageFields(screen.messages[i]) + "}";
      }
      line += "]";
    }
  }
  return line + "}}";
}

std::string TranscriptWriter::ErrorLine(double time, const std::string& error) {
  return "{\"t\": " + JsonTime(time) + ", \"error\": " + JsonString(error) + "}";
}

void TranscriptWriter::OnError(double time, const std::string& error) {
  out_ << ErrorLine(time, error) << '\n';
}

void TranscriptWriter::OnCall(const host::Call& call) {
  if (call.perFrame && !withFrames_) return;
  out_ << CallLine(call) << '\n';
}

void TranscriptWriter::OnScreen(double time, const Screen& screen) {
  out_ << ScreenLine(time, screen) << '\n';
}

void TranscriptWriter::OnFinish(double /*time*/) {
  out_.flush();
}

}  // namespace sim
