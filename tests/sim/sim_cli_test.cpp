// The real tallowmere-sim program: exit status and messages for the ways a
// run can go wrong, and clean output when it goes right.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#if TALLOWMERE_HOST_PICTURES
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "screenshot.h"
#include "sim_harness.h"

// Starts the built tallowmere-sim program as a child process and checks its exit status, what it
// wrote on its two output streams, and the files it made or left alone. Tests write their inputs
// into the fixture's temporary folder and hand an argument list to Run, which goes through
// RunProgram and comes back with an Outcome to compare with the expected messages. Tests of
// refusals also look at the folder afterwards, since a refused run must leave it unchanged. Runs
// within one test share that folder and reuse its stdout.txt and stderr.txt, so an Outcome carries
// the text itself.
extern char** environ;

namespace {

// The defaults describe a program that never started. RunProgram returns them unchanged when the
// spawn fails, so a caller that checks `exited` or `status` fails as well.
struct Outcome {
  bool exited = false;  // false: killed by a signal, a crash
  // The exit code, 0 to 255, when `exited` is true. Otherwise -1, which no exit code can equal.
  int status = -1;
  // Left empty when the caller sent standard output to a file of its own choice.
  std::string out;
  std::string err;
};

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". An empty `part` would match at each position, the end included.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Reads the bytes as they are. A file that cannot be opened gives an empty string, the same as an
// empty file, so a test that must tell the two apart has to ask whether the file exists.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// GoogleTest makes a new fixture object for each test, so `folder_` is made anew for each one,
// while several runs inside one test see what the earlier ones left behind.
class SimProgramTest : public ::testing::Test {
 protected:
  // Standard output goes to a file unless `output` names another, such as
  // /dev/full.
  Outcome Run(const std::vector<std::string>& arguments, const std::string& output = "") {
    // TALLOWMERE_SIM_PATH has to be defined by the build as the program's path; no search along
    // PATH is done for it.
    return RunProgram(TALLOWMERE_SIM_PATH, arguments, output);
  }

  // Starts `program`, waits for it to end and only then reads what it wrote. Its output goes to
  // files and not to pipes: nobody reads while the child runs, and a child that filled a pipe
  // would block for good.
  Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& output = "") {
    const std::filesystem::path out =
        output.empty() ? folder_.Path() / "stdout.txt" : std::filesystem::path(output);
    const std::filesystem::path err = folder_.Path() / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC matters because a test may run the program several times: without it, the tail of a
    // longer earlier output would follow a shorter new one. The mode 0644 counts only when the
    // file is created.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With standard input on /dev/null, a read from it ends at once and cannot wait for someone at
    // the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // By convention the program's own name comes first in the argument list. The arguments are
    // copied because posix_spawn takes pointers to non-const characters, which the caller's const
    // strings cannot give.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `all`, so `all` must neither grow nor go away before
    // the spawn. The null pointer pushed last marks the end of the list.
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    Outcome outcome;
    // posix_spawn returns the error number itself, 0 for success, and does not report through -1.
    // Passing `environ` gives the child the test's own environment.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // Released before the result is looked at, so the early return below needs no cleanup of its
    // own.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // FAIL and the ASSERT macros return without a value and cannot be used in a function that
      // returns an Outcome, so the failure is recorded and the return is written out.
      ADD_FAILURE() << "cannot start " << argv[0];
      return outcome;
    }
    int status = 0;
    // `status` receives a packed word, not the exit code. WEXITSTATUS means something only when
    // WIFEXITED holds, which is why a child killed by a signal is given -1 below.
    waitpid(child, &status, 0);
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
    // An output named by the caller is not read back. For /dev/full that would never end, as
    // reading that device gives NUL bytes without limit.
    if (output.empty()) outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
  }

  // Writes `text` to a file under the test's folder, replacing one of the same name, and returns
  // its path as a program argument. `name` may have a folder in it, but that folder must exist
  // already. The stream is a temporary that closes at the end of its statement, so the text is in
  // the file before a child is started.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_.Path() / name;
    std::ofstream(path) << text;
    return path.string();
  }

  TemporaryFolder folder_;
};

