// The shipped settings page, checked against what the plugin registers, and
// the simulated host's settings window: reading pages, greying, and changes
// that reach the plugin as typed console lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "host_fixture.h"

namespace {

using host::SettingsKind;

// The page is looked for beside the plugin module: a module at build/x.so reads
// build/plugins/settings/tallowmere.set. Moving either one without the other makes the tests that
// read it fail.
std::filesystem::path ShippedPage() {
  return std::filesystem::path(TALLOWMERE_MODULE_PATH).parent_path() / "plugins" / "settings" /
         "tallowmere.set";
}

// The pointer leads into the given page's items, so the page has to outlive it. The first match
// wins, and a variable without a control gives null.
const host::SettingsItem* Control(const host::SettingsPage& page, const std::string& cvar) {
  for (const host::SettingsItem& item : page.items) {
    // The start of a greyed section carries a variable too, but as the condition it is greyed by,
    // not as one a control sets, so it must not count as that variable's control.
    if (item.cvar == cvar && item.kind != SettingsKind::GreyedBegin) return &item;
  }
  return nullptr;
}

class SettingsPageTest : public HostTest {
 protected:
  // Parses the shipped file again instead of taking the host's copy, so a test gets the reader's
  // own result and warnings. The callback looks each name up among the host's variables, so the
  // plugin must have registered its own by then. A failure here is only recorded: the page is
  // returned all the same, perhaps empty.
  host::SettingsPage ReadShipped() {
    host::SettingsPage page;
    std::vector<std::string> warnings;
    EXPECT_TRUE(host::ReadSettingsPage(
        ShippedPage(), [&](const std::string& cvar) { return host->Cvars().Find(cvar) != nullptr; },
        page, warnings));
    // The message after the assertion is evaluated only when it fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    return page;
  }

  // The controls as drawn on a frame with the window open.
  std::map<std::string, host::DrawnControl> Drawn() {
    // Controls are recorded when a frame is rendered, so the order is open, render, close. The
    // record stays readable after the window has closed, and closing it leaves later frames as
    // they were.
    host->Settings().SetOpen(true);
    host->RenderFrame();
    host->Settings().SetOpen(false);
    // Keyed by label, so of two controls with the same label only the later would be kept.
    // EveryControlFitsTheVariableItSets holds the labels of controls that set a variable apart.
    std::map<std::string, host::DrawnControl> drawn;
    for (const host::DrawnControl& control : host->Settings().LastDrawn()) {
      drawn[control.label] = control;
    }
    return drawn;
  }
};

TEST_F(SettingsPageTest, TheShippedPageLoadsWithoutWarnings) {
  EXPECT_TRUE(host->Warnings().empty()) << host->Warnings().front();
  const std::vector<host::SettingsPage> pages = host->Settings().Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].label, "Tallowmere");
  EXPECT_FALSE(ReadShipped().items.empty());
}

// On the smallest screen a player plays on, 640x480, the shipped page reads
// whole: every control and its label within the page, none cut at its edge
// ("Goal reminde") nor below it.
TEST_F(SettingsPageTest, ThePageReadsWholeAt640x480) {
  for (const Vector2 screen : {Vector2{640, 480}, Vector2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.X) + "x" + std::to_string(screen.Y));
    host->SetScreen(screen);
    const std::map<std::string, host::DrawnControl> drawn = Drawn();
    // Without a lower bound, a page that drew nothing would pass the loop below, which has a
    // failure to report only for controls it sees.
    ASSERT_GE(drawn.size(), 15u);
    for (const auto& [label, control] : drawn) {
      // Ending exactly on the edge still counts as whole; one step past it counts as cut.
      EXPECT_LE(control.maxX, control.clipMaxX) << label << " is cut at the page's right edge";
      EXPECT_LE(control.maxY, control.clipMaxY) << label << " is below the page's bottom";
    }
  }
}

