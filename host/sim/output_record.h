#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace sim {

// The record tallowmere-sim keeps in its output folder of the files it
// wrote, each by name with its size and a hash of its bytes. A later run
// removes or replaces a file only when the record lists it and it is
// unchanged: anything else there, whatever its name, is the player's.
//
// One line a file: "<size> <hash> <name>", the name relative to the folder,
// or the full path of a file written elsewhere (a transcript).
constexpr const char* kRecordName = "tallowmere-sim.record";

class OutputRecord {
 public:
  // Reads the record in `folder`; none there is an empty record. False with
  // the reason when the file of that name is a link, not a regular file, or
  // not a record this program wrote.
  bool Read(const std::filesystem::path& folder, std::string& error);
  std::filesystem::path File() const { return folder_ / kRecordName; }
  // Whether `path` is a regular file this program wrote, unchanged since.
  bool Holds(const std::filesystem::path& path) const;
  // Notes `path` as written by this run, as it is now.
  void Add(const std::filesystem::path& path);
  // Writes the record, without the files that are gone or were changed
  // since they were written. False with the reason.
  bool Write(std::string& error) const;

 private:
  struct Entry {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
  };
  std::string KeyOf(const std::filesystem::path& path) const;
  std::filesystem::path PathOf(const std::string& key) const;
  std::filesystem::path folder_;
  std::map<std::string, Entry> entries_;
};

}  // namespace sim
