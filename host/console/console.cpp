/*
 * Runs typed console lines and keeps the variables they set. Console::Execute splits a line into a
 * name and a value, then hands it to a menu, plugin or command handler, or to a ConsoleVariable. A
 * value passes through Parse, which checks it and clamps it into the range, and then Store, which
 * saves it, writes the bound cells and runs the change callbacks. Plugin calls such as setValue
 * reach the same two steps through Set, and are recorded first. Console owns the variables in
 * registration order, and config files are written and run in the syntax that QuoteValue and
 * Unquote share.
 */
#include "host/console/console.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/console/numbers.h"
#include "host/console/quoted.h"

namespace host {

namespace {

// Matches the lower-case words exactly and leaves number alone when neither fits.
bool ParseWord(const std::string& text, float& number) {
  if (text == "true") {
    number = 1.0f;
    return true;
  }
  if (text == "false") {
    number = 0.0f;
    return true;
  }
  return false;
}

// A value typed as `"text` with no closing quote is kept as it stands, the
// quote with it: a player meant it quoted, and should hear that it was not.
bool HasUnclosedQuote(const std::string& typed) {
  // A lone double quote counts as unclosed: its first and last character are the same one, hence
  // the size test.
  return !typed.empty() && typed.front() == '"' && (typed.size() < 2 || typed.back() != '"');
}

// Why a ranged variable refused a value: the value is no number, and which
// numbers it takes.
std::string RefusedNumber(const std::string& name, const ConsoleVariable::Registration& range,
                          const std::string& value) {
  std::string takes = "a number";
  if (range.hasMin && range.hasMax) {
    takes += " from " + FormatNumber(range.min) + " to " + FormatNumber(range.max);
  } else if (range.hasMin) {
    takes += " of at least " + FormatNumber(range.min);
  } else if (range.hasMax) {
    takes += " of at most " + FormatNumber(range.max);
  }
  return Quoted(value) + " is not a number: " + name + " takes " + takes +
         " (true and false are 1 and 0); it keeps its value";
}

}  // namespace

// Undoes QuoteValue. Text without a double quote at both ends comes back unchanged, backslashes
// included, so escapes count only inside quotes.
std::string Console::Unquote(std::string typed) {
  if (typed.size() < 2 || typed.front() != '"' || typed.back() != '"') return typed;
  std::string value;
  value.reserve(typed.size() - 2);
  const std::size_t end = typed.size() - 1;
  for (std::size_t i = 1; i < end; ++i) {
    const char c = typed[i];
    // The closing quote is never offered as the escaped character: in "a\" the backslash is the
    // last inner character, next is NUL, and the value is a followed by a backslash. A backslash
    // before a character other than these four is kept as typed.
    const char next = i + 1 < end ? typed[i + 1] : '\0';
    if (c == '\\' && (next == '"' || next == '\\' || next == 'n' || next == 'r')) {
      value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
      ++i;
    } else {
      value += c;
    }
  }
  return value;
}

ConsoleVariable::ConsoleVariable(Registration registration, bool ownedByPlugin, Recorder& record)
    : registration_(std::move(registration)), ownedByPlugin_(ownedByPlugin), record_(record) {
  // A default goes through the same clamping as a later value, but runs no callbacks and adds
  // nothing to the store count. If a ranged variable's default is not numeric, its text is kept as
  // given and number_ is left untouched, since Parse writes its outputs only on success.
  if (!Parse(registration_.defaultValue, text_, number_)) text_ = registration_.defaultValue;
}

// Works out what a value would become without changing the variable. Without a range it takes any
// text, and the number is 0 when the text is not numeric or is NaN. With a minimum or a maximum it
// refuses such text instead. For a range of 0 to 10, 15 is stored as the text of 10, while a
// number inside the range keeps the spelling it was typed with.
bool ConsoleVariable::Parse(std::string text, std::string& storedText, float& number) const {
  const bool ranged = registration_.hasMin || registration_.hasMax;
  float value = 0.0f;
  const bool isNumber = ParseNumber(text, value);
  const bool numeric = isNumber || ParseWord(text, value);
  if (!ranged) {
    storedText = std::move(text);
    number = numeric && !std::isnan(value) ? value : 0.0f;
    return true;
  }
  if (!numeric || std::isnan(value)) return false;
  float clamped = value;
  if (registration_.hasMin) clamped = std::max(clamped, registration_.min);
  if (registration_.hasMax) clamped = std::min(clamped, registration_.max);
  // A clamped or spelled-out value is stored as the number it became.
  storedText = isNumber && clamped == value ? std::move(text) : FormatNumber(clamped);
  number = clamped;
  return true;
}

bool ConsoleVariable::Set(const std::string& text) {
  std::string storedText;
  float number = 0.0f;
  if (!Parse(text, storedText, number)) return false;
  Store(std::move(storedText), number);
  return true;
}

// Text, number, count and cells are all updated before the first callback, so a callback that
// reads the variable sees the new value and gets the old text as its argument.
void ConsoleVariable::Store(std::string storedText, float number) {
  // The old text moves out rather than being copied: a list's may be a
  // mebibyte long.
  std::string oldText = std::exchange(text_, std::move(storedText));
  number_ = number;
  ++stores_;
  WriteCells();
  // By index: a callback may add callbacks to this variable.
  for (std::size_t i = 0; i < callbacks_.size(); ++i) {
    // Copied because a callback that adds another may make the vector reallocate, which would
    // destroy the function while it runs.
    auto callback = callbacks_[i];
    callback(oldText, CVarWrapper(this));
  }
}

// The checking half of Set. Execute calls it apart from Store so that valueCheck_ can turn the
// value down in between.
bool ConsoleVariable::WouldStore(std::string text, std::string& storedText, float& number) const {
  return Parse(std::move(text), storedText, number);
}

// Without a mutex the lock stays empty and the cells are written unguarded. The mutex is let go on
// return, before Store runs the callbacks, so a callback that sets a variable does not try to take
// a mutex this thread still holds.
void ConsoleVariable::WriteCells() {
  std::unique_lock<std::mutex> lock;
  if (cellLock_) lock = std::unique_lock<std::mutex>(*cellLock_);
  for (auto& cell : boolCells_) *cell = flag();
  for (auto& cell : floatCells_) *cell = number_;
  for (auto& cell : stringCells_) *cell = text_;
}

// Drops the variable's shares in the bound cells and its callbacks; the value and the store count
// stay.
void ConsoleVariable::Release() {
  boolCells_.clear();
  floatCells_.clear();
  stringCells_.clear();
  callbacks_.clear();
}

std::string ConsoleVariable::getCVarName() const {
  record_("getCVarName", {{"cvar", registration_.name}});
  return registration_.name;
}

std::string ConsoleVariable::getStringValue() const {
  record_("getStringValue", {{"cvar", registration_.name}});
  return text_;
}

bool ConsoleVariable::getBoolValue() const {
  record_("getBoolValue", {{"cvar", registration_.name}});
  return flag();
}

float ConsoleVariable::getFloatValue() const {
  record_("getFloatValue", {{"cvar", registration_.name}});
  return number_;
}

int ConsoleVariable::getIntValue() const {
  record_("getIntValue", {{"cvar", registration_.name}});
  // Converting a float that is out of range for int is undefined, so infinities and NaN give 0 and
  // the rest is clamped first. The bounds are the largest floats within int's range: 1e10 gives
  // 2147483520. The cast then cuts toward zero, so 2.9 gives 2.
  if (!std::isfinite(number_)) return 0;
  return static_cast<int>(std::clamp(number_, -2147483520.0f, 2147483520.0f));
}

// Goes through text so that the range applies as it does to typed input. A refused value is
// dropped without a sign to the caller, and the old one stays.
void ConsoleVariable::setValue(int value) {
  record_("setValue", {{"cvar", registration_.name}, {"value", std::int64_t{value}}});
  Set(std::to_string(value));
}

void ConsoleVariable::setValue(float value) {
  record_("setValue", {{"cvar", registration_.name}, {"value", double{value}}});
  Set(FormatNumber(value));
}

void ConsoleVariable::setValue(const std::string& value) {
  record_("setValue", {{"cvar", registration_.name}, {"value", value}});
  Set(value);
}

void ConsoleVariable::bindTo(std::shared_ptr<bool> cell) {
  record_("bindTo", {{"cvar", registration_.name}, {"type", std::string("bool")}});
  // A null cell is recorded but not bound. Any other gets the current value at once and is then
  // kept up to date by WriteCells.
  if (!cell) return;
  *cell = flag();
  boolCells_.push_back(std::move(cell));
}

void ConsoleVariable::bindTo(std::shared_ptr<float> cell) {
  record_("bindTo", {{"cvar", registration_.name}, {"type", std::string("float")}});
  if (!cell) return;
  *cell = number_;
  floatCells_.push_back(std::move(cell));
}

void ConsoleVariable::bindTo(std::shared_ptr<std::string> cell) {
  record_("bindTo", {{"cvar", registration_.name}, {"type", std::string("string")}});
  if (!cell) return;
  *cell = text_;
  stringCells_.push_back(std::move(cell));
}

void ConsoleVariable::addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback) {
  record_("addOnValueChanged", {{"cvar", registration_.name}});
  // An empty function is left out, since calling it in Store would throw.
  if (callback) callbacks_.push_back(std::move(callback));
}

