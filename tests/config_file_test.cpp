// The host's config file: what it saves, and the plugin starting again from
// it through the same change callbacks as typed values, before it is ready.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>

#include "host_fixture.h"

namespace {

class ConfigFile : public HostTest {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-config-test-" + std::to_string(random()) + std::to_string(random()));
    host = std::make_unique<host::SimulatedHost>(OptionsWithConfig());
    std::string error;
    ASSERT_TRUE(host->Load(error)) << error;
  }

  void TearDown() override {
    host.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  host::HostOptions OptionsWithConfig() const {
    host::HostOptions options = Options();
    options.configFile = folder_ / "cfg" / "config.cfg";
    return options;
  }

  std::string ReadConfig() const {
    std::ifstream in(host->ConfigFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path WriteFile(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(folder_);
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  host::ConfigRun Restart() {
    host::ConfigRun run;
    std::string error;
    EXPECT_TRUE(host->Restart(run, error)) << error;
    return run;
  }

  // Sets a value exactly, not through a typed line.
  void SetExactly(const std::string& name, const std::string& value) {
    ASSERT_TRUE(host->Cvars().Find(name)->Set(value)) << name;
  }

  std::string Text(const std::string& name) { return host->Cvars().Find(name)->text(); }

  std::filesystem::path folder_;
};

}  // namespace

// Every variable registered for saving, the host's own included, and no
// other, in the order of the registrations the plugin made.
TEST_F(ConfigFile, WritesTheSavedVariablesInRegistrationOrder) {
  Set("goal_messages", "\"Stretch!, \\\"Blink\\\"\"");
  std::string error;
  ASSERT_TRUE(host->WriteConfig(error)) << error;
  const std::string written = ReadConfig();
  EXPECT_EQ(written,
            "cl_notifications_enabled_beta \"1\"\n"
            "show_goal_messages \"1\"\n"
            "show_game_finished_messages \"1\"\n"
            "combine_messages \"0\"\n"
            "pick_message_method \"Random\"\n"
            "display_message_method \"Default\"\n"
            "message_scale \"5\"\n"
            "message_position_x \"0.5\"\n"
            "message_position_y \"0.37\"\n"
            "message_anchor_x \"0.5\"\n"
            "message_anchor_y \"0.5\"\n"
            "goal_messages \"Stretch!, \\\"Blink\\\"\"\n"
            "game_finished_messages \"Do some push-ups!,Do some sit-ups!\"\n");

  std::vector<std::string> saved;
  for (const host::Call& call : Calls("registerCvar")) {
    if (call.Number("flagB") != 0.0) saved.push_back(call.Text("name"));
  }
  std::vector<std::string> names;
  std::istringstream lines(written);
  for (std::string line; std::getline(lines, line);)
    names.push_back(line.substr(0, line.find(' ')));
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "cl_notifications_enabled_beta");
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), saved);
  EXPECT_EQ(saved.size(), 12u);
}

TEST_F(ConfigFile, DisplayMethodConfigurableIsNotSaved) {
  Set("display_message_method", "NewDefault");
  Set("display_method_configurable", "7");
  Restart();
  EXPECT_EQ(ReadConfig().find("display_method_configurable"), std::string::npos);
  // Saved, the 7 would come back after the method's 1.
  EXPECT_EQ(Text("display_method_configurable"), "1");
}

