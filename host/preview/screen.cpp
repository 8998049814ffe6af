#include "screen.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/drawing/contrast.h"
#include "host/drawing/glyphs.h"
#include "host/simulated_host.h"
#include "text_cut.h"

namespace sim {

namespace {

bool HasInk(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

float Lines(const std::string& text) {
  return 1.0f + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
}

// Within a hundredth of a pixel of one: the overlay's smallest text.
constexpr float kOnePixel = 1.01f;

bool IsOverlay(const std::string& method) {
  return method == "NewDefault";
}

bool IsOnScreenMethod(const std::string& method) {
  return method == "Default" || method == "NewDefault";
}

Rect Intersection(const Rect& a, float minX, float minY, float maxX, float maxY) {
  const float left = std::max(a.x, minX);
  const float top = std::max(a.y, minY);
  const float right = std::min(a.x + a.width, maxX);
  const float bottom = std::min(a.y + a.height, maxY);
  if (!(right > left && bottom > top)) return Rect{left, top, 0.0f, 0.0f};
  return Rect{left, top, right - left, bottom - top};
}

bool IsEmpty(const Rect& rect) {
  return !(rect.width > 0.0f && rect.height > 0.0f);
}

// Within a hundredth of a pixel: an intersection's width is a difference of
// edges and need not round back to the width it came from.
bool SameArea(const Rect& a, const Rect& b) {
  const auto near = [](float x, float y) { return std::fabs(x - y) < 0.01f; };
  return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height);
}

// Where text can show on a screen of that size: the screen, and within a
// window, the window's clip rectangle (which Dear ImGui keeps inside the
// display).
Rect VisibleArea(Vector2 screen, const Rect* window) {
  const Rect whole{0.0f, 0.0f, static_cast<float>(screen.X), static_cast<float>(screen.Y)};
  if (!window) return whole;
  return Intersection(*window, whole.x, whole.y, whole.width, whole.height);
}

// What of `message` shows on a screen of that size, and, within a window's
// clip rectangle, of that window: Dear ImGui keeps a window's size inside
// the display, so text wider than the screen is cut at the window's edge
// before it reaches the screen's.
void SetShownPart(VisibleMessage& message, Vector2 screen, const Rect* window, const ImFont* font) {
  const float width = static_cast<float>(screen.X);
  const float height = static_cast<float>(screen.Y);
  const Rect onScreen = Intersection(message.rect, 0.0f, 0.0f, width, height);
  message.shown = onScreen;
  if (IsEmpty(onScreen)) {
    message.cut = "off the screen";
    return;
  }
  // A box cut only where its letters put no ink (the strip under them, a
  // blank's width) shows the text whole.
  const Rect ink = InkRect(font, message.rect.height / Lines(message.text), message.text,
                           message.rect.x, message.rect.y);
  const auto inkInside = [&ink](const Rect& area) {
    return !IsEmpty(ink) &&
           SameArea(Intersection(ink, area.x, area.y, area.x + area.width, area.y + area.height),
                    ink);
  };
  if (window) {
    message.shown = Intersection(onScreen, window->x, window->y, window->x + window->width,
                                 window->y + window->height);
    if (IsEmpty(message.shown)) {
      message.cut = "outside its window";
      return;
    }
    if (!SameArea(message.shown, onScreen) && !inkInside(*window)) {
      message.cut = "cut at the overlay's edge: the overlay never reaches past the screen";
      return;
    }
  }
  if (!SameArea(onScreen, message.rect) && !inkInside(Rect{0.0f, 0.0f, width, height})) {
    message.cut = "cut at the screen's edge";
  }
}

// Which characters of an on-screen text that is cut are drawn wholly in the
// part of the screen it can show in, as `font` draws them.
void SetShownText(VisibleMessage& message, const ImFont* font, const Rect& visible) {
  if (message.cut.empty() || IsEmpty(message.shown)) return;
  const TextCut cut = CutText(font, message.rect.height / Lines(message.text), message.text,
                              message.rect.x, message.rect.y, visible);
  message.shownText = host::TextAsDrawn(font, cut.shown,
                                        IsOverlay(message.method) ? host::Missing::AsFallback
                                                                  : host::Missing::AsWritten)
                          .text;
}

bool IsControlCharacter(unsigned int c) {
  return (c < 0x20 && c != '\n' && c != '\r') || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// `drawn` with each control character of `text` as written instead of the
// glyph drawn for it; a text without one (nearly all) is `drawn` itself.
std::string LineOfDrawnText(const ImFont* font, const std::string& text, host::Missing missing,
                            const std::string& drawn, std::string& controls, int& count) {
  controls.clear();
  count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  unsigned int c = 0;
  bool any = false;
  while (!any && at < end && host::NextCharacterAsDrawn(at, end, c)) any = IsControlCharacter(c);
  if (!any) return drawn;
  std::string line;
  line.reserve(drawn.size());
  at = text.data();
  while (at < end) {
    const char* const start = at;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    const std::string_view character(start, static_cast<std::size_t>(at - start));
    if (IsControlCharacter(c)) {
      line += character;
      ++count;
      if (controls.find(character) == std::string::npos) controls += character;
    } else {
      line += host::TextAsDrawn(font, character, missing).text;
    }
  }
  return line;
}

// What `font` draws for the characters of `text` it has no glyph for, control
// characters aside, each once.
std::string DrawnInsteadOfMissing(const ImFont* font, const std::string& text) {
  std::string instead;
  const char* at = text.data();
  const char* const end = at + text.size();
  unsigned int c = 0;
  while (at < end) {
    const char* const start = at;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    if (IsControlCharacter(c)) continue;
    const host::DrawnText drawn =
        host::TextAsDrawn(font, std::string_view(start, static_cast<std::size_t>(at - start)),
                          host::Missing::AsFallback);
    if (drawn.missing > 0 && instead.find(drawn.text) == std::string::npos) instead += drawn.text;
  }
  return instead;
}

// A message as written and as `font` draws the part of it that shows.
VisibleMessage Sight(const char* method, const std::string& text, const Rect& rect, double since,
                     const ImFont* font, const std::string& shownText) {
  VisibleMessage message;
  message.method = method;
  message.text = text;
  message.rect = rect;
  message.shown = rect;
  message.since = since;
  // The overlay's font is the one the game loads for the plugin, with Dear
  // ImGui's default ranges, so what it lacks certainly shows as '?'. The
  // canvas, toasts and chat are drawn here in stand-ins for the game's own
  // fonts: what those lack, the game's font may well have.
  const host::Missing missing =
      IsOverlay(method) ? host::Missing::AsFallback : host::Missing::AsWritten;
  host::DrawnText drawn = host::TextAsDrawn(font, shownText, missing);
  message.drawn = std::move(drawn.text);
  message.missingGlyphs = drawn.missing;
  message.line = LineOfDrawnText(font, shownText, missing, message.drawn, message.controls,
                                 message.controlCount);
  if (IsOverlay(method) && message.missingGlyphs > message.controlCount) {
    message.drawnInstead = DrawnInsteadOfMissing(font, shownText);
  }
  return message;
}

}  // namespace

Vector2 DrawnScreenSize(host::SimulatedHost& host) {
  const ImDrawData* frame = host.LastDrawData();
  if (!frame || !frame->Valid) return host.Screen();
  return Vector2{static_cast<int>(frame->DisplaySize.x), static_cast<int>(frame->DisplaySize.y)};
}

Readability MeasureReadability(const VisibleMessage& message, const host::Image& backdrop,
                               const ImFont* font) {
  Readability readability;
  const std::vector<host::GlyphQuad> quads =
      host::GlyphQuads(font, message.linePixels, message.text, message.rect.x, message.rect.y);
  const host::TextContrast contrast = host::MeasureContrast(backdrop, quads, message.colour);
  if (contrast.pixels == 0) return readability;
  readability.kind = Readability::Kind::Measured;
  readability.worst = contrast.worst;
  readability.typical = contrast.typical;
  // The overlay's font is a bold one (the game's Ubuntu Bold); the canvas's
  // is the game's regular text.
  readability.least = host::LeastContrastFor(message.linePixels, IsOverlay(message.method));
  return readability;
}

std::string DescribeUnseen(const UnseenText& unseen) {
  switch (unseen.why) {
    case UnseenText::Why::Blank:
      return "shows an empty reminder by " + unseen.method + ": nothing to see";
    case UnseenText::Why::NoSize:
      if (IsOverlay(unseen.method)) {
        return "shows " + host::Quoted(unseen.text) +
               " by NewDefault one pixel high, the overlay's smallest (message_scale 0), and "
               "none of it is drawn: nothing to see";
      }
      return "shows " + host::Quoted(unseen.text) + " by " + unseen.method + " at " +
             host::FormatPixels(unseen.rect.width) + "x" + host::FormatPixels(unseen.rect.height) +
             " pixels, under one pixel tall: nothing to see";
    case UnseenText::Why::OffScreen:
      return "shows a reminder by " + unseen.method + " in a window at (" +
             host::FormatPixels(unseen.rect.x) + ", " + host::FormatPixels(unseen.rect.y) +
             "), off the screen: nothing to see";
    case UnseenText::Why::FirstFrame:
    case UnseenText::Why::NotYetDrawn:
      break;
  }
  return {};
}

const char* FontOf(const std::string& method) {
  if (method == "Default") return "the canvas font";
  if (method == "NewDefault") return "the overlay's font";
  if (method == "Notification") return "the toast's font";
  return "the chat box's font";
}

bool SameMessage(const VisibleMessage& a, const VisibleMessage& b) {
  if (a.method != b.method || a.text != b.text) return false;
  return IsOnScreenMethod(a.method) ? a.rect == b.rect : a.since == b.since;
}

bool SameView(const Screen& a, const Screen& b) {
  if (a.messages.size() != b.messages.size()) return false;
  for (std::size_t i = 0; i < a.messages.size(); ++i) {
    const VisibleMessage& left = a.messages[i];
    const VisibleMessage& right = b.messages[i];
    if (left.method != right.method || left.text != right.text || !(left.rect == right.rect) ||
        left.cut != right.cut || !(left.shown == right.shown) || left.drawn != right.drawn) {
      return false;
    }
  }
  return true;
}

Screen LookAt(host::SimulatedHost& host, const GameUi& ui, double now, const Screen& previous,
              const host::Image* backdrop, bool chosen) {
  Screen screen;
  host::Gui& gui = host.Interface();
  // What is on the screen was drawn at the size of the last frame: a screen
  // step changes the size at once, but the text in view keeps the place and
  // the bounds it was laid out in until the next frame lays it out again.
  const Vector2 size = DrawnScreenSize(host);
  for (const host::CanvasString& drawn : host.ScreenCanvas().Strings()) {
    // Blank text, or text under one pixel tall, leaves no mark a player
    // can read.
    const bool blank = !HasInk(drawn.text);
    if (blank || !(drawn.size.X > 0.0f && drawn.size.Y >= 1.0f)) {
      screen.unseen.push_back(UnseenText{
          "Default", drawn.text, blank ? UnseenText::Why::Blank : UnseenText::Why::NoSize,
          Rect{drawn.position.X, drawn.position.Y, drawn.size.X, drawn.size.Y}});
      continue;
    }
    VisibleMessage message = Sight(
        "Default", drawn.text, Rect{drawn.position.X, drawn.position.Y, drawn.size.X, drawn.size.Y},
        now, gui.CanvasFont(), drawn.text);
    const LinearColor& colour = drawn.color;
    const float channels[4] = {colour.R, colour.G, colour.B, colour.A};
    for (int i = 0; i < 4; ++i) message.colour[i] = std::clamp(channels[i] / 255.0f, 0.0f, 1.0f);
    message.linePixels = host::Canvas::kBasePixels * drawn.yScale;
    SetShownPart(message, size, nullptr, gui.CanvasFont());
    SetShownText(message, gui.CanvasFont(), VisibleArea(size, nullptr));
    screen.messages.push_back(std::move(message));
  }
  const host::OverlayFrame& overlay = host.LastOverlay();
  // A window wholly off the screen still lays its text out, so it is a
  // message none of which shows, as for the canvas.
  const bool offScreenText =
      overlay.drawn && overlay.offScreen && !overlay.hidden && HasInk(overlay.text);
  if (overlay.visible || offScreenText) {
    // The text's own box, as for the other methods.
    const Rect box{overlay.boxX, overlay.boxY, overlay.boxWidth, overlay.boxHeight};
    // The text starts at the window's corner, and Dear ImGui clips the
    // window's content half its padding in from there. That sliver is mostly
    // the first letter's side bearing; a letter with little (an A, a T) loses
    // a few pixels of its edge there at any size, which is not counted as a
    // cut: the letter still reads. Only the far edges, where a window too big
    // for the screen is cut short, count.
    const Rect window{overlay.windowX, overlay.windowY, overlay.clipMaxX - overlay.windowX,
                      overlay.clipMaxY - overlay.windowY};
    VisibleMessage message =
        Sight("NewDefault", overlay.text, box, now, gui.WindowFont(), overlay.text);
    std::copy(overlay.textColour, overlay.textColour + 4, message.colour);
    message.linePixels = box.height / Lines(overlay.text);
    const Rect* clip = overlay.visible ? &window : nullptr;
    SetShownPart(message, size, clip, gui.WindowFont());
    SetShownText(message, gui.WindowFont(), VisibleArea(size, clip));
    screen.messages.push_back(std::move(message));
  } else if (overlay.drawn) {
    UnseenText unseen{"NewDefault", overlay.text, UnseenText::Why::Blank, {}};
    const Rect box{overlay.boxX, overlay.boxY, overlay.boxWidth, overlay.boxHeight};
    if (overlay.hidden) {
      unseen.why = UnseenText::Why::FirstFrame;
    } else if (overlay.offScreen) {
      unseen.why = UnseenText::Why::OffScreen;
      unseen.rect = Rect{overlay.windowX, overlay.windowY, 0.0f, 0.0f};
    } else if (HasInk(overlay.text)) {
      // Text with something to draw that drew nothing: at message_scale 0
      // the overlay's text is one pixel high, and nothing of it is drawn;
      // otherwise the window still has the size of the text before it (an
      // empty one, say) and fits the new text from the next frame.
      unseen.rect = box;
      unseen.why = box.height <= kOnePixel ? UnseenText::Why::NoSize : UnseenText::Why::NotYetDrawn;
    }
    screen.unseen.push_back(std::move(unseen));
  }
  // The game's own interface draws in the canvas font here. A toast or a
  // chat line cuts its text at its edges: what the player reads is the part
  // inside, and that is what is reported.
  for (const UiMessage& shown : ui.Visible(now, size, gui.CanvasFont())) {
    const bool toast = shown.kind == UiMessage::Kind::Toast;
    const TextCut cut = CutText(gui.CanvasFont(), GameUi::kTextPixels, shown.text, shown.textX,
                                shown.textY, shown.textClip);
    VisibleMessage message = Sight(toast ? "Notification" : "Chat", shown.text, shown.rect,
                                   shown.shownAt, gui.CanvasFont(), cut.shown);
    if (cut.Cut()) {
      message.cut =
          std::string(toast ? "cut at the toast's edge: " : "cut at the chat box's edge: ") +
          DescribeCut(cut);
    }
    screen.messages.push_back(std::move(message));
  }

  // One to one: of two alike, each keeps the time of its own first showing,
  // and its measure.
  std::vector<bool> taken(previous.messages.size(), false);
  for (VisibleMessage& message : screen.messages) {
    const VisibleMessage* before = nullptr;
    for (std::size_t i = 0; i < previous.messages.size(); ++i) {
      if (taken[i] || !SameMessage(message, previous.messages[i])) continue;
      message.since = previous.messages[i].since;
      taken[i] = true;
      before = &previous.messages[i];
      break;
    }
    if (!backdrop) continue;
    if (!IsOnScreenMethod(message.method)) {
      message.readability.kind = Readability::Kind::HostsPanel;
    } else if (before && before->readability.kind == Readability::Kind::Measured) {
      message.readability = before->readability;
    } else {
      message.readability = MeasureReadability(
          message, *backdrop, IsOverlay(message.method) ? gui.WindowFont() : gui.CanvasFont());
    }
    message.readability.judged = chosen;
  }
  std::stable_sort(
      screen.messages.begin(), screen.messages.end(),
      [](const VisibleMessage& a, const VisibleMessage& b) { return a.since < b.since; });
  return screen;
}

}  // namespace sim
