#include "preview_files.h"

#include <string_view>
#include <vector>

namespace sim {

namespace {

const char* const kMethods[] = {"Default", "NewDefault", "Notification", "Chat", "settings"};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// "12": a number as the preview writes it, from 1, without leading zeros.
bool IsItemNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 || text[0] == '0') return false;
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsPreviewPictureName(const std::string& name) {
  std::string_view text(name);
  const std::string_view prefix = "preview-";
  const std::string_view suffix = ".png";
  if (!StartsWith(text, prefix) || text.size() < prefix.size() + suffix.size() ||
      text.substr(text.size() - suffix.size()) != suffix) {
    return false;
  }
  const std::string_view middle =
      text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  for (const char* method : kMethods) {
    if (middle == method) return true;
  }
  for (const std::string_view list : {"goal-", "match-end-"}) {
    if (StartsWith(middle, list) && IsItemNumber(middle.substr(list.size()))) return true;
  }
  return false;
}

bool RemoveOldPreviewPictures(const std::filesystem::path& folder,
                              const std::function<bool(const std::filesystem::path&)>& ours,
                              int& removed, std::string& error) {
  removed = 0;
  std::error_code code;
  std::filesystem::directory_iterator entries(folder, code);
  if (code) {
    error = "cannot look in '" + folder.string() + "': " + code.message();
    return false;
  }
  // Listed first, removed after: a folder changed while it is read may list
  // an entry twice or not at all.
  std::vector<std::filesystem::path> old;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Only a file of the preview's own: a folder or a link of that name is
    // the player's.
    if (IsPreviewPictureName(name) && !entry.is_symlink(code) && entry.is_regular_file(code) &&
        (!ours || ours(entry.path()))) {
      old.push_back(entry.path());
    }
  }
  for (const std::filesystem::path& path : old) {
    if (!std::filesystem::remove(path, code) && code) {
      error = "cannot remove the old preview picture '" + path.string() + "': " + code.message();
      return false;
    }
    ++removed;
  }
  return true;
}

}  // namespace sim
