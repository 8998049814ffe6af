#include "preview_table.h"

#include <algorithm>
#include <set>

#include "host/console/numbers.h"
#include "host/console/quoted.h"
#include "host/drawing/contrast.h"
#include "host/drawing/glyphs.h"
#include "preview_files.h"

namespace sim {

namespace {

// Characters as the renderer walks them, line breaks aside.
int CharacterCount(const std::string& text) {
  int count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  unsigned int c = 0;
  while (at < end && host::NextCharacterAsDrawn(at, end, c)) {
    if (c != '\n') ++count;
  }
  return count;
}

// Columns are as wide as their widest cell, counted in characters.
int Width(const std::string& cell) {
  int width = 0;
  for (const unsigned char byte : cell) {
    if ((byte & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::string Quote(const std::string& text) {
  return "\"" + host::Printable(text) + "\"";
}

// Every verdict, worst first.
std::string SightCell(const ReminderRow& row) {
  std::string cell;
  for (const Verdict& verdict : VerdictsOf(row)) {
    cell += (cell.empty() ? "" : "; ") + verdict.words;
  }
  return cell;
}

// "9 letters never show in this method (Выпейвод): drawn as ?"; by a method
// drawn in the game's own font, which this host does not have, that font
// decides.
std::string LettersWords(const ReminderRow& row) {
  const bool one = row.withoutGlyphCount == 1;
  const std::string count = std::to_string(row.withoutGlyphCount);
  const std::string which = " (" + host::Printable(row.withoutGlyph) + ")";
  if (!row.standInFont) {
    return count + (one ? " letter never shows" : " letters never show") + " in this method" +
           which + ": " + row.glyphNote;
  }
  return count + (one ? " letter is" : " letters are") + " in none of this host's fonts" + which +
         ": the game's font decides whether " + (one ? "it shows" : "they show");
}

std::string LostCell(const ReminderRow& row) {
  std::string lost;
  if (row.cutCharacters > 0) lost = std::to_string(row.cutCharacters) + " cut off";
  if (row.withoutGlyphCount > 0) {
    lost += std::string(lost.empty() ? "" : "; ") + std::to_string(row.withoutGlyphCount) +
            " without a glyph (" + host::Printable(row.withoutGlyph) + "), " + row.glyphNote;
  }
  return lost.empty() ? "none" : lost;
}

// "1.3:1 worst, 6.2:1 typical, 3:1 least"; a toast's or a chat line's is
// its panel's.
std::string ContrastCell(const ReminderRow& row) {
  const Readability& readability = row.readability;
  switch (readability.kind) {
    case Readability::Kind::None:
      return "-";
    case Readability::Kind::HostsPanel:
      return "the host's panel's";
    case Readability::Kind::Measured:
      return host::FormatContrast(readability.worst) + " worst, " +
             host::FormatContrast(readability.typical) + " typical, " +
             host::FormatContrast(readability.least) + " least";
  }
  return {};
}

std::string ReadableCell(const ReminderRow& row) {
  const Readability& readability = row.readability;
  if (readability.kind != Readability::Kind::Measured || !readability.judged) return "-";
  if (readability.HardToReadAtAll()) return "hard to read";
  if (readability.HardToRead()) return "hard to read in parts";
  return "yes";
}

}  // namespace

std::vector<Verdict> VerdictsOf(const ReminderRow& row) {
  std::vector<Verdict> verdicts;
  if (!row.stoppedBy.empty()) {
    verdicts.push_back({Verdict::Kind::NeverShows, "never shows in the game: " + row.stoppedBy});
  }
  if (row.sight == ReminderRow::Sight::NotPictured) {
    verdicts.push_back({Verdict::Kind::NotPictured, row.shows});
    return verdicts;
  }
  if (row.sight == ReminderRow::Sight::Nothing) {
    verdicts.push_back({Verdict::Kind::NeverShows, row.shows});
    return verdicts;
  }
  if (row.withoutGlyphCount > 0) {
    verdicts.push_back(
        {row.standInFont ? Verdict::Kind::GameFontDecides : Verdict::Kind::LettersNeverShow,
         LettersWords(row)});
  }
  if (row.sight == ReminderRow::Sight::Cut) verdicts.push_back({Verdict::Kind::Cut, "cut"});
  if (row.readability.HardToRead()) {
    verdicts.push_back({Verdict::Kind::HardToRead, row.readability.HardToReadAtAll()
                                                       ? "hard to read"
                                                       : "hard to read in parts"});
  }
  // Whole: nothing of it is cut, and every letter is drawn as written.
  if (row.sight == ReminderRow::Sight::Whole && row.withoutGlyphCount == 0) {
    verdicts.push_back({Verdict::Kind::Whole, "whole"});
  }
  return verdicts;
}

const std::vector<ReminderColumn>& ReminderColumns() {
  static const std::vector<ReminderColumn> columns = {
      {"reminder",
       [](const ReminderRow& row) { return row.list + " " + std::to_string(row.item); }},
      {"picture",
       [](const ReminderRow& row) { return row.picture.empty() ? "(none)" : row.picture; }},
      {"on the screen", SightCell},
      {"lost", LostCell},
      {"contrast", ContrastCell},
      {"readable", ReadableCell},
      {"stopped in the game by",
       [](const ReminderRow& row) { return row.stoppedBy.empty() ? "nothing" : row.stoppedBy; }},
      {"text, and what of it shows when cut",
       [](const ReminderRow& row) {
         return Quote(row.text) +
                (row.sight == ReminderRow::Sight::Cut ? " shows " + Quote(row.shows) : "");
       }},
  };
  return columns;
}

std::string FormatPreviewSummary(const PreviewSummary& summary,
                                 const std::vector<ReminderColumn>& columns) {
  std::vector<std::vector<std::string>> cells;
  std::vector<int> widths;
  for (const ReminderColumn& column : columns) widths.push_back(Width(column.heading));
  for (const ReminderRow& row : summary.rows) {
    std::vector<std::string>& line = cells.emplace_back();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      line.push_back(columns[i].cell(row));
      widths[i] = std::max(widths[i], Width(line.back()));
    }
  }
  // The last column is not padded: nothing follows it.
  const auto write = [&](std::string& out, const std::vector<std::string>& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      text += line[i];
      if (i + 1 < line.size()) {
        text.append(static_cast<std::size_t>(widths[i] - Width(line[i]) + 2), ' ');
      }
    }
    out += text + "\n";
  };
  std::string out;
  if (!summary.rows.empty()) {
    std::vector<std::string> headings;
    for (const ReminderColumn& column : columns) headings.push_back(column.heading);
    write(out, headings);
    for (const std::vector<std::string>& line : cells) write(out, line);
  }
  for (const std::string& note : summary.notes) out += "note: " + host::Printable(note) + "\n";
  return out;
}

std::string DrawnInstead(const ImFont* font, const std::string& withoutGlyph) {
  const std::string drawn = host::TextAsDrawn(font, withoutGlyph, host::Missing::AsFallback).text;
  std::string instead;
  for (std::size_t at = 0; at < drawn.size();) {
    const std::size_t length = std::max<std::size_t>(1, host::Utf8SequenceLength(drawn, at));
    const std::string character = drawn.substr(at, length);
    if (instead.find(character) == std::string::npos) instead += character;
    at += length;
  }
  return instead;
}

std::string CharactersWithoutGlyph(const ImFont* font, const std::string& text, int& count) {
  count = 0;
  std::string listed;
  std::set<std::string> seen;
  const char* at = text.data();
  const char* const end = at + text.size();
  unsigned int c = 0;
  while (at < end) {
    const char* const start = at;
    if (!host::NextCharacterAsDrawn(at, end, c)) break;
    if (c == '\n') continue;
    const std::string character(start, static_cast<std::size_t>(at - start));
    if (host::TextAsDrawn(font, character, host::Missing::AsWritten).missing == 0) continue;
    ++count;
    if (seen.insert(character).second) listed += character;
  }
  return listed;
}

ReminderRow ReadReminder(const Screen& screen, double since, const ImFont* overlayFont,
                         const ImFont* canvasFont) {
  ReminderRow row;
  for (const VisibleMessage& message : screen.messages) {
    if (message.since < since) continue;
    const bool overlay = message.method == "NewDefault";
    row.standInFont = !overlay;
    if (!message.cut.empty()) {
      const bool ownBox = message.method == "Notification" || message.method == "Chat";
      row.shows = ownBox ? message.drawn : message.shownText;
      row.cutCharacters = std::max(0, CharacterCount(message.text) - CharacterCount(row.shows));
      row.sight = row.cutCharacters > 0 || row.shows.empty() ? ReminderRow::Sight::Cut
                                                             : ReminderRow::Sight::Whole;
    }
    row.readability = message.readability;
    row.withoutGlyph = CharactersWithoutGlyph(overlay ? overlayFont : canvasFont, message.text,
                                              row.withoutGlyphCount);
    row.glyphNote = "in none of this host's fonts: the game's font decides";
    if (overlay) {
      row.glyphNote = "drawn as " + DrawnInstead(overlayFont, row.withoutGlyph);
    }
    return row;
  }
  row.sight = ReminderRow::Sight::Nothing;
  row.shows = "nothing to see";
  for (const UnseenText& unseen : screen.unseen) {
    switch (unseen.why) {
      case UnseenText::Why::Blank:
        row.shows = "nothing to see: empty";
        break;
      case UnseenText::Why::NoSize:
        row.shows = unseen.method == "NewDefault"
                        ? "nothing to see: one pixel high, and none of it drawn"
                        : "nothing to see: " + host::FormatPixels(unseen.rect.width) + "x" +
                              host::FormatPixels(unseen.rect.height) +
                              " pixels, under one pixel tall";
        break;
      case UnseenText::Why::OffScreen:
        row.shows = "nothing to see: off the screen";
        break;
      case UnseenText::Why::FirstFrame:
      case UnseenText::Why::NotYetDrawn:
        break;
    }
  }
  return row;
}

}  // namespace sim