// Every failure is a message on standard error and a status, never a crash.
TEST_F(SimProgramTest, FailuresExplainThemselvesWithTheirStatus) {
  const std::string badLine = Write("bad_line.scenario", "wait 1\n# fine\njump 3\n");
  const std::string badEvent = Write("bad_event.scenario", "wait 1\nevent penalty\n");
  const std::string takesShots = Write("shot.scenario", "wait 0.1\nshot a.png\n");
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  // The step takes the plugin away again, so a preview played after this scenario has none to
  // show.
  const std::string unloads = Write("unloads.scenario", "wait 0.1\n> plugin unload\n");
  // Each side is exactly the largest a screen may have, so the scenario itself is valid, and only
  // the preview's own limit on the size of a picture can refuse it.
  const std::string huge = Write("huge.scenario", "screen 16384x16384\nwait 0.1\n");
  // Neither wait is too long by itself; their sum is. At 1000 frames per second, 3600.5 seconds
  // make 3600500 frames, 500 more than the 3600000 a run may draw. At the default 60 they would
  // make 216030 and pass.
  const std::string long_ = Write("long.scenario", "wait 3600\nwait 0.5\n");
  // Choosing Chat first is what greys out the text size control. The settings step is well formed,
  // so it fails only while the scenario plays, and the run ends with 1 and not with 2.
  const std::string greyed =
      Write("greyed.scenario",
            "wait 1.5\n> display_message_method Chat\nsettings set \"Text size\" 3\nwait 0.1\n");
  // Two steps fail here, and the expected message counts 2: the run has to go on after the first
  // failure to reach the second.
  const std::string noPage =
      Write("no_page.scenario", "settings page \"Nope\"\nsettings set \"Nope\" 1\nwait 0.1\n");
  // The two cases with settings steps do play to their end and write files, so they get a folder
  // of their own, apart from the paths that must not exist afterwards.
  const std::string settingsOut = (folder_.Path() / "settings-out").string();
  const std::string missing = (folder_.Path() / "missing.scenario").string();
  const std::string noFolder = (folder_.Path() / "no" / "such" / "t.jsonl").string();

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // In this table 2 goes with a run refused for what it was given, such as an option, a step, a
    // size or a device as input. 1 goes with a file or folder that could not be read or made, and
    // with a failure while playing.
    int status;
    // Only a part of the message, so the rest of standard error may hold more.
    std::string errorMentions;
    bool needsPictures = false;
  };
  // Several cases sit just past a limit: a screen 16385 wide where 16384 is the most, and an
  // option of two dashes and 4000 letters, which the message must cut short and count as 4002
  // bytes.
  const Case cases[] = {
      {"bad line", {badLine}, 2, badLine + ":3: unknown step 'jump'"},
      {"unknown event", {badEvent}, 2, badEvent + ":2: unknown event 'penalty'"},
      {"missing scenario", {missing}, 1, "cannot read scenario '" + missing + "'"},
      {"scenario is a folder", {folder_.Path().string()}, 1, "it is a folder"},
      {"transcript in a missing folder",
       {"--transcript", noFolder, plain},
       1,
       "cannot write transcript '" + noFolder + "'"},
      {"output folder is a file", {"--out", plain, takesShots}, 1, "as the output folder"},
      {"output folder cannot be made",
       {"--out", plain + "/pictures", takesShots},
       1,
       "as the output folder"},
      {"preview without the plugin",
       {"--preview", "--out", (folder_.Path() / "previews").string(), unloads},
       1,
       unloads + ": --preview needs the plugin loaded",
       true},
      {"no scenario", {}, 2, "no scenario file given"},
      {"screen too large",
       {"--screen", "16385x10", plain},
       2,
       "--screen: '16385x10' is not a screen size"},
      {"preview screen too large to picture",
       {"--preview", "--screen", "9000x9000", "--out", (folder_.Path() / "huge-previews").string()},
       2,
       "a picture of 9000x9000 is larger than a shot may be"},
      {"unknown option", {"--colour", plain}, 2, "unknown option '--colour'"},
      {"missing config", {"--config", missing, plain}, 1, "cannot read config '" + missing},
      {"config is a folder", {"--config", folder_.Path().string(), plain}, 1, "cannot read config"},
      {"option after the file", {plain, "--frames"}, 2, "options go before it"},
      {"option without its value", {"--transcript"}, 2, "--transcript needs a value"},
      {"zero frame rate", {"--fps", "0", plain}, 2, "--fps takes a whole number"},
      {"frame rate not a number", {"--fps", "fast", plain}, 2, "--fps takes a whole number"},
      {"frames without a transcript", {"--frames", plain}, 2, "give --transcript FILE too"},
      {"endless scenario",
       {"/dev/zero"},
       2,
       "cannot read scenario '/dev/zero': it is a character device, and only a regular file is "
       "read"},
      {"endless config",
       {"--config", "/dev/zero", plain},
       2,
       "tallowmere-sim: cannot read config '/dev/zero': it is a character device"},
      {"preview larger than a picture may be",
       {"--preview", "--out", (folder_.Path() / "huge-previews").string(), huge},
       2,
       "a picture of 16384x16384 is larger than a shot may be"},
      {"long option", {"--" + std::string(4000, 'o'), plain}, 2, "...' (4002 bytes)"},
      // Played to the end, then a failure.
      {"settings step on a greyed control",
       {"--out", settingsOut, greyed},
       1,
       "tallowmere-sim: 1 settings step could not be done (a control greyed out or not there, "
       "a page not there) (each is an error on the timeline)\n"},
      {"settings steps on what is not there",
       {"--out", settingsOut, noPage},
       1,
       "2 settings steps could not be done"},
      {"waits longer than a run may be",
       {"--fps", "1000", long_},
       2,
       "tallowmere-sim: " + long_ +
           ": the scenario waits 3600.5 seconds in all, 3600500 frames at 1000 frames per "
           "second; a run draws at most 3600000 frames (an hour at 1000 frames per second)\n"},
  };
  // Names of the cases left out are gathered here, so that the others still run and the skip is
  // reported once, at the end.
  std::string needPictures;
  for (const Case& c : cases) {
    // Without pictures a preview stops at that, before it could find the
    // plugin missing.
    if (c.needsPictures && !sim::ScreenshotComposer::Available()) {
      needPictures += std::string(needPictures.empty() ? "" : ", ") + c.name;
      continue;
    }
    SCOPED_TRACE(c.name);
    const Outcome outcome = Run(c.arguments);
    // A crash ends the whole test at this case, while a wrong status or message is recorded and
    // the next case still runs.
    ASSERT_TRUE(outcome.exited) << "crashed";
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.err.find(c.errorMentions), std::string::npos) << outcome.err;
  }
  // A bad scenario stops before anything plays: no pictures, no timeline.
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "out"));
  // Two cases name this folder for pictures that are too large. Both must be refused before the
  // folder is made.
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "huge-previews"));
  // This scenario was also given as the value of --out, so a program that wrote there would have
  // destroyed it.
  EXPECT_EQ(ReadFile(plain), "wait 0.1\n") << "the scenario was overwritten";
  // Comes after all the checks on purpose: skipping returns from the test at once. A failure
  // recorded earlier still makes the test fail, not skip.
  if (!needPictures.empty()) {
    GTEST_SKIP() << "not run: " << needPictures << "; "
                 << sim::ScreenshotComposer::WhyUnavailable();
  }
}

// A file given to read is never written, nor one output over another,
// however the two are spelled or linked: the run is refused with status 2
// before anything is written, and every input keeps its bytes.
TEST_F(SimProgramTest, NoFileGivenToReadIsWrittenAndNoOutputOverAnother) {
  const std::filesystem::path root = folder_.Path();
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  const std::string shoots = Write("shoots.scenario", "wait 0.1\nshot t.png\n");
  // Compared byte for byte at the end, so even a file written again with the same settings but
  // without its comment line would be noticed.
  const std::string players = "goal_messages \"Stand up!\"\n// a comment\nbind F1 \"x\"\n";
  const std::string mine = Write("mine.cfg", players);
  for (const char* folder : {"given", "hard", "soft", "shot", "old"}) {
    std::filesystem::create_directories(root / folder);
  }
  std::ofstream(root / "given" / "config.cfg") << players;
  // A hard link is a second name for the same file and has no target to follow, so comparing
  // resolved paths would not find it. The symbolic link made next does resolve to `mine`. The two
  // need different ways to be recognised, so each has its case.
  std::filesystem::create_hard_link(mine, root / "hard" / "config.cfg");
  std::filesystem::create_symlink(mine, root / "soft" / "config.cfg");
  // Holds a config's text under a name the preview gives its own pictures. A preview that cleared
  // away old pictures by name alone would delete it.
  std::ofstream(root / "old" / "preview-goal-1.png") << players;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string given = (root / "given" / "config.cfg").string();
  // Where the folder "new" is used, neither the transcript nor the host's config file exists yet.
  // There is no file on disk to compare, and the clash has to be found from the two paths.
  const Case cases[] = {
      {"the config in the output folder",
       {"--out", (root / "given").string(), "--config", given, plain},
       "the host's config file '" + (root / "given" / "config.cfg").string() +
           "' is the config file '" + given + "', which this run reads and never writes"},
      {"spelled another way",
       {"--out", (root / "given" / ".").string(), "--config",
        (root / "given" / "." / "config.cfg").string(), plain},
       "which this run reads and never writes"},
      {"a hard link to the config",
       {"--out", (root / "hard").string(), "--config", mine, plain},
       "is the config file '" + mine + "'"},
      {"a symbolic link to the config",
       {"--out", (root / "soft").string(), "--config", mine, plain},
       "is the config file '" + mine + "'"},
      {"the transcript onto the config",
       {"--transcript", mine, "--config", mine, "--out", (root / "o1").string(), plain},
       "the transcript '" + mine + "' is the config file"},
      {"the transcript onto the scenario",
       {"--transcript", (root / "." / "plain.scenario").string(), "--out", (root / "o2").string(),
        plain},
       "is the scenario '" + plain + "'"},
      {"the transcript onto the host's config file in a folder not made yet",
       {"--out", (root / "new").string(), "--transcript", (root / "new" / "config.cfg").string(),
        plain},
       "the transcript '" + (root / "new" / "config.cfg").string() +
           "' is the host's config file '" + (root / "new" / "config.cfg").string() +
           "': one output would be written over the other"},
      {"a shot onto the transcript",
       {"--out", (root / "shot").string(), "--transcript", (root / "shot" / "t.png").string(),
        shoots},
       "the picture '" + (root / "shot" / "t.png").string() + "' is the transcript"},
      {"a config named as an old preview picture",
       {"--preview", "--out", (root / "old").string(), "--config",
        (root / "old" / "preview-goal-1.png").string(), plain},
       "has the name of a picture the preview writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Run(c.arguments);
    ASSERT_TRUE(outcome.exited) << "crashed";
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
    // Standard output carries the timeline, so an empty one shows that the refusal came before the
    // first step.
    EXPECT_TRUE(outcome.out.empty()) << "nothing played: " << outcome.out;
  }
  EXPECT_EQ(ReadFile(given), players);
  // One check that covers several cases: writing through the hard link or the symbolic link would
  // change these same bytes, and so would the transcript aimed straight at this file.
  EXPECT_EQ(ReadFile(mine), players);
  EXPECT_EQ(ReadFile(root / "old" / "preview-goal-1.png"), players);
  // One case spells this path with "/./" in it as the transcript, so the scenario could have been
  // overwritten under another spelling.
  EXPECT_EQ(ReadFile(plain), "wait 0.1\n");
  // Nothing was written: no output folder made, no transcript, no picture.
  for (const char* made : {"o1", "o2", "new"}) EXPECT_FALSE(std::filesystem::exists(root / made));
  // In the case using this folder the transcript and the shot have this one path, so neither of
  // the two may have been written.
  EXPECT_FALSE(std::filesystem::exists(root / "shot" / "t.png"));
  // The only entry left must be the config put there by the test. Counting entries also catches a
  // record or a temporary file whose name the test does not know.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "given"),
                          std::filesystem::directory_iterator()),
            1);
}