Console::Console(Recorder& record) : record_(record) {}
Console::~Console() = default;

sdk::CVarBackend* Console::registerCvar(const std::string& name, const std::string& defaultValue,
                                        const std::string& description, bool flagA, bool hasMin,
                                        float min, bool hasMax, float max, bool flagB) {
  record_("registerCvar", {{"name", name},
                           {"defaultValue", defaultValue},
                           {"description", description},
                           {"flagA", flagA},
                           {"hasMin", hasMin},
                           {"min", double{min}},
                           {"hasMax", hasMax},
                           {"max", double{max}},
                           {"flagB", flagB}});
  // A name that exists already keeps its variable, as a real console does.
  if (ConsoleVariable* existing = Find(name)) return existing;
  variables_.push_back(std::make_unique<ConsoleVariable>(
      ConsoleVariable::Registration{name, defaultValue, description, flagA, hasMin, min, hasMax,
                                    max, flagB},
      true, record_));
  variables_.back()->GuardCellStores(cellLock_);
  // Reached only for a new name, so registering a name again does not change PluginSettingsStamp.
  // The pointer returned stays good as the vector grows, because the vector holds unique_ptrs; it
  // ends with DropPluginVariables.
  ++pluginRegistrations_;
  return variables_.back().get();
}

sdk::CVarBackend* Console::getCvar(const std::string& name) {
  record_("getCvar", {{"name", name}});
  return Find(name);
}

