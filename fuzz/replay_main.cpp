// Replays fuzz inputs through the host-actions target without libFuzzer, for
// builds that have none (gcc, ThreadSanitizer): every file named, and every
// file in every folder named, once each, in name order. No fresh inputs are
// made, so a run takes as long as its corpus.
//
//   host_actions_replay [--render-thread] FILE_OR_FOLDER...
//
// --render-thread draws the hosts' GUI side on a render thread of its own.
// Exit 0 when every input ran; a failed property aborts, as under libFuzzer.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_actions_fuzzer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool AddInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, code)) {
      if (entry.is_regular_file(code)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
    return !code;
  }
  if (!std::filesystem::is_regular_file(path, code)) return false;
  inputs.push_back(path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--render-thread") {
      fuzz::DrawGuiOnItsOwnThread();
    } else if (!AddInputs(argument, inputs)) {
      std::fprintf(stderr, "host_actions_replay: no file or folder '%s'\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: host_actions_replay [--render-thread] FILE_OR_FOLDER...\n");
    return 2;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  const auto start = std::chrono::steady_clock::now();
  for (const std::filesystem::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::printf("replaying %s\n", input.string().c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("replayed %zu inputs in %.1f s\n", inputs.size(), took.count());
  return 0;
}