TEST_F(ConfigFile, WriteconfigAndExitWriteTheFile) {
  EXPECT_EQ(host->Execute("writeconfig"), host::Console::Outcome::Command);
  EXPECT_NE(ReadConfig().find("pick_message_method \"Random\"\n"), std::string::npos);

  Set("pick_message_method", "Indexed");
  std::string error;
  ASSERT_TRUE(host->Exit(error)) << error;
  EXPECT_FALSE(host->IsLoaded());
  EXPECT_NE(ReadConfig().find("pick_message_method \"Indexed\"\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(host->ConfigFile().string() + ".partial"));
}

TEST_F(ConfigFile, AWriteThatFailsWarnsAndKeepsThePlayersFile) {
  std::string error;
  ASSERT_TRUE(host->WriteConfig(error)) << error;
  const std::string before = ReadConfig();
  // The half-written file cannot be made: a folder stands in its place.
  const std::filesystem::path blocker = host->ConfigFile().string() + ".partial";
  std::filesystem::create_directories(blocker);
  std::ofstream(blocker / "keep") << "x";
  Set("pick_message_method", "Indexed");
  EXPECT_EQ(host->Execute("writeconfig"), host::Console::Outcome::Command);
  ASSERT_EQ(host->Warnings().size(), 1u);
  EXPECT_NE(host->Warnings()[0].find("cannot write config"), std::string::npos);
  EXPECT_EQ(ReadConfig(), before);

  host::ConfigRun run;
  EXPECT_FALSE(host->Restart(run, error)) << "a restart that would lose the settings";
  EXPECT_NE(error.find("cannot write config"), std::string::npos);
  // No start was tried, and the message does not say one failed.
  EXPECT_EQ(error.rfind("the game quit without saving its settings, and does not start again", 0),
            0u)
      << error;
  EXPECT_FALSE(host->IsLoaded());
}

// However the write fails, the player's file is the one written before, and
// nothing half-written is left beside it.
TEST_F(ConfigFile, EveryFailedWriteKeepsTheOldFileWhole) {
  const std::filesystem::path config = host->ConfigFile();
  const std::filesystem::path partial = config.string() + ".partial";
  const std::filesystem::path players = config.parent_path() / "players.txt";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(players) << "the player's";
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    const char* errorMentions;
    // Whether the old file is still there to keep, or something else stands
    // in its place.
    bool oldFileStands;
  };
  const Case cases[] = {
#ifndef _WIN32
      // A link where either file goes leads to a file of the player's:
      // nothing is written through it, and it is not replaced.
      {"a link where the half-written file goes",
       [&] { std::filesystem::create_symlink(players, partial); }, "symbolic link", true},
      {"a link where the file goes",
       [&] {
         std::filesystem::remove(config);
         std::filesystem::create_symlink(players, config);
       },
       "symbolic link", false},
#endif
      {"the half-written file cannot be made",
       [&] { std::filesystem::create_directories(partial / "in-the-way"); }, "cannot be made",
       true},
      // A rename over a file fails only where the system forbids it (a
      // read-only or immutable file), which a test cannot arrange everywhere;
      // what it can arrange is a folder in the file's place, so the old file
      // is gone before the write begins, and the folder must stay as it was.
      {"the file cannot be replaced",
       [&] {
         std::filesystem::remove(config);
         std::filesystem::create_directories(config / "in-the-way");
       },
       "cannot replace it", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    Set("pick_message_method", "Random");
    ASSERT_TRUE(host->WriteConfig(error)) << error;
    const std::string before = ReadConfig();
    c.breakIt();
    Set("pick_message_method", "Indexed");
    EXPECT_FALSE(host->WriteConfig(error));
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    EXPECT_NE(error.find("the old file is kept"), std::string::npos) << error;
    if (c.oldFileStands) {
      EXPECT_TRUE(std::filesystem::is_regular_file(config)) << "the old file is gone";
      EXPECT_EQ(ReadConfig(), before);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(config / "in-the-way") ||
                  std::filesystem::is_symlink(config))
          << "what stood in the way is left as it was";
    }
    std::ifstream player(players);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(player), {}), "the player's");
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(partial)))
        << "no half-written file is left";
    std::filesystem::remove_all(partial);
    std::filesystem::remove_all(config);
  }
}

// The host's own file has limits like any other it reads: one over them is
// refused before a line of it runs.
TEST_F(ConfigFile, AConfigOverItsLimitsRunsNoLine) {
  const std::string first = "message_scale \"2\"\n";
  struct Case {
    const char* name;
    std::string text;
    std::string errorEnds;
  };
  const Case cases[] = {
      {"a line too long",
       first + "goal_messages \"" + std::string(host::kMaxConfigLineBytes, 'a') + "\"\n",
       ":2: this line is longer than the 4194304 bytes a line may be"},
      {"a file too large", first + std::string(host::kMaxConfigBytes, '\n'),
       "the config file is larger than the 16777216 bytes a config file may be"},
  };
  host->Unload();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path config = WriteFile("large.cfg", c.text);
    host::ConfigRun run;
    std::string error;
    EXPECT_FALSE(host->Start(config, run, error));
    EXPECT_EQ(error.rfind(config.string() + ":", 0), 0u) << error;
    EXPECT_NE(error.find(c.errorEnds), std::string::npos) << error;
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(Text("message_scale"), "5");
    host->Unload();
  }
}

