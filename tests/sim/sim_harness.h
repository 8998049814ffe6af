#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "json_reader.h"

// One scenario played in-process, as tallowmere-sim plays it, with the
// transcript it wrote read back line by line and the steps in between.
struct PlayedScenario {
  struct Record {
    bool isStep = false;
    std::string step;  // the step as written, for step records
    std::string line;  // the transcript line, for the others
    JsonValue json;    // that line read back
    bool validJson = false;
  };
  std::vector<Record> records;
  bool ok = false;
  std::string error;

  // Index of the nth record (from 0) of the step written exactly so, or -1.
  int StepIndex(const std::string& step, int nth = 0) const;
  // Transcript records in [from, to), skipping steps; `to` -1 means the end.
  std::vector<const Record*> Lines(int from, int to = -1) const;
  // The messages that come into view in [from, to): those on a screen record
  // that were not on the screen record before it.
  std::vector<JsonValue> NewMessages(int from, int to = -1) const;
};

std::filesystem::path ScenariosFolder();
std::filesystem::path ModulePath();

// Plays scenario text or a file; pictures go to `outputFolder`.
PlayedScenario PlayScenarioText(const std::string& text, bool withFrames,
                                const std::filesystem::path& outputFolder, bool preview = false);
// With `renderThread`, the host draws its GUI side on a render thread.
PlayedScenario PlayScenarioFile(const std::filesystem::path& file, bool withFrames,
                                const std::filesystem::path& outputFolder,
                                bool renderThread = false);

// A fresh folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