// Nothing of the player's is written through a link, replaced or removed:
// a link where an output goes, or a file there that this program's record
// does not list, stops the run before it plays, and every such file is left
// as it was.
TEST_F(SimProgramTest, NothingOfThePlayersIsWrittenThroughALinkOrReplaced) {
  const std::filesystem::path root = folder_.Path();
  const std::string settings = "goal_messages \"Stand up!\"\n";
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  const std::string shoots = Write("shoots.scenario", "wait 0.1\nshot t.png\n");
  struct Case {
    const char* name;
    // Files made in the case's own folder, by name: text, or "->TARGET" for
    // a symbolic link; each must be the same afterwards.
    std::vector<std::pair<std::string, std::string>> files;
    // Arguments, with {} for the case's folder.
    std::vector<std::string> arguments;
    std::string error;
  };
  // The ending shared by the messages about files under --out. The messages about a transcript
  // elsewhere end differently, since another --out would not move it.
  const std::string playerOnly = "move it or use another --out";
  // A link's target is relative to the folder the link is in: "->../my.cfg" at
  // out/preview-Chat.png leads to my.cfg in the case's own folder. `plain` and `shoots` are full
  // paths without {}, so filling in the folder leaves them as they are.
  const Case cases[] = {
      {"a preview picture linked to the config",
       {{"my.cfg", settings}, {"out/preview-Chat.png", "->../my.cfg"}},
       {"--preview", "--config", "{}/my.cfg", "--out", "{}/out"},
       "the preview's picture '{}/out/preview-Chat.png' is the config file '{}/my.cfg', which "
       "this run reads and never writes"},
      {"a preview picture linked to another file",
       {{"my.cfg", settings},
        {"precious.txt", "precious"},
        {"out/preview-goal-1.png", "->../precious.txt"}},
       {"--preview", "--config", "{}/my.cfg", "--out", "{}/out"},
       "the preview's picture '{}/out/preview-goal-1.png' is a symbolic link, and no output is "
       "written through one or replaces one: " +
           playerOnly},
      {"the holiday photo",
       {{"my.cfg", settings}, {"Pictures/preview-goal-7.png", "holiday photo"}},
       {"--preview", "--config", "{}/my.cfg", "--out", "{}/Pictures"},
       "the preview's picture '{}/Pictures/preview-goal-7.png' is not a file tallowmere-sim wrote "
       "(its record '{}/Pictures/tallowmere-sim.record' does not list it as it is now), and this "
       "run could replace it: " +
           playerOnly},
      {"the transcript as a preview picture",
       {{"my.cfg", settings}, {"out/notes.txt", "notes"}},
       {"--preview", "--config", "{}/my.cfg", "--out", "{}/out", "--transcript",
        "{}/out/preview-goal-1.png"},
       "the transcript '{}/out/preview-goal-1.png' has the name of a picture the preview writes "
       "in '{}/out', and would be replaced"},
      {"the transcript as a preview picture in a folder not made yet",
       {{"my.cfg", settings}},
       {"--preview", "--config", "{}/my.cfg", "--out", "{}/new", "--transcript",
        "{}/new/preview-Chat.png"},
       "has the name of a picture the preview writes"},
      {"the game's config in --out",
       {{"copy.cfg", settings}, {"gamecfg/config.cfg", "bind F1 \"other_plugin\"\n" + settings}},
       {"--config", "{}/copy.cfg", "--out", "{}/gamecfg", plain},
       "the host's config file '{}/gamecfg/config.cfg' is not a file tallowmere-sim wrote"},
      {"a link where the config goes",
       {{"precious.txt", "precious"}, {"out/config.cfg", "->../precious.txt"}},
       {"--out", "{}/out", plain},
       "the host's config file '{}/out/config.cfg' is a symbolic link"},
      {"a shot over a file not recorded",
       {{"out/t.png", "the player's picture"}},
       {"--out", "{}/out", shoots},
       "the picture '{}/out/t.png' is not a file tallowmere-sim wrote"},
      {"a shot through a link",
       {{"precious.txt", "precious"}, {"out/t.png", "->../precious.txt"}},
       {"--out", "{}/out", shoots},
       "the picture '{}/out/t.png' is a symbolic link"},
      {"a transcript over a file not recorded",
       {{"notes.txt", "notes"}},
       {"--out", "{}/out", "--transcript", "{}/notes.txt", plain},
       "the transcript '{}/notes.txt' is not a file tallowmere-sim wrote (its record "
       "'{}/out/tallowmere-sim.record' does not list it as it is now), and this run could "
       "replace it: move it or name another transcript (- for standard output)"},
      {"a transcript through a link",
       {{"precious.txt", "precious"}, {"t.jsonl", "->precious.txt"}},
       {"--out", "{}/out", "--transcript", "{}/t.jsonl", plain},
       "the transcript '{}/t.jsonl' is a symbolic link, and no output is written through one or "
       "replaces one: move it or name another transcript (- for standard output)"},
      {"a link where the record goes",
       {{"precious.txt", "precious"}, {"out/tallowmere-sim.record", "->../precious.txt"}},
       {"--out", "{}/out", plain},
       "'{}/out/tallowmere-sim.record' is a symbolic link, where tallowmere-sim keeps its "
       "record: " +
           playerOnly},
      {"a file of the record's name that is not one",
       {{"out/tallowmere-sim.record", "my own record"}},
       {"--out", "{}/out", plain},
       "'{}/out/tallowmere-sim.record' is not the record tallowmere-sim keeps of the files it "
       "wrote: " +
           playerOnly},
  };
  // Puts the case's folder in place of each {} in an argument or an expected message. The search
  // starts from the beginning after each replacement, so it ends only because the folder's path
  // has no {} in it.
  const auto fill = [](std::string text, const std::filesystem::path& folder) {
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) {
      text.replace(at, 2, folder.string());
    }
    return text;
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, case1, case2 and so on, so a record or picture from one case
    // cannot change the outcome of the next.
    const std::filesystem::path dir = root / ("case" + std::to_string(++number));
    for (const auto& [name, text] : c.files) {
      // Makes the case's folder too, as the parent of its files; each case lists at least one.
      std::filesystem::create_directories((dir / name).parent_path());
      // rfind with position 0 can match only at the start, so this asks whether the text begins
      // with the arrow.
      if (text.rfind("->", 0) == 0) {
        std::filesystem::create_symlink(text.substr(2), dir / name);
      } else {
        std::ofstream(dir / name, std::ios::binary) << text;
      }
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(fill(argument, dir));
    const Outcome outcome = Run(arguments);
    ASSERT_TRUE(outcome.exited) << "crashed";
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find(fill(c.error, dir)), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << "nothing played: " << outcome.out;
    for (const auto& [name, text] : c.files) {
      // For a link it is enough that it is still one. Where its target is in the case's list, the
      // target's bytes are compared in the other branch, and that shows nothing was written
      // through the link.
      if (text.rfind("->", 0) == 0) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir / name)) << name << " is left a link";
      } else {
        EXPECT_EQ(ReadFile(dir / name), text) << name;
      }
    }
    // Nothing written: no config, no picture, no record, beside the files.
    for (const char* folder : {"out", "new", "Pictures", "gamecfg"}) {
      for (const char* made : {"config.cfg", "config.cfg.partial", "preview-Default.png"}) {
        const std::string name = std::string(folder) + '/' + made;
        // A case may have put a file of this name there itself, such as gamecfg/config.cfg. That
        // one is allowed to exist, and its content was compared above.
        const bool own = std::any_of(c.files.begin(), c.files.end(),
                                     [&](const auto& file) { return file.first == name; });
        EXPECT_TRUE(own || !std::filesystem::exists(dir / name)) << name;
      }
    }
  }
}

