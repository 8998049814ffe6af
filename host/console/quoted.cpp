#include "host/console/quoted.h"

namespace host {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // the second byte's range, narrowed where the
  unsigned char high = 0xBF;  // lead alone would allow an invalid form
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string Printable(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const unsigned char byte = static_cast<unsigned char>(c);
    const std::size_t length = Utf8SequenceLength(text, at);
    // U+0080 to U+009F are control characters too: some terminals take
    // U+009B for the start of an escape sequence.
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      escaped += "\\xC2\\x";
      escaped += kHex[static_cast<unsigned char>(text[at + 1]) >> 4];
      escaped += kHex[static_cast<unsigned char>(text[at + 1]) & 0xF];
      at += 2;
      continue;
    }
    if (length > 1) {
      escaped.append(text, at, length);
      at += length;
      continue;
    }
    ++at;
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

namespace {

// The start kept of a long text, and whether it was cut.
std::string Start(const std::string& text, bool& cut,
                  std::size_t prefixBytes = kQuotedPrefixBytes) {
  cut = text.size() > prefixBytes;
  if (!cut) return text;
  std::size_t end = prefixBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string Length(const std::string& text) {
  return " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string Echoed(const std::string& text, std::size_t prefixBytes) {
  bool cut = false;
  const std::string start = Printable(Start(text, cut, prefixBytes));
  return cut ? start + "..." + Length(text) : start;
}

std::string Quoted(const std::string& text) {
  bool cut = false;
  const std::string start = Printable(Start(text, cut));
  return cut ? "'" + start + "...'" + Length(text) : "'" + start + "'";
}

std::string AsciiLowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace host