// What a config line did follows it: a value clamped into its range, and
// "plugin load|unload", which may do nothing. A long line is repeated only in
// part.
TEST_F(ConfigFile, EachLineRunSaysWhatHappened) {
  const std::string longList(100000, 'x');
  const std::filesystem::path config = WriteFile("said.cfg",
                                                 "message_scale \"12\"\n"
                                                 "goal_messages \"" +
                                                     longList +
                                                     "\"\n"
                                                     "display_message_method\n"
                                                     "plugin unload\n"
                                                     "plugin unload\n"
                                                     "plugin load\n"
                                                     "plugin load\n"
                                                     "plugin reload Tallowmere\n"
                                                     "plugin unload other\n"
                                                     "plugin restart\n");
  std::vector<std::string> remarks;
  host->OnRemark([&](const std::string& remark) { remarks.push_back(remark); });
  host::ConfigRun run;
  std::string error;
  ASSERT_TRUE(host->RunConfig(config, run, error)) << error;
  const std::vector<std::string> expected = {
      "restored message_scale \"12\"",
      "console: message_scale 12 \u2192 10 (its maximum)",
      "restored goal_messages \"" + std::string(25, 'x') + "... (100016 bytes)",
      "config runs: display_message_method",
      "console: display_message_method = \"Default\"",
      "config runs: plugin unload",
      "console: plugin unloaded",
      "config runs: plugin unload",
      "console: the plugin is not loaded",
      "config runs: plugin load",
      "console: plugin loaded",
      "config runs: plugin load",
      "console: the plugin is loaded already",
      "config runs: plugin reload Tallowmere",
      "console: plugin unloaded, plugin loaded",
      "config runs: plugin unload other",
      "console: no plugin 'other' here; this host has tallowmere alone",
      "config runs: plugin restart",
      "console: plugin takes load, unload or reload and the plugin's name, not 'restart'",
  };
  EXPECT_EQ(remarks, expected);
  EXPECT_TRUE(host->IsLoaded());
}

TEST_F(ConfigFile, AfterARestartMessagesComeBySavedMethodFromSavedListsInSavedLayout) {
  Set("display_message_method", "Chat");
  Set("pick_message_method", "Indexed");
  Set("goal_messages", "Stretch!,Blink!");
  Set("message_scale", "2.5");
  Set("message_position_x", "0.25");
  Set("message_anchor_y", "1");
  MakeReady();
  Restart();
  ASSERT_TRUE(host->IsLoaded());
  EXPECT_FALSE(Plugin().ready);

  MakeReady();
  StartOnlineMatch();
  const std::size_t mark = Mark();
  Goal();
  Goal();
  const auto chat = Calls("LogToChatbox", mark);
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_EQ(chat[0].Text("text"), "Stretch!");
  EXPECT_EQ(chat[1].Text("text"), "Blink!");

  // The layout reaches the renderers through the cells they read.
  EXPECT_EQ(*Plugin().messageScale, 2.5f);
  EXPECT_EQ(*Plugin().messagePositionX, 0.25f);
  EXPECT_EQ(*Plugin().messageAnchorY, 1.0f);
  Set("display_message_method", "Default");
  Goal();
  EXPECT_EQ(CurrentText(), "Stretch!");
}