// What a run wrote, the next run into the same folder replaces; once the
// player has changed it, it is theirs, and the run is refused.
TEST_F(SimProgramTest, ARunReplacesWhatItWroteUntilThePlayerChangesIt) {
  if (!sim::ScreenshotComposer::Available())
    GTEST_SKIP() << sim::ScreenshotComposer::WhyUnavailable();
  const std::string shoots = Write("shoots.scenario", "wait 0.1\nshot t.png\n");
  const std::filesystem::path out = folder_.Path() / "out";
  // The transcript beside the folder, as memcheck's runs write it.
  const std::filesystem::path transcript = folder_.Path() / "t.jsonl";
  const std::vector<std::string> arguments = {"--out", out.string(), "--transcript",
                                              transcript.string(), shoots};
  // The first run finds an empty place. The second finds the first one's files and may replace
  // them only because the record lists them, so status 0 on the second is the real check.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
  }
  // Files in the output folder are listed by name, and the transcript outside it by its full path.
  // The space before and the newline after make each search match a whole name, not the end of a
  // longer one.
  const std::string record = ReadFile(out / "tallowmere-sim.record");
  for (const std::string& listed :
       {std::string(" t.png\n"), std::string(" config.cfg\n"), " " + transcript.string() + "\n"}) {
    EXPECT_NE(record.find(listed), std::string::npos) << record;
  }
  // The words are those the program's message uses for each file, because the check below puts
  // them in front of the path.
  const std::pair<const char*, std::filesystem::path> changed[] = {
      {"the picture", out / "t.png"},
      {"the host's config file", out / "config.cfg"},
      {"the transcript", transcript},
  };
  for (const auto& [role, path] : changed) {
    SCOPED_TRACE(role);
    // Adding to the end keeps the name and changes the content, so a record that went by names
    // alone would not notice.
    std::ofstream(path, std::ios::app) << "changed";
    // Read after the change: what has to survive the refused run is the changed file, not the one
    // the program wrote.
    const std::string before = ReadFile(path);
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(std::string(role) + " '" + path.string() +
                               "' is not a file tallowmere-sim wrote"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadFile(path), before);
    // Moved away, as the message says, the run goes on.
    std::filesystem::rename(path, path.string() + ".mine");
  }
  // The three changed files are gone from their old names by now. The record from the second run
  // still lists them, and files that are listed but absent must not stop a run.
  const Outcome after = Run(arguments);
  EXPECT_EQ(after.status, 0) << after.err;
}

// --preview needs no scenario: the player's config, at the screen size
// given, ends with a table of the reminders; a second run into the same
// folder leaves only its own pictures, and nothing else of the folder's.
TEST_F(SimProgramTest, APreviewOfTheSettingsAloneReplacesTheLastOnesPictures) {
  if (!sim::ScreenshotComposer::Available())
    GTEST_SKIP() << sim::ScreenshotComposer::WhyUnavailable();
  const std::filesystem::path out = folder_.Path() / "D";
  // Three goal messages make the first run leave preview-goal-1 to preview-goal-3. The second
  // config has one message, so numbers 2 and 3 are left over for the second run to remove.
  const std::string three = Write("three.cfg",
                                  "goal_messages \"Stand up!,Drink water!,Stretch!\"\n"
                                  "game_finished_messages \"\"\ndisplay_message_method \"Chat\"\n");
  const std::string one = Write("one.cfg",
                                "goal_messages \"Breathe!\"\n"
                                "game_finished_messages \"\"\n");
  // A folder whose name fits the pattern of a goal picture. It is not a picture, so the clearing
  // up must leave it.
  std::filesystem::create_directories(out / "preview-goal-9.png");
  // Near misses of the names a preview writes: a number with a leading zero, and a method that
  // does not exist. A loose pattern would delete them as old pictures.
  for (const char* other : {"notes.txt", "preview-goal-01.png", "preview-Other.png"}) {
    std::ofstream(out / other) << "the player's";
  }
  const Outcome first =
      Run({"--preview", "--config", three, "--screen", "1280x720", "--out", out.string()});
  ASSERT_TRUE(first.exited);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.substr(0, first.out.find('\n')),
            "--preview of '" + three + "': 1280x720, 60 frames per second");
  EXPECT_TRUE(std::filesystem::exists(out / "preview-goal-3.png"));
  // Given no --screen, this run goes back to the default size: the 1280x720 of the run before must
  // not carry over.
  const Outcome second = Run({"--preview", "--config", one, "--out", out.string()});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("1920x1080"), std::string::npos) << second.out;
  // The 8 are what the first run made: the settings page, one picture for each of the four display
  // methods, and three goals.
  EXPECT_NE(
      second.out.find("--preview: removed 8 pictures an earlier preview left in " + out.string()),
      std::string::npos)
      << second.out;
  // A directory is listed in no fixed order, so the names go into a set before they are compared.
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    left.insert(entry.path().filename().string());
  }
  // Twelve names: the config and the record, the four things the test put there, and the six
  // pictures of the second run, which are the settings page, the four methods and one goal.
  const std::set<std::string> expected = {
      "config.cfg",           "tallowmere-sim.record", "notes.txt",
      "preview-goal-01.png",  "preview-Other.png",     "preview-goal-9.png",
      "preview-settings.png", "preview-Default.png",   "preview-NewDefault.png",
      "preview-Chat.png",     "preview-goal-1.png",    "preview-Notification.png"};
  EXPECT_EQ(left, expected);
  // The table ends the output: a row per reminder, and the empty list's note.
  const std::string table = second.out.substr(second.out.find("\nreminder ") + 1);
  // Drawn over the test card, the default place reads 3.1:1 at its worst;
  // the card is no picture of the player's game, so that is no verdict, and
  // one note says how the method's text reads over each of its bands.
  EXPECT_EQ(
      table.substr(0, table.find('\n')),
      "reminder  picture             on the screen  lost  contrast                            "
      "   readable  stopped in the game by  text, and what of it shows when cut");
  // The worst figure, 3.1, is above the least, 3, and the readable column still holds only a dash:
  // over the test card the figures are given and the verdict is held back.
  EXPECT_NE(table.find("\ngoal 1    preview-goal-1.png  whole          none  3.1:1 worst, 3.9:1 "
                       "typical, 3:1 least  -         nothing                 \"Breathe!\"\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("\nnote: over the test card, which is no picture of your game, no "
                       "reminder is judged readable or not: by Default, text of this colour and "
                       "size reads 1.1:1 over its bright band, 3.9:1 over its mid-grey band and "
                       "17.4:1 over its dark band, where 3:1 is the least it needs\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("note: game_finished_messages is empty: at every match end the game still "
                       "shows a reminder with no text"),
            std::string::npos)
      << table;
}

