#include "quoted.h"

namespace host {

std::string Escaped(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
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
std::string Start(const std::string& text, bool& cut) {
  cut = text.size() > kQuotedPrefixBytes;
  if (!cut) return text;
  std::size_t end = kQuotedPrefixBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string Length(const std::string& text) {
  return " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string Echoed(const std::string& text) {
  bool cut = false;
  const std::string start = Escaped(Start(text, cut));
  return cut ? start + "..." + Length(text) : start;
}

std::string Quoted(const std::string& text) {
  bool cut = false;
  const std::string start = Escaped(Start(text, cut));
  return cut ? "'" + start + "...'" + Length(text) : "'" + start + "'";
}

}  // namespace host
