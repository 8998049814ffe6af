#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Just enough JSON to read transcripts back in tests: a strict reader that
// rejects anything a standard parser would.
struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // The member of that name; a null value when there is none.
  const JsonValue& operator[](const std::string& key) const;
};

// The value of a whole text, or nothing when the text is not exactly one
// JSON value.
std::optional<JsonValue> ParseJson(const std::string& text);