// A game's own config names other plugins' variables by the hundred: the
// timeline says so in one line, the transcript names each; and the plugin's
// own console commands stay in the transcript only.
TEST_F(SimProgramTest, OtherPluginsVariablesAreOneWarningAndEachInTheTranscript) {
  std::string lines = "display_message_method \"Chat\"\n";
  for (int i = 1; i <= 8; ++i) lines += "other_plugin_" + std::to_string(i) + " \"1\"\n";
  const std::string config = Write("game.cfg", lines);
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  const std::filesystem::path transcript = folder_.Path() / "t.jsonl";
  const Outcome outcome = Run({"--config", config, "--transcript", transcript.string(), "--out",
                               (folder_.Path() / "o").string(), plain});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Counting shows that the eight skipped lines share a single warning. Its text names three and
  // adds "5 more", which makes the eight.
  EXPECT_EQ(Occurrences(outcome.out, "warning: "), 1) << outcome.out;
  EXPECT_NE(outcome.out.find("warning: " + config +
                             ": 8 lines name variables or commands this host does not have, "
                             "skipped: 'other_plugin_1', 'other_plugin_2', 'other_plugin_3' and "
                             "5 more (the transcript names each)\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("plugin runs"), std::string::npos) << outcome.out;
  const std::string written = ReadFile(transcript);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_NE(written.find("\"warning\": \"" + config + ":" + std::to_string(i + 1) +
                           ": skipped: no such command or variable 'other_plugin_" +
                           std::to_string(i) + "'\"}"),
              std::string::npos)
        << i << "\n"
        << written;
  }
  // The other half of the check on "plugin runs": the command must be missing from the timeline
  // but still be in the transcript.
  EXPECT_NE(written.find("\"command\": \"closemenu tallowmere\""), std::string::npos) << written;
}

// The output folder is made before the transcript is opened in it.
TEST_F(SimProgramTest, TheTranscriptMayGoInTheOutputFolder) {
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  // Not made by the test, so opening the transcript fails unless the program makes the folder
  // first.
  const std::filesystem::path out = folder_.Path() / "o";
  const Outcome outcome =
      Run({"--out", out.string(), "--transcript", (out / "t.jsonl").string(), plain});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // A missing file reads as empty too, so this one check covers both that the file exists and that
  // it holds something.
  EXPECT_FALSE(ReadFile(out / "t.jsonl").empty());
}

// A timeline or transcript that cannot be written is a failure, not a
// success with nothing to show.
TEST_F(SimProgramTest, AFailedWriteOfTheOutputExitsWithOne) {
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  // /dev/full opens without trouble and then fails each write as if the disk were full, so the
  // error shows only when output is written or flushed.
  const Outcome timeline = Run({plain}, "/dev/full");
  ASSERT_TRUE(timeline.exited);
  EXPECT_EQ(timeline.status, 1);
  EXPECT_NE(timeline.err.find("cannot write the timeline"), std::string::npos) << timeline.err;

  // With "-" the transcript takes standard output and the timeline moves to standard error, so
  // here the write that fails is the transcript's, and the message must name that one.
  const Outcome transcript = Run({"--transcript", "-", plain}, "/dev/full");
  ASSERT_TRUE(transcript.exited);
  EXPECT_EQ(transcript.status, 1);
  EXPECT_NE(transcript.err.find("cannot write transcript '-'"), std::string::npos)
      << transcript.err;
}

// Help that was asked for is a success: it goes to standard output with status 0 and leaves
// standard error empty. Both spellings must print the same bytes. The expected parts include line
// breaks and indentation, so laying the text out anew changes this test as well.
TEST_F(SimProgramTest, HelpShowsUsage) {
  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("Usage: tallowmere-sim [options] SCENARIO"), std::string::npos);
  EXPECT_EQ(Run({"-h"}).out, outcome.out);
  // Everything a scenario may hold, and every limit a run meets.
  for (const char* part :
       {"-h, --help", "NAME alone prints its value", "writeconfig", "plugin load|unload|reload",
        "0 to\n                     3600 seconds a wait", "each side 1 to 16384",
        "A run draws at most 3600000 frames", "not a regular file (a named pipe, a device)",
        "tallowmere-sim --preview [--config FILE] [--screen WxH] [--backdrop FILE]\n"
        "                      [--out DIR]",
        "--screen WxH", "--backdrop FILE    draw every picture over FILE",
        "backdrop FILE      draw",
        "copy it out first\n                     or give the new run another --out"}) {
    EXPECT_NE(outcome.out.find(part), std::string::npos) << part << "\n" << outcome.out;
  }
  EXPECT_NE(outcome.out.find("--fps N            frames per second of the simulated game, a "
                             "whole number\n                     from 1 to 1000 (default 60)"),
            std::string::npos)
      << outcome.out;
  EXPECT_TRUE(outcome.err.empty());
}

