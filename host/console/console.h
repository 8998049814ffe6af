#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/timeline/recorder.h"
#include "sdk/cvar_wrapper.h"

namespace host {

// A console variable as the host keeps it: its registration, its value as
// text and number, the cells bound to it and its change callbacks.
class ConsoleVariable final : public sdk::CVarBackend {
 public:
  struct Registration {
    std::string name;
    std::string defaultValue;
    std::string description;
    bool flagA = true;
    bool hasMin = false;
    float min = 0.0f;
    bool hasMax = false;
    float max = 0.0f;
    bool flagB = true;
  };

  ConsoleVariable(Registration registration, bool ownedByPlugin, Recorder& record);

  const Registration& registration() const { return registration_; }
  bool ownedByPlugin() const { return ownedByPlugin_; }
  const std::string& text() const { return text_; }
  float number() const { return number_; }
  bool flag() const { return number_ != 0.0f; }

  // Sets the value as a player types it. A ranged variable takes numbers only
  // (and true/false), clamped into its range; anything else is refused and
  // false returned. Every accepted set writes the bound cells and then runs
  // every change callback, also when the value did not change.
  bool Set(const std::string& text);
  // Stores what WouldStore gave, as Set(text) would: a set checked first
  // need not parse and copy the value again.
  void Store(std::string storedText, float number);
  // How many values have been stored so far, alike or not: a set the host
  // reports on is told from one it has seen already.
  std::uint64_t Stores() const { return stores_; }
  // What Set(text) would store, without storing it; false when Set would
  // refuse it. Takes the text by value: a value stored as typed is moved
  // into `storedText`, not copied (a list may be a mebibyte long).
  bool WouldStore(std::string text, std::string& storedText, float& number) const;
  // Forgets the plugin's cells and callbacks (at unload).
  void Release();
  // Stores into the bound cells holding `lock` (null: none).
  void GuardCellStores(std::mutex* lock) { cellLock_ = lock; }

  // What the plugin calls, each one recorded.
  std::string getCVarName() const override;
  std::string getStringValue() const override;
  bool getBoolValue() const override;
  float getFloatValue() const override;
  int getIntValue() const override;
  void setValue(int value) override;
  void setValue(float value) override;
  void setValue(const std::string& value) override;
  void bindTo(std::shared_ptr<bool> cell) override;
  void bindTo(std::shared_ptr<float> cell) override;
  void bindTo(std::shared_ptr<std::string> cell) override;
  void addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback) override;

 private:
  bool Parse(std::string text, std::string& storedText, float& number) const;
  void WriteCells();

  Registration registration_;
  bool ownedByPlugin_;
  Recorder& record_;
  std::string text_;
  float number_ = 0.0f;
  std::uint64_t stores_ = 0;
  std::mutex* cellLock_ = nullptr;
  std::vector<std::shared_ptr<bool>> boolCells_;
  std::vector<std::shared_ptr<float>> floatCells_;
  std::vector<std::shared_ptr<std::string>> stringCells_;
  std::vector<std::function<void(std::string, CVarWrapper)>> callbacks_;
};

// The host's console: variables by name and the commands a player types.
class Console final : public sdk::CVarManagerBackend {
 public:
  explicit Console(Recorder& record);
  ~Console();

  // What the plugin calls, each one recorded.
  sdk::CVarBackend* registerCvar(const std::string& name, const std::string& defaultValue,
                                 const std::string& description, bool flagA, bool hasMin, float min,
                                 bool hasMax, float max, bool flagB) override;
  sdk::CVarBackend* getCvar(const std::string& name) override;
  void executeCommand(const std::string& command, bool log) override;

  // The outcome of one command line.
  enum class Outcome { Set, Refused, Menu, Plugin, Command, Shown, Unknown, Empty };
  // Runs a command line as typed: "NAME VALUE" sets a variable, "openmenu
  // NAME", "closemenu NAME", the host's own "plugin load" / "plugin unload",
  // and the commands added with AddCommand.
  //
  // A value is the rest of the line after the blank that ends the name,
  // taken as it stands, blanks included. A value that begins and ends with a
  // double quote loses the two quotes, and inside them \" stands for a
  // double quote, \\ for a backslash, \n and \r for a line feed and a
  // carriage return; any other backslash is itself. QuoteValue writes that
  // form, so every value reads back byte for byte.
  Outcome Execute(const std::string& line);
  // What the console printed for the last line: a variable's value, quoted
  // as QuoteValue does, for a name typed alone ("message_scale = \"5\""), the value a number was
  // clamped to ("message_scale 11 → 10 (its maximum)"), or why a value the
  // host could not keep was refused (CheckValues); empty otherwise.
  const std::string& Reply() const { return reply_; }
  // The typed form of a value that Execute reads back unchanged.
  static std::string QuoteValue(const std::string& value);
  // A typed value as Execute reads it.
  // By value: a line's rest, unquoted, is moved rather than copied.
  static std::string Unquote(std::string typed);

  // A host command: `handler` receives the rest of the line (the value as
  // Execute reads it, empty when there is none).
  void AddCommand(std::string name, std::function<void(const std::string& arguments)> handler);

  ConsoleVariable* Find(const std::string& name);
  // Moves whenever one of the plugin's settings may have changed: a value
  // stored into one of its variables (alike or not), or a variable of its
  // registered or dropped. Two equal stamps mean that none changed between
  // them. Cheap, and without allocating: a front end asks every frame.
  struct Stamp {
    std::uint64_t registrations = 0;
    std::uint64_t stores = 0;
    bool operator==(const Stamp& other) const {
      return registrations == other.registrations && stores == other.stores;
    }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
  };
  Stamp PluginSettingsStamp() const;
  // Variables in registration order.
  std::vector<const ConsoleVariable*> Variables() const;
  void AddHostVariable(ConsoleVariable::Registration registration);
  // Removes everything the plugin registered.
  void DropPluginVariables();

  void OnMenuCommand(std::function<void(bool open, const std::string& name)> handler) {
    menuHandler_ = std::move(handler);
  }
  // `handler` does "plugin ACTION" and returns what the console answers.
  void OnPluginCommand(std::function<std::string(const std::string& action)> handler) {
    pluginHandler_ = std::move(handler);
  }
  // Why the host could not keep a variable at a value (empty: it can), for
  // the text the variable would store. Execute refuses such a value, with
  // the reason as its Reply, and the variable keeps its old value.
  using ValueCheck = std::function<std::string(const ConsoleVariable&, const std::string& text)>;
  void CheckValues(ValueCheck check) { valueCheck_ = std::move(check); }
  // Makes every later store of a new value into a bound cell hold `lock`. A
  // plugin reads its cells on the render thread too (the overlay's layout),
  // and cannot lock the host's stores itself; a host whose render thread
  // holds this lock for each frame never changes a cell under a frame.
  void GuardCellStores(std::mutex* lock);

 private:
  Recorder& record_;
  std::vector<std::unique_ptr<ConsoleVariable>> variables_;
  std::function<void(bool, const std::string&)> menuHandler_;
  std::function<std::string(const std::string&)> pluginHandler_;
  std::string reply_;
  std::mutex* cellLock_ = nullptr;
  ValueCheck valueCheck_;
  // Registrations and drops of the plugin's variables, ever: a variable
  // registered again starts its stores afresh.
  std::uint64_t pluginRegistrations_ = 0;
  std::map<std::string, std::function<void(const std::string&)>> commands_;
};

}  // namespace host
