#include "output_record.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/console/output_file.h"

namespace sim {

namespace {

// The first line, which tells the record from a file the player named so.
constexpr const char* kHeading =
    "# tallowmere-sim: the files it wrote, so that a later run removes or replaces only these\n";

// A record lists a few hundred pictures at most; anything larger is not one.
constexpr std::uintmax_t kMostRecordBytes = 1u << 20;

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code code;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, code)) && !code;
}

// FNV-1a over the file's bytes: it tells a file that was changed from the
// one written, which is all the record asks; false when it cannot be read.
bool Measure(const std::filesystem::path& path, std::uintmax_t& size, std::uint64_t& hash) {
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  size = 0;
  hash = 14695981039346656037ull;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
    size += static_cast<std::uintmax_t>(in.gcount());
  }
  return in.eof();
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code code;
  return std::filesystem::equivalent(a, b, code) && !code;
}

}  // namespace

bool OutputRecord::Read(const std::filesystem::path& folder, std::string& error) {
  folder_ = folder;
  entries_.clear();
  const std::filesystem::path file = File();
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, code);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  const auto refuse = [&](const std::string& why) {
    error = "'" + file.string() + "' " + why + ": move it or use another --out";
    return false;
  };
  if (std::filesystem::is_symlink(status))
    return refuse(std::string("is a symbolic link, ") + "where tallowmere-sim keeps its record");
  if (!std::filesystem::is_regular_file(status) ||
      std::filesystem::file_size(file, code) > kMostRecordBytes || code) {
    return refuse("is not the record tallowmere-sim keeps of the files it wrote");
  }
  std::ifstream in(file, std::ios::binary);
  std::string heading;
  if (!in || !std::getline(in, heading) || heading + '\n' != kHeading) {
    return refuse("is not the record tallowmere-sim keeps of the files it wrote");
  }
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Entry entry;
    std::string hash;
    if (!(fields >> entry.size >> hash) || fields.get() != ' ') {
      return refuse("is not the record tallowmere-sim keeps of the files it wrote");
    }
    std::string key;
    std::getline(fields, key);
    entry.hash = std::strtoull(hash.c_str(), nullptr, 16);
    if (!key.empty()) entries_[key] = entry;
  }
  return true;
}

std::string OutputRecord::KeyOf(const std::filesystem::path& path) const {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (SameFolder(folder, folder_)) return path.filename().string();
  std::error_code code;
  return std::filesystem::absolute(path, code).lexically_normal().string();
}

std::filesystem::path OutputRecord::PathOf(const std::string& key) const {
  const std::filesystem::path path(key);
  return path.is_absolute() ? path : folder_ / path;
}

bool OutputRecord::Holds(const std::filesystem::path& path) const {
  const std::string key = KeyOf(path);
  // The record itself, read as one: Read refuses a file of its name that is
  // not.
  if (key == kRecordName) return true;
  const auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  Entry now;
  return Measure(path, now.size, now.hash) && now.size == found->second.size &&
         now.hash == found->second.hash;
}

void OutputRecord::Add(const std::filesystem::path& path) {
  Entry entry;
  const std::string key = KeyOf(path);
  // A name that would break its line is left out: that file is then never
  // replaced, which is the safe way to be wrong.
  if (key.find_first_of("\r\n") != std::string::npos) return;
  if (Measure(path, entry.size, entry.hash)) entries_[key] = entry;
}

bool OutputRecord::Write(std::string& error) const {
  std::string text = kHeading;
  for (const auto& [key, entry] : entries_) {
    Entry now;
    if (!Measure(PathOf(key), now.size, now.hash) || now.size != entry.size ||
        now.hash != entry.hash) {
      continue;
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, entry.hash);
    text += std::to_string(entry.size) + ' ' + hash + ' ' + key + '\n';
  }
  host::OutputFile out;
  std::string why;
  if (!out.Open(File(), why)) {
    error = "cannot write the record of the files it wrote '" + File().string() + "': " + why;
    return false;
  }
  const bool written = out.Write(text.data(), text.size());
  if (!out.Close() || !written) {
    error = "cannot write the record of the files it wrote '" + File().string() + "'";
    return false;
  }
  return true;
}

}  // namespace sim