void Console::executeCommand(const std::string& command, bool log) {
  record_("executeCommand", {{"command", command}, {"log", log}});
  Execute(command);
}

// Names are tried in a fixed order: the menu words, plugin, added commands, then variables. A
// command therefore hides a variable of the same name.
Console::Outcome Console::Execute(const std::string& line) {
  reply_.clear();
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return Outcome::Empty;
  const std::size_t nameEnd = std::min(line.find_first_of(" \t", start), line.size());
  const std::string name = line.substr(start, nameEnd - start);
  // Only one blank after the name is a separator; further blanks belong to the value. Two blanks
  // before 5 give a value that starts with a blank.
  std::string value = Unquote(nameEnd < line.size() ? line.substr(nameEnd + 1) : std::string());

  if (name == "openmenu" || name == "closemenu") {
    if (menuHandler_) menuHandler_(name == "openmenu", value);
    return Outcome::Menu;
  }
  if (name == "plugin") {
    if (pluginHandler_) reply_ = pluginHandler_(value);
    return Outcome::Plugin;
  }
  if (const auto command = commands_.find(name); command != commands_.end()) {
    // A copy: the handler may replace the commands.
    const auto handler = command->second;
    handler(value);
    return Outcome::Command;
  }
  ConsoleVariable* variable = Find(name);
  if (!variable) return Outcome::Unknown;
  // Only a name with nothing after it shows the value. With a single trailing blank the line asks
  // to store an empty value instead.
  if (nameEnd >= line.size()) {
    // In the typed form: a value's quotes and line breaks cannot pass for
    // the reply's own.
    reply_ = name + " = " + QuoteValue(variable->text());
    return Outcome::Shown;
  }
  std::string stored;
  float number = 0.0f;
  const ConsoleVariable::Registration& range = variable->registration();
  const bool ranged = range.hasMin || range.hasMax;
  // Only a ranged variable's reply below reads the typed value again; any
  // other's is moved into the store.
  if (!variable->WouldStore(ranged ? value : std::move(value), stored, number)) {
    // Only ranged variables get here, as Parse takes any text without a range, so value has not
    // been moved from.
    reply_ = RefusedNumber(name, range, value);
    return Outcome::Refused;
  }
  // The check sees the text as it would be stored, after clamping, and runs before Store, so a
  // refusal changes nothing. A non-empty answer is the reason and becomes the reply.
  if (valueCheck_) {
    reply_ = valueCheck_(*variable, stored);
    if (!reply_.empty()) return Outcome::Refused;
  }
  variable->Store(std::move(stored), number);
  // Set after the change callbacks, which may run console lines of their own.
  float typed = 0.0f;
  // Typing 15 where the maximum is 10 stores 10, differs from what was typed, and is reported as
  // clamped to the maximum.
  if (ranged && ParseNumber(value, typed) && typed != variable->number()) {
    const bool atMaximum = range.hasMax && variable->number() == range.max;
    reply_ = name + " " + value + " \u2192 " + variable->text() +
             (atMaximum ? " (its maximum)" : " (its minimum)");
  }
  // Reads the line again because value may have been moved away. The early return for a bare name
  // guarantees that nameEnd + 1 is not past the end.
  if (reply_.empty() && HasUnclosedQuote(line.substr(nameEnd + 1))) {
    reply_ = name +
             "'s value begins with a double quote that is never closed: the quote is "
             "kept as part of the value";
  }
  return Outcome::Set;
}