TEST_F(ConfigFile, OddValuesSurviveARestartByteForByte) {
  const std::pair<const char*, std::string> values[] = {
      {"goal_messages", "  Stretch, \"now\"!,,\\\\,Blink\\ "},
      {"game_finished_messages", ""},
      {"pick_message_method", " Indexed"},
      {"display_message_method", "\"Chat\""},
      {"message_scale", " 0.50 "},
      {"message_position_x", "1e-1"},
  };
  for (const auto& [name, value] : values) SetExactly(name, value);
  Restart();
  for (const auto& [name, value] : values) EXPECT_EQ(Text(name), value) << name;
  // Split at every comma, blanks, quotes and backslashes kept as typed.
  EXPECT_EQ(Plugin().goalMessages,
            (std::vector<std::string>{"  Stretch", " \"now\"!", "", "\\\\", "Blink\\ "}));
  EXPECT_TRUE(Plugin().gameFinishedMessages.empty());
  EXPECT_EQ(*Plugin().displayMessageMethod, "\"Chat\"");
  EXPECT_EQ(*Plugin().messageScale, 0.5f);
}

// The config runs right after onLoad, a second before the plugin is ready:
// the method-change callback applies the method although its example is
// dropped, layout previews show nothing, and the lists are read.
TEST_F(ConfigFile, CallsWhileTheConfigRunsAreThoseOfChangesBeforeReady) {
  const std::filesystem::path config = WriteFile("start.cfg",
                                                 "message_scale \"7\"\n"
                                                 "display_message_method \"Chat\"\n"
                                                 "goal_messages \"X,Y\"\n");
  // What loading alone asks of the host, to tell the config's calls apart.
  host->Unload();
  std::size_t mark = Mark();
  std::string error;
  ASSERT_TRUE(host->Load(error)) << error;
  const std::size_t loadCalls = Mark() - mark;
  host->Unload();

  mark = Mark();
  host::ConfigRun run;
  ASSERT_TRUE(host->Start(config, run, error)) << error;
  const std::vector<host::Call> calls = CallsSince(mark);
  ASSERT_GE(calls.size(), loadCalls);
  std::vector<std::string> afterLoad;
  for (std::size_t i = loadCalls; i < calls.size(); ++i) {
    const host::Call& call = calls[i];
    std::string text =
        call.name + " " + call.Text("cvar") + call.Text("name") + call.Text("command");
    if (call.Find("value")) text += " " + std::to_string(static_cast<int>(call.Number("value")));
    afterLoad.push_back(text);
  }
  EXPECT_EQ(afterLoad,
            (std::vector<std::string>{"UnregisterDrawables ", "executeCommand closemenu tallowmere",
                                      "getCvar display_method_configurable",
                                      "setValue display_method_configurable 0",
                                      "getStringValue goal_messages"}));
  EXPECT_EQ(Plugin().messageSerial, 0u);
  EXPECT_EQ(Plugin().goalMessages, (std::vector<std::string>{"X", "Y"}));

  // The ready timer applies the method once more; still no example anywhere.
  const std::size_t beforeReady = Mark();
  MakeReady();
  EXPECT_TRUE(Plugin().ready);
  EXPECT_EQ(
      CallNamesSince(beforeReady),
      (std::vector<std::string>{"UnregisterDrawables", "executeCommand", "getCvar", "setValue"}));
  EXPECT_TRUE(Calls("LogToChatbox", mark).empty());
}

TEST_F(ConfigFile, BrokenLinesAreSkippedWithWarningsAndTheRestRestored) {
  const std::filesystem::path config = WriteFile("broken.cfg",
                                                 "\xEF\xBB\xBFshow_goal_messages \"0\"\r\n"
                                                 "no_such_variable \"1\"\n"
                                                 "message_scale \"abc\"\n"
                                                 "display_message_method\n"  // shows it
                                                 "\n"
                                                 "   \n"
                                                 "goal_messages \"Kept, \\\"too\\\"\"\r\n"
                                                 "message_position_x 0.25");
  host->Unload();
  host::ConfigRun run;
  std::string error;
  ASSERT_TRUE(host->Start(config, run, error)) << error;

  const std::string file = config.string();
  const std::vector<std::string> expected = {
      file + ":2: skipped: no such command or variable 'no_such_variable'",
      file +
          ":3: skipped: 'abc' is not a number: message_scale takes a number from 0 to 10 (true and "
          "false are 1 and 0); it keeps its value"};
  EXPECT_EQ(run.Warnings(), expected);
  // The host says once how many lines name what it does not have: a game's
  // config names other plugins' variables by the hundred.
  EXPECT_EQ(host->Warnings(),
            (std::vector<std::string>{expected[1],
                                      file + ": 1 line names a variable or command this host "
                                             "does not have, skipped: 'no_such_variable'"}));
  EXPECT_FALSE(*Plugin().showGoalMessages);
  EXPECT_EQ(Text("message_scale"), "5");
  EXPECT_EQ(Plugin().goalMessages, (std::vector<std::string>{"Kept", " \"too\""}));
  EXPECT_EQ(*Plugin().messagePositionX, 0.25f);
}

