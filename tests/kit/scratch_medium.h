// A medium written by a test: a copy of tests/kit/media/good in a folder of its own, with
// the files the test writes over it. Removed when the test ends.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace kit {

class ScratchMedium {
 public:
  ScratchMedium() {
    static std::atomic<int> made{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("setupsim-medium-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const std::filesystem::path good =
        std::filesystem::path(__FILE__).parent_path() / "media" / "good";
    for (const auto& entry : std::filesystem::directory_iterator(good))
      std::filesystem::copy_file(entry.path(), folder_ / entry.path().filename());
  }
  ~ScratchMedium() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScratchMedium(const ScratchMedium&) = delete;
  ScratchMedium& operator=(const ScratchMedium&) = delete;

  // Writes the file's bytes as given; a name of another case replaces the good one's.
  void Write(const std::string& name, const std::string& bytes) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      std::string existing = entry.path().filename().string();
      if (existing != name && Lower(existing) == Lower(name)) std::filesystem::remove(entry.path());
    }
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  void Remove(const std::string& name) { std::filesystem::remove_all(folder_ / name); }
  std::string folder() const { return folder_.string(); }

 private:
  static std::string Lower(std::string text) {
    for (char& ch : text)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
  }
  std::filesystem::path folder_;
};

}  // namespace kit