std::string Console::QuoteValue(const std::string& value) {
  std::string typed = "\"";
  typed.reserve(value.size() + 2);
  for (const char c : value) {
    switch (c) {
      case '"':
        typed += "\\\"";
        break;
      case '\\':
        typed += "\\\\";
        break;
      case '\n':
        typed += "\\n";
        break;
      case '\r':
        typed += "\\r";
        break;
      default:
        typed += c;
    }
  }
  return typed + '"';
}

void Console::AddCommand(std::string name,
                         std::function<void(const std::string& arguments)> handler) {
  commands_[std::move(name)] = std::move(handler);
}

ConsoleVariable* Console::Find(const std::string& name) {
  for (auto& variable : variables_) {
    if (variable->registration().name == name) return variable.get();
  }
  return nullptr;
}

// Changes when a plugin variable is registered or stored to, and when plugin variables are
// dropped; stores to host variables do not count.
Console::Stamp Console::PluginSettingsStamp() const {
  Stamp stamp;
  stamp.registrations = pluginRegistrations_;
  for (const auto& variable : variables_) {
    if (variable->ownedByPlugin()) stamp.stores += variable->Stores();
  }
  return stamp;
}

// The pointers follow registration order, which sets the line order in ConfigText. Those to plugin
// variables end with DropPluginVariables.
std::vector<const ConsoleVariable*> Console::Variables() const {
  std::vector<const ConsoleVariable*> result;
  for (const auto& variable : variables_) result.push_back(variable.get());
  return result;
}

void Console::AddHostVariable(ConsoleVariable::Registration registration) {
  variables_.push_back(std::make_unique<ConsoleVariable>(std::move(registration), false, record_));
  variables_.back()->GuardCellStores(cellLock_);
}

// Passes the mutex to the variables that exist; later ones get it as they are added. It is not
// owned here and must outlive its use by WriteCells.
void Console::GuardCellStores(std::mutex* lock) {
  cellLock_ = lock;
  for (auto& variable : variables_) variable->GuardCellStores(lock);
}

void Console::DropPluginVariables() {
  // Erasing variables takes their stores out of the stamp's sum, so this count moves on to keep
  // the new stamp from matching an old one.
  ++pluginRegistrations_;
  // Host variables are released as well: they outlive this call, and callbacks or cells attached
  // to them must not.
  for (auto& variable : variables_) variable->Release();
  variables_.erase(std::remove_if(variables_.begin(), variables_.end(),
                                  [](const auto& variable) { return variable->ownedByPlugin(); }),
                   variables_.end());
}

}  // namespace host