TEST_F(ConfigFile, AConfigThatCannotBeReadLeavesTheDefaults) {
  host->Unload();
  host::ConfigRun run;
  std::string error;
  EXPECT_FALSE(host->Start(folder_ / "missing.cfg", run, error));
  EXPECT_NE(error.find("missing.cfg"), std::string::npos) << error;
  ASSERT_TRUE(host->IsLoaded());
  EXPECT_EQ(Text("display_message_method"), "Default");
}

namespace {

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace

// The console takes a value only when the file the host writes can hold it.
// A 3 MiB list with quotes and backslashes, typed in a config file without
// quotes, comes back byte for byte; one whose escaped line would pass the
// 4 MiB a line may be is refused with a reason, and after a restart every
// setting, the refused list's old value among them, is still there.
TEST_F(ConfigFile, AThreeMiBListComesBackAndOneTooLongToSaveIsRefused) {
  std::string fits = Repeated("a \"b\\ c, ", (3u << 20) / 9 + 1);
  fits.resize(3u << 20);
  const std::string escapesTooMany = Repeated("\"\\", (3u << 20) / 2);
  Set("message_scale", "2");
  const std::filesystem::path config = WriteFile(
      "large.cfg", "goal_messages " + fits + "\ngame_finished_messages " + escapesTooMany + "\n");
  host::ConfigRun run;
  std::string error;
  ASSERT_TRUE(host->RunConfig(config, run, error)) << error;
  EXPECT_EQ(run.Warnings(),
            std::vector<std::string>{
                config.string() +
                ":2: skipped: game_finished_messages keeps its value: saved, it would be a "
                "config line of 6291481 bytes, over the 4194304 bytes a line may be"});
  // Compared whole, not printed: 3 MiB would drown the report.
  ASSERT_TRUE(Text("goal_messages") == fits);

  Restart();
  EXPECT_TRUE(Text("goal_messages") == fits) << "the 3 MiB list came back byte for byte";
  EXPECT_EQ(Text("game_finished_messages"), "Do some push-ups!,Do some sit-ups!");
  EXPECT_EQ(Text("message_scale"), "2");
}

namespace {

// A host that reads its config file with small limits, so the edges are a
// few bytes apart.
class SmallConfigFile : public ConfigFile {
 protected:
  static constexpr std::size_t kLineBytes = 64;
  // Room for 11 bytes more than the defaults take: enough for a list of
  // goal messages as long as a line allows.
  static constexpr std::size_t kRoom = 11;

  void SetUp() override {
    ConfigFile::SetUp();
    defaultBytes_ = host::ConfigText(host->Cvars()).size();
    host::HostOptions options = OptionsWithConfig();
    options.configLimits = {defaultBytes_ + kRoom, kLineBytes};
    host = std::make_unique<host::SimulatedHost>(options);
    std::string error;
    ASSERT_TRUE(host->Load(error)) << error;
  }

