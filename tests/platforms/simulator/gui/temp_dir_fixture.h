// Runs each test in a fresh directory of its own, as the simulator runs in
// its program directory, and removes it afterwards whatever its permissions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("simgui_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    namespace fs = std::filesystem;
    fs::current_path(previous_);
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  const std::filesystem::path& dir() const { return dir_; }

  static void touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