// What is not a text file stops the program before anything plays, with
// status 2: a named pipe (which nothing writes to, so reading it would wait
// forever), a device, a binary file. As the config file, as the scenario, or
// as a settings page beside the program: the program finds its plugin and
// its pages beside itself, so a copy of the two is run in a folder of its
// own.
TEST_F(SimProgramTest, WhatIsNotATextFileIsRefused) {
  const std::filesystem::path copy = folder_.Path() / "game";
  const std::filesystem::path pages = copy / "plugins" / "settings";
  std::filesystem::create_directories(pages);
  // copy_file carries the permissions over as well, so the copy can be executed.
  std::filesystem::copy_file(TALLOWMERE_SIM_PATH, copy / "tallowmere-sim");
  std::filesystem::copy_file(ModulePath(), copy / ModulePath().filename());
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  const std::filesystem::path pipe = folder_.Path() / "pipe";
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. A program
  // that opened it without looking at its kind first would hang and not fail.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Counted by the compiler: NUL bytes inside would stop a string's own count.
  static const char kElfStart[] =
      "\x7F"
      "ELF\x02\x01\x01\0\0\0\n\xFF\xFE";
  // sizeof counts the array's closing NUL, which the - 1 takes off again. The first byte has a
  // literal to itself above because the E after it would otherwise be read as one more digit of
  // the escape.
  const std::string binary = Write("binary.cfg", std::string(kElfStart, sizeof kElfStart - 1));
  const std::string out = (folder_.Path() / "out").string();
  struct Case {
    const char* name;
    // The target of a symbolic link named a.set among the settings pages. When it is empty, the
    // case runs with no such page.
    std::filesystem::path page;  // a settings page beside the program, when not empty
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {"pipe as the scenario",
       {},
       {pipe.string()},
       "tallowmere-sim: cannot read scenario '" + pipe.string() +
           "': it is a named pipe, and only a regular file is read\n"},
      {"pipe as the config",
       {},
       {"--config", pipe.string(), "--out", out, plain},
       "tallowmere-sim: cannot read config '" + pipe.string() +
           "': it is a named pipe, and only a regular file is read\n"},
      {"binary config",
       {},
       {"--config", binary, "--out", out, plain},
       "tallowmere-sim: " + binary +
           ": nothing in it is text; a config file holds console lines\n"},
      {"pipe as a page",
       pipe,
       {"--out", out, plain},
       "tallowmere-sim: " + (pages / "a.set").string() +
           ": cannot be read: it is a named pipe, and only a regular file is read\n"},
      {"endless page",
       "/dev/zero",
       {"--out", out, plain},
       "tallowmere-sim: " + (pages / "a.set").string() +
           ": cannot be read: it is a character device, and only a regular file is read\n"},
      {"binary page",
       binary,
       {"--out", out, plain},
       "tallowmere-sim: " + (pages / "a.set").string() +
           ": nothing in it is text; a settings page is a text file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the link of the case before, not the file it points to, and does nothing when there
    // is none. create_symlink would fail on a name already taken.
    std::filesystem::remove(pages / "a.set");
    // The program sees a link, yet the expected message names the kind of its target, a pipe or a
    // device. The kind must therefore be judged after following the link.
    if (!c.page.empty()) std::filesystem::create_symlink(c.page, pages / "a.set");
    const Outcome outcome = RunProgram((copy / "tallowmere-sim").string(), c.arguments);
    ASSERT_TRUE(outcome.exited) << "crashed";
    EXPECT_EQ(outcome.status, 2);
    // The whole of standard error is compared, so a second message, or a warning before this one,
    // would fail the case.
    EXPECT_EQ(outcome.err, c.error);
    EXPECT_TRUE(outcome.out.empty()) << "nothing played";
  }
}

// A scenario's line, a console's answer and a config line that hold an
// escape sequence or bytes that are not UTF-8 reach the terminal written
// out, never raw.
TEST_F(SimProgramTest, BytesThatAreNotTextAreWrittenOut) {
  // The byte 0xFF never occurs in UTF-8, and \x1B is the escape character that starts a terminal
  // sequence. The scenario below ends a value with 0xC3, which needs a second byte, but a quote
  // follows.
  const std::string config =
      Write("player.cfg", "message_scale 2\ngoal_messages \"\x1B[31mred\xFF\"\n");
  const std::string scenario = Write("escape.scenario",
                                     "> game_finished_messages \"\x1B[2J\xC3\"\n"
                                     "> game_finished_messages\n"
                                     "> goal_messages\n"
                                     "wait 0.1\n");
  const Outcome outcome =
      Run({"--config", config, "--out", (folder_.Path() / "out").string(), scenario});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The searches for raw bytes go over the whole output. The list after them then shows that the
  // values were written out as escapes and not simply dropped.
  EXPECT_EQ(outcome.out.find('\x1B'), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find('\xFF'), std::string::npos) << outcome.out;
  for (const std::string& expected :
       std::vector<std::string>{"restored goal_messages \"\\x1B[31mred\\xFF\"\n",
                                "> game_finished_messages \"\\x1B[2J\\xC3\"\n",
                                "console: game_finished_messages = \"\\x1B[2J\\xC3\"\n",
                                "console: goal_messages = \"\\x1B[31mred\\xFF\"\n"}) {
    EXPECT_NE(outcome.out.find(expected), std::string::npos) << expected << "\n" << outcome.out;
  }
}

// What the console and the config file repeat stays on its line and says
// what happened: a value with a newline and quotes, a config line clamped,
// a long one cut, "plugin unload" that had nothing to unload.
TEST_F(SimProgramTest, EchoesStayOnTheirLineAndSayWhatHappened) {
  // Three lines for three outcomes: 12 is above the maximum of 10 and is clamped, the long value
  // is cut in the echo, and the unload depends on whether the plugin is loaded when the config
  // runs.
  const std::string config = Write("player.cfg",
                                   "message_scale \"12\"\n"
                                   "goal_messages \"" +
                                       std::string(30000, 'x') +
                                       "\"\n"
                                       "plugin unload\n");
  // Because the scenario loads the plugin in a step of its own, the config runs before there is a
  // plugin, and its "plugin unload" finds nothing to unload. The \n and \" in the value are typed
  // as two characters each, and the echo must show them that way.
  const std::string quotes = Write("quotes.scenario",
                                   "> plugin load\n"
                                   "> goal_messages \"Stand up,\\n\\\"now\\\"\"\n"
                                   "> goal_messages\n"
                                   "wait 0.1\n");
  const Outcome outcome =
      Run({"--config", config, "--out", (folder_.Path() / "out").string(), quotes});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const std::string& expected : std::vector<std::string>{
           "    0.000    config runs: plugin unload\n"
           "    0.000    console: the plugin is not loaded\n",
           "  > goal_messages\n"
           "    0.000    console: goal_messages = \"Stand up,\\n\\\"now\\\"\"\n"}) {
    EXPECT_NE(outcome.out.find(expected), std::string::npos) << expected << "\n" << outcome.out;
  }

  // Loaded first, the plugin takes the config's values.
  const std::string loaded = Write("loaded.scenario", "wait 0.1\n");
  const Outcome second =
      Run({"--config", config, "--out", (folder_.Path() / "out").string(), loaded});
  EXPECT_EQ(second.status, 0) << second.err;
  // The 30016 bytes are the whole config line: 13 for the name goal_messages, 1 for the space, 2
  // for the quotes and 30000 for the value.
  for (const std::string& expected : std::vector<std::string>{
           "    0.000    restored message_scale \"12\"\n"
           "    0.000    console: message_scale 12 \u2192 10 (its maximum)\n"
           "    0.000    restored goal_messages \"xxxxxxxxxxxxxxxxxxxxxxxxx... (30016 bytes)\n",
           "    0.000    config runs: plugin unload\n"
           "    0.000    console: plugin unloaded\n"}) {
    EXPECT_NE(second.out.find(expected), std::string::npos) << expected << "\n" << second.out;
  }
}

