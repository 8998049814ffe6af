#include "run_files.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sim {

namespace {

// What a path names: the file itself when it exists, else the folder it
// would go in (when that exists) and its name. Existing files are compared
// by what they are (device and inode here, the volume's file index on
// Windows), never by spelling: a link or another spelling names the same file.
struct FileIdentity {
  bool exists = false;
  std::filesystem::path file;
  bool folderExists = false;
  std::filesystem::path folder;
  std::string name;
  // For a file whose folder does not exist either: the path as spelled,
  // made absolute and normal.
  std::filesystem::path spelled;
};

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

bool Equivalent(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

FileIdentity IdentityOf(const std::filesystem::path& path) {
  FileIdentity identity;
  if (Exists(path)) {
    identity.exists = true;
    identity.file = path;
    return identity;
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  identity.name = path.filename().string();
  if (Exists(folder)) {
    identity.folderExists = true;
    identity.folder = folder;
    return identity;
  }
  std::error_code error;
  identity.spelled = std::filesystem::absolute(path, error).lexically_normal();
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists || b.exists) return a.exists && b.exists && Equivalent(a.file, b.file);
  if (a.folderExists || b.folderExists) {
    return a.folderExists && b.folderExists && Equivalent(a.folder, b.folder) && a.name == b.name;
  }
  return a.spelled == b.spelled;
}

// A path in full: it is what the player typed, and a cut one could name
// another file. The message is written out as it is printed.
std::string Named(const RunFile& file) {
  return file.role + " '" + file.path.string() + "'";
}

}  // namespace

bool CheckRunFiles(const RunFiles& files, std::string& error) {
  std::vector<FileIdentity> reads;
  for (const RunFile& file : files.reads) reads.push_back(IdentityOf(file.path));
  std::vector<FileIdentity> writes;
  for (std::size_t w = 0; w < files.writes.size(); ++w) {
    const RunFile& written = files.writes[w];
    writes.push_back(IdentityOf(written.path));
    for (std::size_t r = 0; r < reads.size(); ++r) {
      if (!SameFile(writes[w], reads[r])) continue;
      error = Named(written) + " is " + Named(files.reads[r]) +
              ", which this run reads and never writes";
      return false;
    }
    for (std::size_t earlier = 0; earlier < w; ++earlier) {
      if (!SameFile(writes[w], writes[earlier])) continue;
      error = Named(written) + " is " + Named(files.writes[earlier]) +
              ": one output would be written over the other";
      return false;
    }
  }
  std::vector<RunFile> inTheWay = files.writes;
  if (files.removes) {
    const FileIdentity folder = IdentityOf(files.folder);
    // A file given to read or another output, spelled with a picture's name
    // in the output folder.
    for (const std::vector<RunFile>* list : {&files.reads, &files.writes}) {
      for (const RunFile& file : *list) {
        const std::filesystem::path& path = file.path;
        // By the folder's identity, made yet or not: a transcript named as a
        // picture in a folder this run makes is replaced all the same.
        if (!files.removes(path.filename().string())) continue;
        const FileIdentity inFolder = IdentityOf(path.has_parent_path() ? path.parent_path() : ".");
        if (!SameFile(inFolder, folder)) continue;
        error = Named(file) + " has the name of a picture the preview writes in " + "'" +
                files.folder.string() + "'" + ", and would be replaced";
        return false;
      }
    }
    // The pictures already there, which the preview removes or writes anew:
    // by what they are, as every output is, a link or a hard link to a file
    // the run reads among them.
    std::error_code code;
    for (std::filesystem::directory_iterator entry(files.folder, code), end; !code && entry != end;
         entry.increment(code)) {
      const std::filesystem::path path = entry->path();
      if (!files.removes(path.filename().string())) continue;
      const RunFile picture{"the preview's picture", path};
      const FileIdentity identity = IdentityOf(path);
      for (std::size_t r = 0; r < reads.size(); ++r) {
        if (!SameFile(identity, reads[r])) continue;
        error = Named(picture) + " is " + Named(files.reads[r]) +
                ", which this run reads and never writes";
        return false;
      }
      for (std::size_t w = 0; w < writes.size(); ++w) {
        if (!SameFile(identity, writes[w])) continue;
        error = Named(picture) + " is " + Named(files.writes[w]) +
                ": one output would be written over the other";
        return false;
      }
      inTheWay.push_back(picture);
    }
  }
  // What stands where an output goes: a link is never written through or
  // replaced, and a file is replaced only when this program wrote it.
  for (const RunFile& file : inTheWay) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file.path, code);
    if (std::filesystem::is_symlink(status)) {
      error = Named(file) + " is a symbolic link, and no output is written through one or " +
              "replaces one: move it or " + file.instead;
      return false;
    }
    if (!std::filesystem::is_regular_file(status) || !files.replaces || files.replaces(file.path)) {
      continue;
    }
    error = Named(file) + " is not a file tallowmere-sim wrote (its record '" +
            files.record.string() + "' does not list it as it is now), and this run could " +
            "replace it: move it or " + file.instead;
    return false;
  }
  return true;
}

}  // namespace sim