// Every control, with the variable, component, range and entries it must
// have; the variables are those the plugin registers for the player.
TEST_F(SettingsPageTest, EveryControlFitsTheVariableItSets) {
  // What the page must offer for one variable. The values stay empty for anything but a combo, and
  // greyedByMethod marks the layout sliders, which have no use when the chosen method has no
  // layout of its own.
  struct Expected {
    const char* cvar;
    SettingsKind kind;
    std::vector<std::string> values;  // combo entries' values, in order
    bool greyedByMethod;
  };
  // Rows are looked up by variable, so their order is free, but a combo's values must stand in the
  // order the page lists them.
  const Expected expected[] = {
      {"show_goal_messages", SettingsKind::Checkbox, {}, false},
      {"show_game_finished_messages", SettingsKind::Checkbox, {}, false},
      {"combine_messages", SettingsKind::Checkbox, {}, false},
      {"pick_message_method", SettingsKind::Combo, {"Random", "Indexed"}, false},
      {"display_message_method",
       SettingsKind::Combo,
       {"Default", "NewDefault", "Notification", "Chat"},
       false},
      {"message_scale", SettingsKind::FloatSlider, {}, true},
      {"message_position_x", SettingsKind::FloatSlider, {}, true},
      {"message_position_y", SettingsKind::FloatSlider, {}, true},
      {"message_anchor_x", SettingsKind::FloatSlider, {}, true},
      {"message_anchor_y", SettingsKind::FloatSlider, {}, true},
      {"goal_messages", SettingsKind::TextBox, {}, false},
      {"game_finished_messages", SettingsKind::TextBox, {}, false},
  };
  const host::SettingsPage page = ReadShipped();

  std::map<std::string, host::Call> registered;
  // Built from the recorded registration calls, so the page is held against what the plugin really
  // asked for. A name registered twice would keep its later call.
  for (const host::Call& call : Calls("registerCvar")) registered[call.Text("name")] = call;
  std::set<std::string> saved;
  for (const auto& [name, call] : registered) {
    // A nonzero flagB picks out the variables that must have a control. A variable the plugin
    // drives by itself, such as display_method_configurable, has to be registered without it or
    // the comparison of the two sets below fails.
    if (call.Number("flagB") != 0.0) saved.insert(name);
  }
  std::set<std::string> covered;
  for (const Expected& want : expected) {
    SCOPED_TRACE(want.cvar);
    covered.insert(want.cvar);
    const host::SettingsItem* item = Control(page, want.cvar);
    // Stops the test here, since the item is dereferenced on the next line.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, want.kind);
    EXPECT_FALSE(item->label.empty());
    // Checked before the lookup by index, which would otherwise insert an empty call for a missing
    // name and hide the real cause behind odd numbers.
    ASSERT_TRUE(registered.count(want.cvar));
    const host::Call& call = registered[want.cvar];
    if (want.kind == SettingsKind::FloatSlider) {
      // Both flags are checked as well as the ends, so a slider cannot stand for a variable
      // registered without limits.
      EXPECT_EQ(call.Number("hasMin"), 1.0);
      EXPECT_EQ(call.Number("hasMax"), 1.0);
      // The ends must match exactly, with no tolerance: a slider reaching further than its
      // variable would offer values that get clamped, and a shorter one would keep part of the
      // range from the player.
      EXPECT_EQ(item->min, call.Number("min"));
      EXPECT_EQ(item->max, call.Number("max"));
    }
    if (want.kind == SettingsKind::Checkbox) {
      // A checkbox sends 0 or 1, so its variable must take just that range.
      EXPECT_EQ(call.Number("min"), 0.0);
      EXPECT_EQ(call.Number("max"), 1.0);
    }
    // For a control that is no combo both lists are empty, so this also catches entries where none
    // belong.
    std::vector<std::string> values;
    for (const host::ComboOption& option : item->options) values.push_back(option.value);
    EXPECT_EQ(values, want.values);
    // The list names the variables of the sections around the control. It must match whole, so a
    // slider outside the section fails, and so does a checkbox that has slipped into it.
    const std::vector<std::string> greyedBy =
        want.greyedByMethod ? std::vector<std::string>{"display_method_configurable"}
                            : std::vector<std::string>{};
    EXPECT_EQ(item->greyedBy, greyedBy);
  }
  // Each name in the table has been found on the page by now. A new saved variable therefore needs
  // a control on the page, a row in the table and a new count on the next line.
  EXPECT_EQ(covered, saved) << "the page sets exactly the player's twelve variables";
  EXPECT_EQ(covered.size(), 12u);
  EXPECT_EQ(Control(page, "display_method_configurable"), nullptr)
      << "only greys, never set by the player";

  std::set<std::string> labels;
  for (const host::SettingsItem& item : page.items) {
    // Only controls that set a variable are compared. Separators and other items without one may
    // repeat a label or have none.
    if (!item.cvar.empty() && item.kind != SettingsKind::GreyedBegin) {
      EXPECT_TRUE(labels.insert(item.label).second) << "labels find controls: " << item.label;
    }
  }
}