// With the transcript on standard output, that output is JSON Lines alone and
// the timeline moves to standard error.
TEST_F(SimProgramTest, TranscriptOnStandardOutputStaysPure) {
  const std::filesystem::path pictures = folder_.Path() / "pictures";
  const Outcome outcome = Run({"--transcript", "-", "--out", pictures.string(),
                               (ScenariosFolder() / "display_chat.scenario").string()});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  std::string line;
  int count = 0;
  bool sawChat = false;
  while (std::getline(lines, line)) {
    ++count;
    const std::optional<JsonValue> json = ParseJson(line);
    // Each line has to parse by itself, so a single timeline line that strayed into standard
    // output fails the test.
    ASSERT_TRUE(json.has_value()) << line;
    sawChat = sawChat || (*json)["call"].text == "LogToChatbox";
  }
  // Keeps the loop from passing on empty or nearly empty output, where it would have had little to
  // parse.
  EXPECT_GT(count, 20);
  EXPECT_TRUE(sawChat);
  EXPECT_NE(outcome.err.find("sees \"Example text!\" by Chat"), std::string::npos) << outcome.err;
  // Placed after the transcript and timeline checks, which hold without pictures too. Only the
  // check on the picture file is skipped.
  if (!sim::ScreenshotComposer::Available()) {
    GTEST_SKIP() << "the shot of the chat line is not checked: "
                 << sim::ScreenshotComposer::WhyUnavailable();
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(pictures / "chat.png"));
}

// The timeline's header says which font the overlay was measured in: the
// game's own when the build found it beside the module, else the stand-in.
// The header says which module, settings pages and fonts this run loaded:
// a copy of the program loads them from the folder it was built in.
TEST_F(SimProgramTest, TimelineHeaderNamesWhatTheRunLoaded) {
  const Outcome outcome = Run({Write("short.scenario", "wait 1\n")});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  std::string line;
  std::getline(lines, line);
  // The first line, with the scenario's name and the screen size, is read and passed over. The
  // header's order is fixed: this second line names the overlay font, and the four lines read in
  // the loop below follow it directly.
  std::getline(lines, line);
  // The test looks for the font file in the place beside the module, so it passes on a machine
  // with the font and on one without it.
  const bool fetched = std::filesystem::is_regular_file(ModulePath().parent_path() / "data" /
                                                        "fonts" / "Ubuntu-Bold.ttf");
  EXPECT_EQ(line, fetched ? "overlay font: Ubuntu-Bold.ttf, the game's own"
                          : "overlay font: DejaVuSans-Bold.ttf, standing in for Ubuntu-Bold.ttf "
                            "(scripts/fetch-overlay-font.sh fetches it)");
  // The paths expected in the header have their links resolved, so the test resolves its own
  // before comparing.
  const std::filesystem::path built = std::filesystem::canonical(ModulePath().parent_path());
  const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  const std::string expected[] = {
      "module: " + (built / ModulePath().filename()).string(),
      "settings pages: " + (built / "plugins" / "settings").string(),
      "canvas, toast and chat font: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" +
          std::string(std::filesystem::is_regular_file(kCjkFont)
                          ? ", with " + std::string(kCjkFont)
                          : ", without a CJK font (fonts-wqy-microhei)"),
      "overlay font file: " + (fetched ? (built / "data" / "fonts" / "Ubuntu-Bold.ttf").string()
                                       : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"),
  };
  for (const std::string& next : expected) {
    std::getline(lines, line);
    EXPECT_EQ(line, next);
  }
  // A file's name with a terminal's control bytes is written out, as every
  // echo of an input is: in the header, the preview's header included.
  const std::string steering = Write("red\x1B[31m\a.scenario", "wait 0.1\n");
  const std::string config = Write("cfg\x1B[2J.cfg", "message_scale 4\n");
  const struct {
    std::vector<std::string> arguments;
    std::string header;
  } named[] = {
      {{"--out", (folder_.Path() / "named").string(), steering},
       folder_.Path().string() + "/red\\x1B[31m\\x07.scenario: 1920x1080"},
      {{"--preview", "--config", config, "--screen", "64x36", "--out",
        (folder_.Path() / "named").string()},
       "--preview of '" + folder_.Path().string() + "/cfg\\x1B[2J.cfg': 64x36"},
  };
  for (const auto& run : named) {
    const Outcome played = Run(run.arguments);
    // A result of 0 means that the first line begins with the expected text; more may follow it on
    // that line.
    EXPECT_EQ(played.out.substr(0, played.out.find('\n')).find(run.header), 0u) << played.out;
    EXPECT_EQ(played.out.find('\x1B'), std::string::npos) << played.out;
  }
}

// A run started from a config file restores it before the first step, says
// so on the timeline, and leaves the host's own config file for the next.
TEST_F(SimProgramTest, ConfigStartsTheRunWithThePlayersSettings) {
  // The comma splits the list into two messages, and the space after it stays with the second.
  // "Indexed" takes them in order, so the first goal shows " Stretch" and the second " "now"", as
  // expected below.
  const std::string config = Write("player.cfg",
                                   "display_message_method \"Chat\"\n"
                                   "goal_messages \" Stretch, \\\"now\\\"\"\n"
                                   "pick_message_method \"Indexed\"\n"
                                   "no_such_thing 1\n");
  const std::string goals = Write("goals.scenario",
                                  "wait 1.5\nstate mode online\nevent countdown\nwait 1\n"
                                  "event goal\nwait 1\nevent goal\nwait 1\n");
  const std::filesystem::path out = folder_.Path() / "run";
  const Outcome outcome = Run({"--config", config, "--out", out.string(), goals});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const std::string& expected : std::vector<std::string>{
           "0.000    restored display_message_method \"Chat\"",
           "0.000    warning: " + config +
               ": 1 line names a variable or command this host does not have, skipped: "
               "'no_such_thing'\n",
           "sees \" Stretch\" by Chat", "sees \" \"now\"\" by Chat",
           "config written: " + (out / "config.cfg").string()}) {
    EXPECT_NE(outcome.out.find(expected), std::string::npos) << expected << "\n" << outcome.out;
  }
  std::ifstream written(out / "config.cfg");
  // Braces are needed here: with parentheses the line could be read as the declaration of a
  // function.
  const std::string text{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("goal_messages \" Stretch, \\\"now\\\"\"\n"), std::string::npos) << text;
}

// --render-thread draws the overlay on a thread of its own; the calls the
// transcript holds are the game side's, the same as on one thread.
TEST_F(SimProgramTest, RenderThreadKeepsTheTranscriptsCalls) {
  const std::filesystem::path scenario = ScenariosFolder() / "display_new_default.scenario";
  const std::filesystem::path pictures = folder_.Path() / "pictures";
  // Runs the scenario with the extra options and returns the transcript's lines that record calls,
  // in order. Both runs write the same transcript file, so the lines are copied out before the
  // next run replaces it. The extra options go first because the program accepts none after the
  // scenario.
  const auto callLines = [&](const std::vector<std::string>& extra) {
    const std::filesystem::path transcript = folder_.Path() / "transcript.jsonl";
    std::vector<std::string> arguments = extra;
    for (const std::string& argument :
         {std::string("--transcript"), transcript.string(), std::string("--out"), pictures.string(),
          scenario.string()}) {
      arguments.push_back(argument);
    }
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(ReadFile(transcript));
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);) {
      // Lines without a call are left out of the comparison, so the two runs may differ in them.
      if (line.find("\"call\"") != std::string::npos) calls.push_back(line);
    }
    return calls;
  };
  const std::vector<std::string> oneThread = callLines({});
  // Two empty lists would be equal as well. This makes sure there was something to compare.
  EXPECT_GT(oneThread.size(), 20u);
  EXPECT_EQ(callLines({"--render-thread"}), oneThread);
}

#if TALLOWMERE_HOST_PICTURES
// Pictures are written and read with libstb, which only a build that takes
// pictures links.

