// A fresh simulation root per test: a temporary directory made the working
// directory, with a sibling directory outside the root whose name starts
// like the root's, so that prefix and symbolic-link escapes can be tried.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/simulator/simulation/psy_file_state.h"

class PsyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    previous_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "psyfileXXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
    base_ = fs::canonical(tmpl);
    root_ = base_ / "root";
    outside_ = base_ / "rootx";
    fs::create_directories(root_);
    fs::create_directories(outside_);
    fs::current_path(root_);
    zuk::sim::psy_file_reset();
  }

  void TearDown() override {
    zuk::sim::psy_file_reset();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  // Host path of a name below the root.
  std::string host(const std::string& below) const { return (root_ / below).string(); }

  void make_dirs(const std::string& below) const { std::filesystem::create_directories(root_ / below); }

  static void write_host(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string read_host(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path previous_;
  std::filesystem::path base_;
  std::filesystem::path root_;
  std::filesystem::path outside_;
};