TEST_F(SettingsPageTest, LayoutIsGreyedExactlyForMethodsWithoutLayout) {
  MakeReady();
  // The player sets display_message_method, but the section is greyed by
  // display_method_configurable, so this checks that the plugin keeps the second in step with the
  // first. The lower-case row asks the same of a name typed in another case.
  const std::pair<const char*, bool> methods[] = {{"Default", true},
                                                  {"NewDefault", true},
                                                  {"Notification", false},
                                                  {"Chat", false},
                                                  {"chat", false}};
  for (const auto& [method, layoutLive] : methods) {
    SCOPED_TRACE(method);
    Set("display_message_method", method);
    // Drawn() renders a new frame, so the live flags are those after the change of method.
    const auto drawn = Drawn();
    for (const char* label : {"Text size", "Across the screen", "Down the screen",
                              "Align left to right", "Align top to bottom"}) {
      ASSERT_TRUE(drawn.count(label)) << label;
      EXPECT_EQ(drawn.at(label).live, layoutLive) << label;
    }
    // These two stand outside the section and must stay live for each method. If the method's own
    // control were greyed, a player who chose the chat could not choose his way back.
    EXPECT_TRUE(drawn.at("Show reminders as").live);
    EXPECT_TRUE(drawn.at("Goal reminders").live);
  }
}

// Operating each control types one console line, which the plugin sees as
// it sees typed text; a greyed or unknown control types nothing.
TEST_F(SettingsPageTest, OperatingControlsTypesConsoleLines) {
  MakeReady();
  struct Case {
    const char* label;
    const char* value;  // null: no value
    const char* line;   // null: refused
  };
  // The cases share one host and run in order, each starting from what the earlier ones left. The
  // last row is refused only because the row before it has switched to the chat, which greys the
  // layout controls, so rows cannot be moved freely. Combos are operated by the label shown: "In
  // turn" sends Indexed, while "Indexed" itself is refused.
  const Case cases[] = {
      {"Remind me after goals", "off", "show_goal_messages \"0\""},
      {"Remind me after goals", "1", "show_goal_messages \"1\""},
      {"Remind me after goals", "yes", nullptr},
      {"Pick reminders", "In turn", "pick_message_method \"Indexed\""},
      {"Pick reminders", "Indexed", nullptr},
      {"Text size", "12", "message_scale \"10\""},
      // As the console takes them: an infinity clamps, a NaN is refused.
      {"Text size", "inf", "message_scale \"10\""},
      {"Text size", "nan", nullptr},
      {"Text size", "2.5", "message_scale \"2.5\""},
      {"Text size", "big", nullptr},
      {"Across the screen", "-1", "message_position_x \"0\""},
      {"Goal reminders", " A, \"B\",", "goal_messages \" A, \\\"B\\\",\""},
      {"Goal reminders", nullptr, nullptr},
      {"Nothing of the sort", "1", nullptr},
      {"Show reminders as", "A chat line", "display_message_method \"Chat\""},
      {"Text size", "3", nullptr},  // greyed now
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + (c.value ? c.value : "(none)"));
    // A new queue for each case, so the lines drained below come from this case alone.
    host::ConsoleLineQueue queue;
    std::string error;
    // Whether a value was given is passed apart from its text, because a missing one arrives here
    // as an empty string, which a text box could also be given on purpose.
    const bool done = host->Settings().Operate(c.label, c.value != nullptr, c.value ? c.value : "",
                                               host->ShownSettingsValues(), queue, error);
    const std::vector<std::string> lines = queue.Drain();
    if (!c.line) {
      EXPECT_FALSE(done);
      EXPECT_FALSE(error.empty());
      // A refusal must leave nothing queued, or half an operation would still reach the plugin.
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_TRUE(done) << error;
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    // Run as typed, so the later cases see the change.
    for (const std::string& line : lines) host->Execute(line);
  }
  EXPECT_EQ(*Plugin().displayMessageMethod, "Chat");
  // 2.5 comes from the last accepted "Text size" row. The two that clamped to 10 came earlier, and
  // the refused "big" and greyed "3" after it must have left no trace.
  EXPECT_EQ(*Plugin().messageScale, 2.5f);
}