// A picture to draw over is read, and refused, before anything plays: by
// --backdrop and by a scenario's backdrop step (relative to its folder),
// each bad kind with status 2 and a reason, and nothing written.
TEST_F(SimProgramTest, ABadBackdropIsRefusedBeforeAnythingPlays) {
  if (!sim::ScreenshotComposer::Available()) {
    GTEST_SKIP() << sim::ScreenshotComposer::WhyUnavailable();
  }
  const std::filesystem::path root = folder_.Path();
  std::string png;
  // The picture writer may deliver its output in several pieces, so each is added to the string
  // that `context` points to. The lambda captures nothing, as only such a lambda converts to the
  // plain function pointer the library takes.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  const std::vector<unsigned char> grey(64 * 64 * 3, 128);
  ASSERT_NE(stbi_write_png_to_func(append, &png, 64, 64, 3, grey.data(), 64 * 3), 0);
  std::string jpeg;
  ASSERT_NE(stbi_write_jpg_to_func(append, &jpeg, 64, 64, 3, grey.data(), 90), 0);
  // The frame header's height and width, 65535 each: the most a JPEG's
  // header can declare (and past libjpeg's 65500).
  const std::size_t frame = jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // Counted from the marker FF C0: two bytes of marker, two of length and one of precision, then
  // the height in bytes 5 and 6 and the width in 7 and 8. Setting all four to FF makes each side
  // 65535, while the picture data stays that of a 64x64 picture.
  for (std::size_t i = 5; i <= 8; ++i) jpeg[frame + i] = '\xFF';
  // The first half keeps the PNG signature, so the file is recognised as a PNG and fails only when
  // its data runs out.
  const std::string truncated = Write("cut.png", png.substr(0, png.size() / 2));
  const std::string huge = Write("huge.jpg", jpeg);
  const std::string text = Write("notes.png", "Drink some water!\n");
  const std::string pipe = (root / "pipe.png").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string plain = Write("plain.scenario", "wait 0.1\n");
  const std::string out = (root / "out").string();
  // Write does not make folders, so this one has to exist before the scenario is written into it.
  std::filesystem::create_directories(root / "scenarios");
  // From the folder "scenarios", "../notes.png" is the text file written above. Taken from the
  // test's working directory it would lead elsewhere, and the message would not be the one
  // expected.
  const std::string stepping =
      Write("scenarios/steps.scenario", "wait 0.1\nbackdrop ../notes.png\nshot a.png\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string errorIs;
  };
  const std::string cannot = "tallowmere-sim: cannot use '";
  const Case cases[] = {
      {"a truncated PNG",
       {"--backdrop", truncated, "--out", out, plain},
       cannot + truncated +
           "' as the backdrop: the PNG picture is damaged or cut short (libpng: Read Error)\n"},
      {"a JPEG declaring 65535x65535",
       {"--backdrop", huge, "--out", out, plain},
       cannot + huge +
           "' as the backdrop: it is 65535x65535 pixels, and a picture may be at most 16384 "
           "pixels a side and 67108864 pixels in all\n"},
      {"a text named .png",
       {"--backdrop", text, "--out", out, plain},
       cannot + text + "' as the backdrop: it is not a PNG or JPEG picture\n"},
      {"a named pipe",
       {"--backdrop", pipe, "--out", out, plain},
       cannot + pipe + "' as the backdrop: it is a named pipe, and only a regular file is read\n"},
      {"a missing file",
       {"--backdrop", (root / "none.png").string(), "--out", out, plain},
       cannot + (root / "none.png").string() + "' as the backdrop: no such file\n"},
      {"a preview's",
       {"--preview", "--backdrop", text, "--out", out},
       cannot + text + "' as the backdrop: it is not a PNG or JPEG picture\n"},
      {"no file",
       {"--backdrop", "", plain},
       "tallowmere-sim: --backdrop needs a PNG or JPEG file\nTry 'tallowmere-sim --help'.\n"},
      {"a step's, from the scenario's folder",
       {"--out", out, stepping},
       stepping +
           ":2: cannot use '../notes.png' as the backdrop: it is not a PNG or JPEG picture\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Run(c.arguments);
    ASSERT_TRUE(outcome.exited) << "crashed";
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, c.errorIs);
    EXPECT_EQ(outcome.out, "");
  }
  // Most of the cases name this folder as --out, so it would exist if one of them had got as far
  // as writing.
  EXPECT_FALSE(std::filesystem::exists(root / "out"));
}

// The player's picture behind every picture of a preview, and the contrast
// of each reminder over it in the table: white over white is 1:1.
TEST_F(SimProgramTest, APreviewOverThePlayersBackdropMeasuresEachReminder) {
  if (!sim::ScreenshotComposer::Available()) {
    GTEST_SKIP() << sim::ScreenshotComposer::WhyUnavailable();
  }
  // 32 to 18 is the shape of the default screen, so a scale of 60 gives exactly 1920x1080 and
  // nothing is cropped.
  const std::vector<unsigned char> white(32 * 18 * 3, 255);
  const std::string shot = (folder_.Path() / "shot.png").string();
  ASSERT_NE(stbi_write_png(shot.c_str(), 32, 18, 3, white.data(), 32 * 3), 0);
  // Only goal messages are set. The two match end rows checked below come from the value that
  // setting has without the config.
  const std::string config = Write("mine.cfg",
                                   "goal_messages \"Drink!,Stretch!\"\n"
                                   "display_message_method \"NewDefault\"\n");
  const std::filesystem::path out = folder_.Path() / "previews";
  const Outcome outcome =
      Run({"--preview", "--config", config, "--backdrop", shot, "--out", out.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("backdrop: '" + shot + "', a 32x18 PNG, scaled by 60 to 1920x1080\n"),
            std::string::npos)
      << outcome.out;
  // The + 1 drops the newline, so the table begins with its header. Were the header missing, find
  // would give npos, the sum would wrap to 0, and the whole output would be searched.
  const std::string table = outcome.out.substr(outcome.out.find("\nreminder ") + 1);
  for (const char* row : {"goal 1", "goal 2", "match end 1", "match end 2"}) {
    // The newline ties the name to the start of a row, and the space after it keeps "goal 1" from
    // matching a row such as "goal 10".
    const std::size_t at = table.find(std::string("\n") + row + " ");
    ASSERT_NE(at, std::string::npos) << row << "\n" << table;
    const std::string line = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find("1:1 worst, 1:1 typical, 3:1 least  hard to read"), std::string::npos)
        << line;
  }
  // Every picture is over the white backdrop: its top-left pixel is white.
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    // The folder also holds files that are not pictures, which the image reader could not load.
    if (entry.path().extension() != ".png") continue;
    int width = 0, height = 0, channels = 0;
    // The last argument asks for three bytes per pixel whatever the file holds, so the first three
    // bytes are the red, green and blue of the top-left pixel. `channels` receives the file's own
    // count.
    unsigned char* pixels = stbi_load(entry.path().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << entry.path();
    // No part can exceed 255, so the sum reaches 765 only when all three are at their highest.
    EXPECT_EQ(pixels[0] + pixels[1] + pixels[2], 3 * 255) << entry.path();
    stbi_image_free(pixels);
    ++pictures;
  }
  EXPECT_EQ(pictures, 9);  // the settings page, four examples, four reminders
}

#endif  // TALLOWMERE_HOST_PICTURES

}  // namespace
