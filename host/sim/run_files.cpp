#include "run_files.h"

#include <sys/stat.h>

#include <vector>

namespace sim {

namespace {

// What a path names: the file itself when it exists, else the folder it
// would go in (when that exists) and its name.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool folderExists = false;
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
  std::string name;
  // For a file whose folder does not exist either: the path as spelled,
  // made absolute and normal.
  std::filesystem::path spelled;
};

FileIdentity IdentityOf(const std::filesystem::path& path) {
  FileIdentity identity;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return identity;
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  identity.name = path.filename().string();
  if (::stat(folder.c_str(), &status) == 0) {
    identity.folderExists = true;
    identity.folderDevice = status.st_dev;
    identity.folderInode = status.st_ino;
    return identity;
  }
  std::error_code error;
  identity.spelled = std::filesystem::absolute(path, error).lexically_normal();
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists || b.exists) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  }
  if (a.folderExists || b.folderExists) {
    return a.folderExists && b.folderExists && a.folderDevice == b.folderDevice &&
           a.folderInode == b.folderInode && a.name == b.name;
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
  if (!files.removes) return true;
  const FileIdentity folder = IdentityOf(files.folder);
  for (std::size_t r = 0; r < reads.size(); ++r) {
    const std::filesystem::path& path = files.reads[r].path;
    if (!folder.exists || !files.removes(path.filename().string())) continue;
    const FileIdentity inFolder = IdentityOf(path.has_parent_path() ? path.parent_path() : ".");
    if (!SameFile(inFolder, folder)) continue;
    error = Named(files.reads[r]) + " has the name of a picture the preview writes in " + "'" +
            files.folder.string() + "'" + ", and would be replaced";
    return false;
  }
  return true;
}

}  // namespace sim