// Runs a host on a settings folder of its own that starts empty, so each test decides which pages
// exist. Pages written by a test are seen only after cl_settings_refreshplugins, as the host has
// loaded before they are there.
class SettingsFolderTest : public HostTest {
 protected:
  // Replaces the SetUp of HostTest without calling it: the host is built here, from the usual
  // options with the settings folder and the config file changed.
  void SetUp() override {
    std::random_device random;
    // Two random numbers in the name keep tests that run at the same time out of each other's
    // folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-settings-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    host::HostOptions options = Options();
    options.settingsFolder = folder_;
    // A page's button may write the config file: keep it out of the folder
    // other tests running beside this one use.
    options.configFile = folder_ / "config.cfg";
    host = std::make_unique<host::SimulatedHost>(options);
    std::string error;
    ASSERT_TRUE(host->Load(error)) << error;
  }
  void TearDown() override {
    // The host goes before the folder does, since its config file and pages lie in there.
    host.reset();
    // With an error code, a folder that cannot be removed does not throw out of the teardown and
    // fail a test that passed.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Returns the path as the warnings spell it, to build the expected texts from. Binary mode keeps
  // each newline a single byte on Windows too, which the size limits depend on, and the temporary
  // stream closes within its statement, so the file is complete on return.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }
  std::filesystem::path folder_;
};

// Each bad line is a warning naming the file and line; the page keeps its
// good lines and draws.
TEST_F(SettingsFolderTest, MalformedLinesAreSkippedWithWarnings) {
  const std::string file = Write("broken.set",
                                 "Broken page\n"
                                 "1|Good box|show_goal_messages\n"
                                 "14|Too far|show_goal_messages\n"
                                 "x|Not a number\n"
                                 "1|Missing variable\n"
                                 "4|Scale|message_scale|zero|10\n"
                                 "4|Backwards|message_scale|10|0\n"
                                 "5|Not finite|message_scale|0|inf\n"
                                 "1|Unknown|no_such_variable\n"
                                 "6|Combo|pick_message_method|Random\n"
                                 "8|extra\n"
                                 "11\n"
                                 "0|Button|\n"
                                 "\n"
                                 "10|display_method_configurable\n"
                                 "13|Colour|some_colour\n"
                                 "5|Whole size|message_scale|0|10\n"
                                 "9|Scale is $message_scale$, $none$ stays\n");
  host->Execute("cl_settings_refreshplugins");
  const std::vector<std::string> expected = {
      file + ":3: unknown component ID '14' (0 to 13)",
      file + ":4: unknown component ID 'x' (0 to 13)",
      file + ":5: component 1 needs 2 fields, not 1",
      file + ":6: 'zero' to '10' is not a range of numbers",
      file + ":7: the range 10 to 0 runs backwards",
      file + ":8: '0' to 'inf' is not a range of numbers",
      file + ":9: unknown variable 'no_such_variable'",
      file + ":10: combo option 'Random' is not label@value",
      file + ":11: component 8 takes 0 fields, not 1",
      file + ":12: 11 ends no greyed section (no 10 open)",
      file + ":13: the button runs no command",
      file + ":15: section greyed by display_method_configurable never ends (no 11)",
  };
  EXPECT_EQ(host->Warnings(), expected);

  const std::vector<host::SettingsPage> pages = host->Settings().Pages();
  ASSERT_EQ(pages.size(), 1u);
  host->Settings().SetOpen(true);
  host->RenderFrame();
  std::vector<std::string> drawn;
  for (const host::DrawnControl& control : host->Settings().LastDrawn()) {
    drawn.push_back(control.label);
  }
  // The two controls and the text after the unended section are still drawn, so a missing 11 does
  // not cost the rest of the page. In the text, a known variable gives way to its value and an
  // unknown one stays as written, dollars included.
  EXPECT_EQ(drawn, (std::vector<std::string>{"Good box", "Colour", "Whole size",
                                             "Scale is 5, $none$ stays"}));
}

// A slider's ends must be a range its control can hold: an integer
// slider's whole numbers, and no end beyond what Dear ImGui's sliders take.
// The rest are refused; a slider just inside the limits draws.
TEST_F(SettingsFolderTest, SliderEndsItsControlCannotHoldAreRefused) {
  // Components 3 and 5 take whole numbers, 2 and 4 fractions too. "Widest whole" ends exactly on
  // 1000000000 either way, so the limit itself is allowed. " 2 " and "1e1" show that spaces around
  // a number and exponents are read: they are the whole numbers 2 and 10.
  const std::string file = Write("sliders.set",
                                 "Sliders\n"
                                 "5|Fractional|message_scale|0.5|0.7\n"
                                 "3|Fractional range|message_scale|0|9.5\n"
                                 "5|Huge whole|message_scale|0|1e30\n"
                                 "3|Huge range|message_scale|-3e9|0\n"
                                 "4|Huge float|message_scale|-3e38|3e38\n"
                                 "2|Huge float range|message_scale|0|1.5e9\n"
                                 "5|Widest whole|message_scale|-1000000000|1000000000\n"
                                 "3|Whole range|message_scale| 2 |1e1\n"
                                 "4|Fractional float|message_scale|0.5|0.7\n");
  host->Execute("cl_settings_refreshplugins");
  const std::string notWhole = " of a whole-number slider has an end that is not whole";
  const std::string tooFar = " reaches past the slider's limit of 1000000000 either side of 0";
  // The texts repeat the ends as the page wrote them, "1e30" and not its digits written out, so
  // the author can find them in the file.
  const std::vector<std::string> expected = {
      file + ":2: the range 0.5 to 0.7" + notWhole,  file + ":3: the range 0 to 9.5" + notWhole,
      file + ":4: the range 0 to 1e30" + tooFar,     file + ":5: the range -3e9 to 0" + tooFar,
      file + ":6: the range -3e38 to 3e38" + tooFar, file + ":7: the range 0 to 1.5e9" + tooFar,
  };
  EXPECT_EQ(host->Warnings(), expected);
  host->Settings().SetOpen(true);
  host->RenderFrame();
  std::vector<std::string> drawn;
  for (const host::DrawnControl& control : host->Settings().LastDrawn()) {
    drawn.push_back(control.label);
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"Widest whole", "Whole range", "Fractional float"}));
}

