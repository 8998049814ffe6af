/*
 * Turns a whole JSON text into a tree of JsonValue by recursive descent, in one pass and without
 * backing up. The first character of a value picks the method that reads it, and arrays and
 * objects call back into that choice for their contents, one level deeper each time. The methods
 * share one position in the text, which each moves past what it has read. A false from any of them
 * passes straight up and ends the parse, so a half-read tree never reaches the caller.
 */
#include "json_reader.h"

#include <cstdlib>

namespace {

// Holds the text by reference, so the string must outlive the reader. The position is not put back
// after a failure, so a reader serves for one parse.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  // Whatever follows the value, blanks aside, fails the parse: "1 2" stops with the position on
  // the 2, short of the end.
  bool Document(JsonValue& value) {
    if (!Value(value, 0)) return false;
    Blank();
    return at_ == text_.size();
  }

 private:
  // Bounds the recursion, so deeply nested input fails instead of exhausting the stack. The
  // outermost value has depth 0, so 65 nested arrays are read and a 66th is refused.
  static constexpr int kMaxDepth = 64;

  void Blank() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Moves the position only on a full match, which lets Value try one word after another from the
  // same place.
  bool Literal(const char* word) {
    const std::string expected(word);
    if (text_.compare(at_, expected.size(), expected) != 0) return false;
    at_ += expected.size();
    return true;
  }

  // Expects a freshly made value: false and null set only what differs from the defaults of
  // JsonValue.
  bool Value(JsonValue& value, int depth) {
    if (depth > kMaxDepth) return false;
    Blank();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(value, depth);
    if (c == '[') return Array(value, depth);
    if (c == '"') {
      value.type = JsonValue::Type::String;
      return String(value.text);
    }
    if (Literal("true")) {
      value.type = JsonValue::Type::Bool;
      value.boolean = true;
      return true;
    }
    if (Literal("false")) {
      value.type = JsonValue::Type::Bool;
      return true;
    }
    if (Literal("null")) return true;
    // Anything not recognised above ends here, and Number refuses it when no digit is found.
    return Number(value);
  }

  // Checks the grammar by hand first, because strtod alone would also take forms JSON forbids,
  // such as "+1", ".5" or "0x10".
  bool Number(JsonValue& value) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    const std::size_t whole = digits();
    // A leading zero must stand alone: "0" and "-0.5" pass, while "01" has two whole digits
    // starting with 0 and fails.
    if (whole == 0 || (whole > 1 && text_[at_ - whole] == '0')) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) return false;
    }
    value.type = JsonValue::Type::Number;
    value.number = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
    return true;
  }

  // The lead byte tells the length and each later byte carries six bits: 0xE9 becomes 0xC3 0xA9.
  static void AppendUtf8(unsigned codePoint, std::string& out) {
    if (codePoint < 0x80) {
      out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
      out += static_cast<char>(0xC0 | (codePoint >> 6));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
      out += static_cast<char>(0xE0 | (codePoint >> 12));
      out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (codePoint >> 18));
      out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
  }

  bool Hex4(unsigned& value) {
    // Checked once for all four digits, so the loop can index without testing the end.
    if (at_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // The cast matters where char is signed: bytes of 0x80 and up would be negative there and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char escaped = text_[at_++];
      switch (escaped) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned codePoint = 0;
          if (!Hex4(codePoint)) return false;
          AppendUtf8(codePoint, out);
          break;
        }
        default:
          return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  bool Array(JsonValue& value, int depth) {
    value.type = JsonValue::Type::Array;
    ++at_;
    Blank();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      JsonValue item;
      // A comma must be followed by another value, so "[1,]" fails here on the bracket.
      if (!Value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      Blank();
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  bool Object(JsonValue& value, int depth) {
    value.type = JsonValue::Type::Object;
    ++at_;
    Blank();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      Blank();
      std::string key;
      // String skips the opening quote unseen, so the quote has to be checked before the call.
      // This also refuses a comma before the closing brace.
      if (at_ >= text_.size() || text_[at_] != '"' || !String(key)) return false;
      Blank();
      if (at_ >= text_.size() || text_[at_++] != ':') return false;
      JsonValue member;
      if (!Value(member, depth + 1)) return false;
      // A repeated key is legal JSON but never what a transcript means.
      if (!value.members.emplace(std::move(key), std::move(member)).second) return false;
      Blank();
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  // One shared null outlives every call, so the returned reference stays valid and lookups can be
  // chained through absent members.
  static const JsonValue null;
  auto found = members.find(key);
  return found == members.end() ? null : found->second;
}

std::optional<JsonValue> ParseJson(const std::string& text) {
  JsonValue value;
  if (!Reader(text).Document(value)) return std::nullopt;
  return value;
}
