#include "transcript.h"

#include "host/drawing/contrast.h"
#include "json_text.h"

namespace sim {

namespace {

std::string RectFields(const Rect& rect) {
  return "{\"x\": " + JsonNumber(rect.x) + ", \"y\": " + JsonNumber(rect.y) +
         ", \"width\": " + JsonNumber(rect.width) + ", \"height\": " + JsonNumber(rect.height) +
         "}";
}

// "text" is what the player sees. Text that differs from what was written
// (characters the method's font has no glyph for, their count, or text cut
// at a toast's or chat line's edge) adds the text as written; text not
// wholly in view adds the part that shows and why.
std::string MessageFields(const VisibleMessage& message) {
  std::string fields = "\"text\": " + JsonString(message.drawn) +
                       ", \"method\": " + JsonString(message.method) +
                       ", \"rect\": " + RectFields(message.rect);
  if (message.missingGlyphs > 0 || message.drawn != message.text) {
    fields += ", \"written\": " + JsonString(message.text);
  }
  if (message.missingGlyphs > 0) {
    fields += ", \"missingGlyphs\": " + std::to_string(message.missingGlyphs);
  }
  if (!message.cut.empty()) {
    fields += ", \"shown\": " + RectFields(message.shown) + ", \"cut\": " + JsonString(message.cut);
  }
  // Over a backdrop: the figures as the timeline writes them, never rounded
  // up, and whether the worst is under the least; over the test card a
  // preview fell back to, no verdict.
  const Readability& readability = message.readability;
  if (readability.kind == Readability::Kind::Measured) {
    fields += ", \"contrast\": {\"worst\": " + JsonNumber(host::ContrastFigure(readability.worst)) +
              ", \"typical\": " + JsonNumber(host::ContrastFigure(readability.typical)) +
              ", \"least\": " + JsonNumber(readability.least) +
              (readability.judged ? std::string(", \"hardToRead\": ") +
                                        (readability.HardToRead() ? "true" : "false")
                                  : std::string()) +
              "}";
  } else if (readability.kind == Readability::Kind::HostsPanel) {
    fields += ", \"contrast\": {\"hostsPanel\": true}";
  }
  return fields;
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

void TranscriptWriter::OnSkippedLine(double time, const std::string& warning) {
  out_ << "{\"t\": " << JsonTime(time) << ", \"warning\": " << JsonString(warning) << "}\n";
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
