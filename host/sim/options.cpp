/*
 * Turns the command line into an Options and holds the help text that describes it. ParseArguments
 * walks the arguments once from the left, taking options until the first argument that is not one;
 * that argument is the scenario. Checks that depend on several options together wait until the
 * walk is over. A refusal is a false return with a one-line reason in error, which main prints
 * before it exits with status 2. Files and folders are only named here: main opens and checks them
 * afterwards. Usage splices in the same frame rate constant the parser checks against, so the help
 * and the check agree.
 */
#include "options.h"

#include <charconv>
#include <string>

#include "host/console/quoted.h"
#include "preview_files.h"
#include "scenario.h"

namespace sim {

namespace {

// Accepts plain decimal digits only. The character test comes first because from_chars alone would
// take a leading minus and would stop quietly at trailing text: "-5", "+60", "60.0" and " 60" are
// all turned away here, as is an empty text.
bool ParseFramesPerSecond(const std::string& text, int& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // A number too big for an int comes back as an error in ec, with value left as it was, so it
  // cannot wrap round into the allowed range.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The range is tested after value has been written: "0" parses well, leaves 0 in value and then
  // fails here. A caller must not use value after a false return.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 1 &&
         value <= kMaxFramesPerSecond;
}

}  // namespace

// Expects the arguments without the program's name, as main passes them. On false, options may be
// partly filled and should be dropped; on true, error has no meaning. An option given twice is not
// an error, the later one wins: "--fps 30 --fps 60" runs at 60.
bool ParseArguments(const std::vector<std::string>& arguments, Options& options,
                    std::string& error) {
  // Starts from the defaults, so nothing set in the caller's object beforehand survives and an
  // option not given keeps its default.
  options = Options{};
  // Declared outside the loop because three places share it: the loop, the lambda below that steps
  // over an option's value, and the checks after the loop, which read it as the scenario's
  // position.
  std::size_t i = 0;
  // The value after an option that takes one.
  const auto value = [&](const std::string& option, std::string& out) {
    // With "--fps" as the last of three arguments, i is 2 and i + 1 is 3, the size: there is
    // nothing left to take.
    if (i + 1 >= arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    // Steps i onto the value, and the loop's own increment then steps past it, so a value is never
    // examined as an option. It is taken whatever it looks like: "--out --frames" names a folder
    // called "--frames" and does not turn frames on.
    out = arguments[++i];
    return true;
  };
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Returns at once, past the checks after the loop, so help needs no scenario and whatever
      // follows it is not looked at. A bad option before it is still refused first.
      options.help = true;
      return true;
    }
    if (argument == "--frames") {
      options.frames = true;
    } else if (argument == "--preview") {
      options.preview = true;
    } else if (argument == "--render-thread") {
      options.renderThread = true;
    } else if (argument == "--transcript") {
      if (!value(argument, options.transcriptPath)) return false;
      // An empty path is how main and the --frames check below recognise that no transcript was
      // asked for, so an empty value is refused rather than passing for an absent option. "-" is
      // stored as it is, and main turns it into standard output.
      if (options.transcriptPath.empty()) {
        error = "--transcript needs a file name, or - for standard output";
        return false;
      }
    } else if (argument == "--out") {
      std::string folder;
      if (!value(argument, folder)) return false;
      if (folder.empty()) {
        error = "--out needs a folder name";
        return false;
      }
      options.outputFolder = folder;
    } else if (argument == "--config") {
      std::string file;
      if (!value(argument, file)) return false;
      // Empty means "no config file" to main, which would then start from the defaults without a
      // word.
      if (file.empty()) {
        error = "--config needs a file name";
        return false;
      }
      options.configPath = file;
    } else if (argument == "--fps") {
      std::string rate;
      if (!value(argument, rate)) return false;
      if (!ParseFramesPerSecond(rate, options.framesPerSecond)) {
        error = "--fps takes a whole number from 1 to " + std::to_string(kMaxFramesPerSecond) +
                ", not " + host::Quoted(rate);
        return false;
      }
    } else if (argument == "--backdrop") {
      std::string file;
      if (!value(argument, file)) return false;
      // Refused for the same reason: main reads an empty backdropPath as no backdrop given, and a
      // preview would go on to use the test card.
      if (file.empty()) {
        error = "--backdrop needs a PNG or JPEG file";
        return false;
      }
      options.backdropPath = file;
    } else if (argument == "--screen") {
      std::string size;
      if (!value(argument, size)) return false;
      if (!ParseScreenSize(size, options.screen, error)) {
        // ParseScreenSize has put its reason in error; the option's name goes in front so the
        // player can tell which argument it is about.
        error = "--screen: " + error;
        return false;
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is too short to come here and is taken as the scenario's name. A scenario whose
      // name begins with a dash has to be given with a folder in front, as in "./-match".
      error = "unknown option " + host::Quoted(argument);
      return false;
    } else {
      // Leaves i on the scenario, since a break skips the loop's increment. If the arguments run
      // out instead, i ends equal to their number.
      break;
    }
  }
  // Only a preview can do without a scenario; scenarioPath then stays empty, which main takes as
  // previewing the settings alone.
  if (i >= arguments.size() && !options.preview) {
    error = "no scenario file given (or --preview to preview the settings without one)";
    return false;
  }
  if (i < arguments.size()) options.scenarioPath = arguments[i];
  // The loop stopped at the scenario, so options behind it were not read. For "match.txt --fps
  // 30", i is 0 and "--fps" is named in the error instead of being silently ignored.
  if (i + 1 < arguments.size()) {
    error = host::Quoted(arguments[i + 1]) + " after the scenario file: options go before it";
    return false;
  }
  // Per-frame calls only ever go into the transcript.
  if (options.frames && options.transcriptPath.empty()) {
    // Tested after the loop because the two options may come in either order: "--frames
    // --transcript run.jsonl" is fine.
    error = "--frames adds to the transcript: give --transcript FILE too";
    return false;
  }
  return true;
}

// The limits held in constants are spliced in, the screen side in two places; defaults such as 60
// and out/, and the file size limits, are typed into the text and have to be edited by hand when
// they change.
std::string Usage() {
  // Raw strings print line breaks, indentation, quotes and backslashes just as they stand here. A
  // closing parenthesis followed directly by a double quote ends a piece, so the text itself must
  // not contain that pair.
  return std::string(R"(Usage: tallowmere-sim [options] SCENARIO
       tallowmere-sim --preview [--config FILE] [--screen WxH] [--backdrop FILE]
                      [--out DIR]

Plays a scripted match in the simulated host with the Tallowmere plugin
loaded, and prints a timeline of what happened and what the player saw.
With --preview and no scenario, previews a player's settings alone: every
picture --preview takes, then a table of the player's reminders.

Options:
  --transcript FILE  write every call the plugin made into the host, and every
                     change of what is visible, as JSON Lines to FILE
                     (- for standard output; the timeline then goes to
                     standard error)
  --frames           include the per-frame canvas and overlay calls in the
                     transcript (needs --transcript)
  --fps N            frames per second of the simulated game, a whole number
                     from 1 to )" +
                     std::to_string(kMaxFramesPerSecond) + R"( (default 60)
  --out DIR          where `shot` pictures and the host's config file go
                     (default out/)
  --config FILE      start as the game starts with a player's settings: load
                     the plugin, then run FILE, a config file the host wrote,
                     line by line as console input. To start a run from the
                     config.cfg an earlier run left in DIR, copy it out first
                     or give the new run another --out: a run never writes a
                     file it reads
  --screen WxH       the screen size the run starts with, each side 1 to
                     )" +
                     std::to_string(kMaxScreenSide) + R"( (default 1920x1080); a screen step
                     still changes it
  --backdrop FILE    draw every picture over FILE, a PNG or JPEG (a
                     screenshot of the game, say), instead of the flat dark
                     blue: scaled to cover the screen, its middle kept. Each
                     reminder by Default or NewDefault then gets its contrast
                     over it under its "sees" line (worst 5th percentile and
                     typical, WCAG's ratio, against the least for its size:
                     3:1 from 24 pixels tall, or 18.7 in the overlay's bold
                     font, else 4.5:1), flagged when under it. At most
                     16384 pixels a side and 8192x8192 in all; a file that
                     is missing, unreadable, not a regular file, not a PNG
                     or JPEG, or cut short is refused (status 2)
  --preview          after the scenario, or without one, show "Example
                     text!" by each display method with the settings as they
                     are, one picture each (DIR/preview-<Method>.png), and
                     the settings page (DIR/preview-settings.png), from a
                     clean screen; then each of the player's own reminders by
                     the chosen method, through the plugin loaded afresh with
                     their settings, one picture each (DIR/preview-goal-<N>.png,
                     DIR/preview-match-end-<N>.png, at most )" +
                     std::to_string(kMaxPicturedReminders) + R"( a list), and a
                     table of them: picture, whole or cut and what shows, the
                     characters lost, a setting that stops it in the game,
                     its contrast over the backdrop and whether that is
                     enough. The pictures are drawn over --backdrop's
                     picture, a scenario's own backdrop, or else the test
                     card (assets/backdrop-test-card.png: bright, mid-grey
                     and dark bands, a gradient where reminders sit).
                     Pictures an earlier preview left in DIR (those names
                     only, and only as DIR/tallowmere-sim.record lists them)
                     are removed first
  --render-thread    draw the GUI side (the overlay window, the host's
                     Dear ImGui frame) on a render thread of its own, as the
                     game does, while events, timers, the canvas and the
                     console stay on the main thread; the game's timeline and
                     its calls are the same, and the frames the render thread
                     draws between the game's are not recorded
  -h, --help         show this help

Scenario steps, one a line (# starts a comment):
  > TEXT             a console line, as a player types it: NAME VALUE sets a
                     variable, NAME alone prints its value, writeconfig
                     writes the config file, plugin load|unload|reload
                     loads, unloads or reloads the plugin
  wait SECONDS       let time pass, frames drawn at the frame rate; 0 to
                     3600 seconds a wait
  event NAME         goal, replay_begin, replay_end, countdown, match_ended,
                     leave_match, or a full name such as
                     "Function TAGame.Ball_TA.Explode"
  state KEY VALUE    mode online|offline|freeplay|training|replay|menu,
                     replay 0|1 (a replay watched on top of the mode),
                     spectator 0|1, controller 0|1, pri 0|1 (player
                     information on the controller), playlist N|none,
                     notifications 0|1
  screen WxH         the screen size, each side 1 to )" +
                     std::to_string(kMaxScreenSide) +
                     R"( (default 1920x1080)
  shot FILE.png      a picture of the current frame, into DIR (at most 8192
                     pixels a side and 4096x4096 pixels in all)
  backdrop FILE      draw the pictures from here on over FILE (the rest of
                     the line, relative to the scenario's folder), as
                     --backdrop does; read before anything plays
  restart            quit and start the game again: the host writes its config
                     file, unloads the plugin, loads it and runs the file
  settings shot FILE.png
                     a picture of the frame with the plugins settings window
                     open on the page shown (Tallowmere's unless a settings
                     page step chose another), showing the current values
  settings page "TITLE"
                     show the settings page with that title, as a player
                     clicks it in the window's list
  settings set "LABEL" VALUE
                     operate the page's control with that label as a player
                     does: a checkbox 1/on or 0/off, a combo entry by its
                     label, a slider's number, a text box's text (the rest of
                     the line, or in double quotes as the console reads it);
                     a button without a value. A control that is unknown or
                     greyed out is an error on the timeline and in the
                     transcript, and the run goes on.

Every file a run writes is listed, with its size and a hash of its bytes, in
DIR/tallowmere-sim.record. A run replaces or removes only files listed there
and unchanged since, and never writes through a symbolic link: a link where an
output goes, or a file there that is not listed (the game's own config.cfg, a
picture or a transcript of yours), is refused before anything plays (status 2).

The host's config file, DIR/config.cfg, holds every variable registered for
saving, one console line each (NAME "VALUE", with \" and \\ inside the
quotes). It is written by the console command writeconfig, by restart, and
when the run ends, as the game writes it on exit. A run starts from the
defaults unless --config is given.

A scenario is at most 8 MiB, a line of it at most 64 KiB; a config file at
most 16 MiB, a line of it at most 4 MiB; a settings page (.set) at most 1 MiB,
a line of it at most 64 KiB. A file over its limit is a bad input, and so is
one that is not a regular file (a named pipe, a device) or in which nothing is
text (a NUL byte, or no line of UTF-8). A run draws at most )" +
                     std::to_string(kMaxRunFrames) + R"( frames for its
waits (an hour at 1000 frames per second): a scenario that waits longer in
all at its frame rate is a bad input.

Exit status: 0 on success, 2 for a bad scenario or bad arguments (among them
an output that is a file the run reads, such as --config DIR/config.cfg or a
transcript naming the scenario or the config, however it is spelled or
linked; two outputs that are one file; an output that is a symbolic link or a
file this program did not write; a config file or a settings page over
its limit or not text), refused before anything is written, 1 for any other failure (a file
that cannot be read or written, the timeline included, a plugin that does not
load, a call that broke the host's thread contract, a settings step on a
control greyed out or not there or on a page not there: such a step is an
error on the timeline, and the run goes on to its end before exiting 1).
)");
}

}  // namespace sim
