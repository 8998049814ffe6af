#include "host/drawing/cjk.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <iterator>

namespace host {

namespace {

struct Block {
  unsigned int first;
  unsigned int last;
};

// Unicode's blocks for the three scripts, in order.
constexpr Block kCjkBlocks[] = {
    {0x1100, 0x11FF},  // Hangul Jamo
    {0x2E80, 0x2FDF},  // CJK Radicals Supplement, Kangxi Radicals
    {0x2FF0, 0x303F},  // Ideographic Description Characters, CJK Symbols and Punctuation
    {0x3040, 0x30FF},  // Hiragana, Katakana
    {0x3100, 0x31FF},  // Bopomofo, Hangul Compatibility Jamo, Kanbun, CJK Strokes, ...
    {0x3200, 0x33FF},  // Enclosed CJK Letters and Months, CJK Compatibility
    {0x3400, 0x4DBF},  // CJK Unified Ideographs Extension A
    {0x4E00, 0x9FFF},  // CJK Unified Ideographs
    {0xA960, 0xA97F},  // Hangul Jamo Extended-A
    {0xAC00, 0xD7FF},  // Hangul Syllables, Hangul Jamo Extended-B
    {0xF900, 0xFAFF},  // CJK Compatibility Ideographs
    {0xFE10, 0xFE1F},  // Vertical Forms
    {0xFE30, 0xFE4F},  // CJK Compatibility Forms
    {0xFF00, 0xFFEF},  // Halfwidth and Fullwidth Forms
};

}  // namespace

bool IsCjk(unsigned int c) {
  if (c < kCjkBlocks[0].first) return false;
  for (const Block& block : kCjkBlocks) {
    if (c < block.first) return false;
    if (c <= block.last) return true;
  }
  return false;
}

bool HoldsCjk(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    if (static_cast<unsigned char>(*at) < 0x80) {
      ++at;
      continue;
    }
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, at, end);
    if (length <= 0) break;
    at += length;
    if (IsCjk(c)) return true;
  }
  return false;
}

}  // namespace host
