#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// A file a run reads or writes, and what it is to the player ("the config
// file", "the transcript"), for the message that refuses the run.
struct RunFile {
  std::string role;
  std::filesystem::path path;
  // What the player may do instead when the file is in the way.
  std::string instead = "use another --out";
};

// What a run reads and what it writes, checked before anything is written:
// a file given to read is never written, and no output is written over
// another. Files are compared by what they are, not by how they are spelled:
// by device and inode (the file index on Windows) once they exist (so a link, "./", a hard link or
// another case on a folding file system are all caught), and by their
// folder's device and inode and their name while they do not.
struct RunFiles {
  std::vector<RunFile> reads;
  std::vector<RunFile> writes;
  // Files the run may remove from `folder` before it writes: those whose
  // names `removes` accepts (the preview's old pictures). Empty when none.
  std::filesystem::path folder;
  std::function<bool(const std::string&)> removes;
  // Whether a file already where an output goes may be replaced: one this
  // program wrote, unchanged since, as `record` lists it. Null for any.
  std::function<bool(const std::filesystem::path&)> replaces;
  std::filesystem::path record;
};

// False with a message naming both files when the run would write over a
// file it reads, or write one output over another; naming the one in the
// way when an output, or a picture the run may remove, is a symbolic link
// or a file `replaces` refuses.
bool CheckRunFiles(const RunFiles& files, std::string& error);

}  // namespace sim