// A page over its limits, or a device such as /dev/zero (endless), is left
// out with the reason; the other pages stand.
TEST_F(SettingsFolderTest, APageOverItsLimitsIsLeftOut) {
  Write("a.set", "First\n1|Box|combine_messages\n");
  // The two bytes of "9|" come on top of a full line's worth of x, so this line is 65538 bytes,
  // two over the limit.
  const std::string longLine =
      Write("b.set", "Long\n9|" + std::string(host::kMaxSettingsLineBytes, 'x') + "\n");
  const std::string large = Write(
      "c.set", "Large\n" + std::string(host::kMaxSettingsPageBytes, '\n') + "9|never shown\n");
  std::vector<std::string> expected = {
      longLine + ":2: this line is longer than the 65536 bytes a line may be",
      large + ":" + std::to_string(host::kMaxSettingsPageBytes - 4) +
          ": the settings page is larger than the 1048576 bytes a settings page may be",
  };
#ifndef _WIN32
  // The link is judged by what it points to. The refusal has to come from the kind of file, as a
  // reader waiting for the end of this one would not finish.
  std::filesystem::create_symlink("/dev/zero", folder_ / "d.set");
  expected.push_back((folder_ / "d.set").string() +
                     ": cannot be read: it is a character device, and only a regular file is read");
#endif
  host->Execute("cl_settings_refreshplugins");
  EXPECT_EQ(host->Warnings(), expected);
  const std::vector<host::SettingsPage> pages = host->Settings().Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].label, "First");

  std::string error;
  // The host goes on past a bad page and warns of each, whereas this check answers for the whole
  // folder with one reason.
  EXPECT_FALSE(host::SettingsFolderFits(folder_, error));
  EXPECT_EQ(error, expected[0]) << "the first page over its limits, by file name";
  std::filesystem::remove(folder_ / "b.set");
  std::filesystem::remove(folder_ / "c.set");
  // Where the link was not made, on Windows, removing it does nothing: remove returns false for a
  // missing path and does not throw.
  std::filesystem::remove(folder_ / "d.set");
  EXPECT_TRUE(host::SettingsFolderFits(folder_, error)) << error;
}