  std::size_t defaultBytes_ = 0;
};

}  // namespace

// `goal_messages "VALUE"` takes 16 bytes beside the value, so 48 are left of
// a line's 64; a double quote or a backslash takes two.
TEST_F(SmallConfigFile, AValueIsTakenOnlyIfItsLineFitsAndThenComesBack) {
  struct Case {
    const char* name;
    std::string typed;
    bool taken;
    std::string value;  // as stored, when taken
  };
  const Case cases[] = {
      {"at the limit", std::string(48, 'a'), true, std::string(48, 'a')},
      {"one byte over", std::string(49, 'a'), false, ""},
      {"quotes at the limit", "ab" + std::string(23, '"'), true, "ab" + std::string(23, '"')},
      {"quotes one byte over", "a" + std::string(24, '"'), false, ""},
      {"backslashes at the limit", std::string(24, '\\'), true, std::string(24, '\\')},
      {"backslashes over", std::string(25, '\\'), false, ""},
      {"typed in quotes at the limit", "\"" + Repeated("\\\"", 24) + "\"", true,
       std::string(24, '"')},
      {"typed in quotes over", "\"" + Repeated("\\\\", 25) + "\"", false, ""},
      // A config file with a NUL byte reads as binary and is refused whole.
      {"a NUL byte", std::string("a\0b", 3), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Text("goal_messages");
    const host::Console::Outcome outcome = host->Execute("goal_messages " + c.typed);
    if (c.taken) {
      EXPECT_EQ(outcome, host::Console::Outcome::Set);
    } else {
      EXPECT_EQ(outcome, host::Console::Outcome::Refused);
      const std::string& reply = host->Cvars().Reply();
      if (c.typed.find('\0') != std::string::npos) {
        EXPECT_EQ(reply,
                  "goal_messages keeps its value: saved, a NUL byte in it would make the "
                  "config file unreadable");
      } else {
        EXPECT_EQ(
            reply.rfind("goal_messages keeps its value: saved, it would be a config line of ", 0),
            0u)
            << reply;
        EXPECT_NE(reply.find("over the 64 bytes a line may be"), std::string::npos);
      }
      EXPECT_EQ(Text("goal_messages"), before);
    }
    Restart();
    EXPECT_EQ(Text("goal_messages"), c.taken ? c.value : before);
  }
}

// The whole file has a limit too: values whose lines each fit may still not
// fit together.
TEST_F(SmallConfigFile, AValueIsTakenOnlyIfTheWholeFileFits) {
  const std::string goals = Text("goal_messages") + std::string(kRoom, '!');
  Set("goal_messages", goals);
  EXPECT_EQ(host::ConfigText(host->Cvars()).size(), defaultBytes_ + kRoom) << "at the limit";
  EXPECT_EQ(host->Execute("game_finished_messages " + Text("game_finished_messages") + "!"),
            host::Console::Outcome::Refused);
  EXPECT_EQ(host->Cvars().Reply(),
            "game_finished_messages keeps its value: saved, it would make the config file " +
                std::to_string(defaultBytes_ + kRoom + 1) + " bytes, over the " +
                std::to_string(defaultBytes_ + kRoom) + " bytes it may be");
  Restart();
  EXPECT_EQ(Text("goal_messages"), goals);
  EXPECT_EQ(Text("game_finished_messages"), "Do some push-ups!,Do some sit-ups!");
}

// A value the console never took can still reach a variable (a plugin sets
// its own): a file the host could not read back is then not written, and
// the old one stays.
TEST_F(SmallConfigFile, AFileThatCouldNotBeReadBackIsNotWritten) {
  struct Case {
    const char* name;
    std::string goals;
    std::string finished;
    const char* errorMentions;
  };
  const Case cases[] = {
      {"a line too long", std::string(49, 'a'), "", "goal_messages would be a line of 65 bytes"},
      {"a file too large", std::string(48, 'a'), "Do some push-ups!,Do some sit-ups!!",
       "the file would be"},
      {"a NUL byte", std::string("a\0b", 3), "",
       "goal_messages holds a NUL byte, which no line may"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(host->WriteConfig(error)) << error;
    const std::string before = ReadConfig();
    SetExactly("goal_messages", c.goals);
    SetExactly("game_finished_messages", c.finished);
    EXPECT_FALSE(host->WriteConfig(error));
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    EXPECT_NE(error.find("the old file is kept"), std::string::npos) << error;
    EXPECT_EQ(ReadConfig(), before);
    EXPECT_FALSE(std::filesystem::exists(host->ConfigFile().string() + ".partial"));
    SetExactly("goal_messages", "");
    SetExactly("game_finished_messages", "");
  }
}
