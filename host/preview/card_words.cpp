#include "card_words.h"

#include <cctype>

#include "host/console/quoted.h"

namespace sim {

namespace {

std::string Capitalised(std::string words) {
  if (!words.empty())
    words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
  return words;
}

// A verdict as a card's line: the table's words, made a sentence, and for a
// cut text what of it shows.
std::string CardLine(const Verdict& verdict, const ReminderRow& row) {
  switch (verdict.kind) {
    case Verdict::Kind::NeverShows:
      return verdict.words.rfind("never shows", 0) == 0 ? Capitalised(verdict.words)
                                                        : "Never shows: " + verdict.words;
    case Verdict::Kind::LettersNeverShow:
    case Verdict::Kind::GameFontDecides:
      return Capitalised(verdict.words);
    case Verdict::Kind::Cut:
      return "Cut: only \u201c" + host::Printable(row.shows) + "\u201d shows";
    case Verdict::Kind::HardToRead:
      return Capitalised(verdict.words) + " over your screenshot";
    case Verdict::Kind::Whole:
      return "Shows whole";
    case Verdict::Kind::NotPictured:
      return "Not pictured: " + verdict.words;
  }
  return verdict.words;
}

}  // namespace

std::vector<std::string> CardWords(const ReminderRow& row) {
  std::vector<std::string> lines;
  bool neverShows = false;
  for (const Verdict& verdict : VerdictsOf(row)) {
    // Under "Never shows", the picture is of what would show were it let
    // through: "Shows whole" there would read as a contradiction.
    if (verdict.kind == Verdict::Kind::Whole && neverShows) {
      lines.push_back("If it showed, it would show whole");
      continue;
    }
    neverShows = neverShows || verdict.kind == Verdict::Kind::NeverShows;
    lines.push_back(CardLine(verdict, row));
  }
  return lines;
}

}  // namespace sim