// The components without fields, bare and with a bar after the ID, as the
// host's own pages write them: the same components, and a barred 11 ends its
// section as a bare one does.
TEST_F(SettingsFolderTest, FieldlessComponentsReadWithOrWithoutTheirBar) {
  // Two sections are greyed by the same variable, one ended by a bare 11 and one by "11|". The box
  // after them shows whether the second really ended: if not, it would count as greyed as well.
  Write("spellings.set",
        "Both spellings\n"
        "8\n"
        "8|\n"
        "7\n"
        "7|\n"
        "10|display_method_configurable\n"
        "1|Inside bare|combine_messages\n"
        "11\n"
        "10|display_method_configurable\n"
        "1|Inside barred|show_goal_messages\n"
        "11|\n"
        "1|Outside|show_game_finished_messages\n");
  host->Execute("cl_settings_refreshplugins");
  EXPECT_TRUE(host->Warnings().empty()) << host->Warnings().front();

  const std::vector<host::SettingsPage> pages = host->Settings().Pages();
  ASSERT_EQ(pages.size(), 1u);
  std::vector<SettingsKind> kinds;
  for (const host::SettingsItem& item : pages[0].items) kinds.push_back(item.kind);
  // Each pair of spellings must give two items of one kind, so a bar neither adds an empty field
  // nor drops the component.
  EXPECT_EQ(kinds, (std::vector<SettingsKind>{
                       SettingsKind::Separator, SettingsKind::Separator, SettingsKind::SameLine,
                       SettingsKind::SameLine, SettingsKind::GreyedBegin, SettingsKind::Checkbox,
                       SettingsKind::GreyedEnd, SettingsKind::GreyedBegin, SettingsKind::Checkbox,
                       SettingsKind::GreyedEnd, SettingsKind::Checkbox}));
  const std::vector<std::string> greyed = {"display_method_configurable"};
  EXPECT_EQ(Control(pages[0], "combine_messages")->greyedBy, greyed);
  EXPECT_EQ(Control(pages[0], "show_goal_messages")->greyedBy, greyed);
  EXPECT_TRUE(Control(pages[0], "show_game_finished_messages")->greyedBy.empty());
}

TEST_F(SettingsFolderTest, RefreshReadsTheFolderAgain) {
  EXPECT_TRUE(host->Settings().Pages().empty());
  // The second page by name is written first, so the order checked below comes from the file names
  // and not from when the files were made.
  Write("b.set", "Second\n1|Box|combine_messages\n");
  Write("a.set", "First\n0|Save now|writeconfig\n");
  // Only .set files are pages: this one must add no page and, as checked at the end, no warning.
  Write("notes.txt", "Not a page\n");
  EXPECT_EQ(host->Execute("cl_settings_refreshplugins"), host::Console::Outcome::Command);
  const std::vector<host::SettingsPage> pages = host->Settings().Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].label, "First");
  EXPECT_EQ(pages[1].label, "Second");
  EXPECT_TRUE(host->Warnings().empty());
}

