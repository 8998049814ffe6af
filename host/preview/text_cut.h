#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game_ui.h"

struct ImFont;

namespace sim {

// What of a text drawn at a point shows inside a clipping box, laid out as
// Dear ImGui lays it out: a row a line, each character by its advance, the
// corner cut to whole pixels. A character shows when its ink (a blank: its
// cell) lies wholly inside the box. Which characters have a glyph is the
// font's matter (glyphs.h): one without shows as the fallback glyph's ink.
struct TextCut {
  // Of each line whose ink lies inside the box from top to bottom, the
  // longest run of characters that show, as written; the runs joined by
  // '\n', lines none of which shows left out.
  std::string shown;
  // Where each run is: its line, from 1, and its bytes in the text.
  struct Part {
    int line = 0;
    std::size_t begin = 0, end = 0;
  };
  std::vector<Part> parts;
  int characters = 0;       // in the whole text, line breaks aside
  int shownCharacters = 0;  // of them, in `shown`
  // The first line the box's bottom edge cuts through, from 1, and how many
  // of its pixels show from its top; 0 when none is.
  int partLine = 0;
  float partPixels = 0.0f;
  float linePixels = 0.0f;
  bool Cut() const { return shownCharacters < characters; }
};

// `text` drawn in `font` at `pixels` high, starting at (`x`, `y`), inside
// `clip`. Without a font nothing can be measured: all of it shows.
TextCut CutText(const ImFont* font, float pixels, const std::string& text, float x, float y,
                const Rect& clip);

// Where `text`'s glyphs put ink, drawn in `font` at `pixels` a line from
// (`x`, `y`): the union of their quads, laid out as CutText lays them. A line box is taller than
// its letters (the strip under them is empty), so a text is cut only where its ink is. Empty (no
// width) when nothing is drawn or there is no font.
Rect InkRect(const ImFont* font, float pixels, const std::string& text, float x, float y);

// The cut as the timeline and the transcript say it: "41 of 57 characters
// show; line 2 shows only its top 6 of 16 pixels".
std::string DescribeCut(const TextCut& cut);

}  // namespace sim
