#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace sim {

// The most reminders of one list the preview pictures; the rest are listed
// in its table without pictures. Each picture takes the game's five seconds
// and the machine's time to draw.
constexpr int kMaxPicturedReminders = 200;

// Whether `name` is of a form the preview writes: preview-<Method>.png,
// preview-settings.png, preview-goal-<N>.png, preview-match-end-<N>.png.
bool IsPreviewPictureName(const std::string& name);

// Removes from `folder` the pictures an earlier preview wrote there, and no
// other file: a folder of ten old goal pictures beside one new one would
// mislead. Of the files with a picture's name, only those `ours` accepts
// (the program's record of what it wrote); null accepts them all (the
// page's folder, in its own memory). The number removed; false with the
// reason when one cannot be.
bool RemoveOldPreviewPictures(const std::filesystem::path& folder,
                              const std::function<bool(const std::filesystem::path&)>& ours,
                              int& removed, std::string& error);

}  // namespace sim