// The window opens on the plugin's own page wherever the folder's order puts
// it, keeps the page a player chose across a refresh, and a page is chosen by
// its title.
TEST_F(SettingsFolderTest, OpensOnThePluginsPageAndAPageIsChosenByTitle) {
  Write("another.set", "Another plugin\n1|Box|combine_messages\n");
  Write("tallowmere.set", "Tallowmere\n1|Box|combine_messages\n");
  host->Execute("cl_settings_refreshplugins");
  ASSERT_EQ(host->Settings().Pages().size(), 2u);
  // "another.set" sorts before "tallowmere.set", so a window that simply opened on the first page
  // would show the wrong one.
  EXPECT_EQ(host->Settings().Pages()[0].label, "Another plugin") << "the folder's order";
  EXPECT_EQ(host->Settings().SelectedPage(), "Tallowmere");

  std::string error;
  ASSERT_TRUE(host->SelectSettingsPage("Another plugin", error)) << error;
  EXPECT_EQ(host->Settings().SelectedPage(), "Another plugin");
  // The refresh reads the pages anew, so the choice has to survive the list being replaced instead
  // of falling back to the plugin's own page.
  host->Execute("cl_settings_refreshplugins");
  EXPECT_EQ(host->Settings().SelectedPage(), "Another plugin");

  // Titles are matched with their case: "tallowmere" is the file's name without its ending, not
  // the title "Tallowmere". A refused choice leaves the selected page as it was.
  EXPECT_FALSE(host->SelectSettingsPage("tallowmere", error));
  EXPECT_EQ(error, "no settings page 'tallowmere'; the pages are 'Another plugin', 'Tallowmere'");
  EXPECT_EQ(host->Settings().SelectedPage(), "Another plugin");
}

// What a page's control did is on the record: a slider typed past its end,
// infinitely far among them, notes the value it became, and a button that
// runs a console command notes the console's answer, a plugin unloaded
// among them.
TEST_F(SettingsFolderTest, ControlsSayWhatTheyDid) {
  Write("a.set", "Page\n4|Text size|message_scale|0|10\n0|Unload|plugin unload\n");
  host->Execute("cl_settings_refreshplugins");
  std::vector<std::string> remarks;
  host->OnRemark([&](const std::string& remark) { remarks.push_back(remark); });
  std::string error;
  ASSERT_TRUE(host->OperateSettings("Text size", true, "inf", error)) << error;
  ASSERT_TRUE(host->OperateSettings("Text size", true, "-inf", error)) << error;
  // A button takes no value, hence false and an empty text. Unlike Settings().Operate, which only
  // queues the line, this call has run it by the time it returns, so the plugin is already gone on
  // the next line.
  ASSERT_TRUE(host->OperateSettings("Unload", false, "", error)) << error;
  EXPECT_FALSE(host->IsLoaded());
  const std::vector<std::string> expected{"settings: \"Text size\" inf \u2192 10 (its maximum)",
                                          "settings: \"Text size\" -inf \u2192 0 (its minimum)",
                                          "console: plugin unloaded"};
  EXPECT_EQ(remarks, expected);
}

TEST(SettingsText, VariablesBetweenDollarsShowTheirValues) {
  // Returning false marks a variable as unknown. The value holds a dollar itself, to show that
  // text put in is not searched for variables again.
  const auto valueOf = [](const std::string& cvar, std::string& value) {
    if (cvar != "a") return false;
    value = "1$2";
    return true;
  };
  // In "$ $a$" the first two dollars enclose a single space, which is no variable, so they stay,
  // and the second of them must still be free to open "$a$": the result is "$ 1$2". A dollar
  // without a partner and an empty pair stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"}, {"$a$", "1$2"},     {"x $a$ y $a$", "x 1$2 y 1$2"},
      {"$b$", "$b$"},     {"$ $a$", "$ 1$2"}, {"cost $5", "cost $5"},
      {"$$", "$$"},       {"$a", "$a"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(host::SubstituteVariables(text, valueOf), shown) << text;
  }
}

}  // namespace
