// A fresh store per test: a temporary directory as the simulated file
// system's root, an empty store directory, a new run of the trace with its
// posted lines recorded, and no current service.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/services/services.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"

// Isolates a test by changing state the whole process shares: the working directory, the trace
// hooks, the error code and the current service are set in SetUp and put back or reset in
// TearDown, so two such tests cannot run side by side in one process. The declare and read helpers
// go through the Varlib calls, while the file helpers work on the files under root_ directly. A
// test that plants files therefore does so before the VarlibInit that is to load them.
class VarlibTest : public ::testing::Test {
 protected:
  struct Posted {
    unsigned long severity;
    std::string module;
    std::string message;
  };

  // The posted trace lines, in order.
  static inline std::vector<Posted> posted;

  void SetUp() override {
    namespace fs = std::filesystem;
    previous_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "varlibXXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
    // The temporary directory may be reached through a symbolic link; the canonical path has such
    // links resolved.
    root_ = fs::canonical(tmpl);
    fs::current_path(root_);
    zuk::sim::psy_file_reset();
    zuk::terminal::fileop_cut_clear();
    mainTaskID = 0;  // the simulated platform runs everything as task 0
    cvbr_error_code = 0;
    posted.clear();
    TraceLog& log = tracelog();
    log.reset();
    // A clock stopped at 0 keeps the trace from depending on when the test runs.
    log.clock = [](uint64_t* t) {
      *t = 0;
      return 0;
    };
    log.print = [](const char*) { return 0; };
    // A lambda used as a plain hook captures nothing and reaches only static data, so posted is
    // static and SetUp has to clear it for each test.
    log.syslog = [](unsigned long severity, const char* module, const char* message) {
      posted.push_back({severity, module, message});
      return 0;
    };
    service_set_current_id(nullptr);
    VarlibClose();
    if (start_store_) {
      ASSERT_EQ(0, VarlibInit(0));
    }
  }

  void TearDown() override {
    // The store closes while its directory still exists and is current; the directory is left
    // before it is removed.
    VarlibClose();
    service_set_current_id(nullptr);
    zuk::terminal::fileop_cut_clear();
    tracelog().reset();
    cvbr_error_code = 0;
    zuk::sim::psy_file_reset();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Power cycle: the store closes and starts again from its files.
  static void restart(int upgrade = 0) {
    VarlibClose();
    ASSERT_EQ(0, VarlibInit(upgrade));
  }

  // A service's scope, opened.
  static tml_scope* scope_of(const char* service) {
    // ASSERT_ macros need a void function, so a failed open is recorded with EXPECT_ and comes
    // back as null, which the caller has to check.
    auto scope = VarlibCreateScope(service);
    EXPECT_TRUE(scope.ok()) << service << ": " << scope.error();
    return scope.ok() ? *scope : nullptr;
  }

  static int declare_int(tml_scope* scope, const char* name, int32_t value, int attr = 24, int vltile = 256) {
    return VarlibAddToScope(scope, name, TML_VAR_INT, &value, TML_VAR_INT, attr, vltile, nullptr);
  }
  static int declare_string(tml_scope* scope, const char* name, const char* value, int attr = 24,
                            int vltile = 256) {
    return VarlibAddToScope(scope, name, TML_VAR_STRING, value, TML_VAR_STRING, attr, vltile, nullptr);
  }

  static std::string read_string(tml_scope* scope, const char* name) {
    auto value = VarlibRead(scope, name);
    if (!value) return "<error " + std::to_string(value.error()) + ">";
    if (*value == nullptr) return "<none>";
    return static_cast<const char*>(*value);
  }
  // Errors come back as plain numbers in the same range as values, so the caller must know what
  // its variable can hold. INT64_MIN, for no value, lies outside what an int32_t can store.
  static int64_t read_int(tml_scope* scope, const char* name) {
    auto value = VarlibRead(scope, name);
    if (!value) return value.error();
    return *value == nullptr ? INT64_MIN : *static_cast<const int32_t*>(*value);
  }

  std::filesystem::path store_file(const std::string& name) const { return root_ / "varlib" / name; }

  // A missing file reads as empty, just like a file of no bytes; has_file tells them apart.
  std::vector<uint8_t> file_bytes(const std::string& name) const {
    std::ifstream in(store_file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The store's directory must exist first, since an ofstream creates no parent directories.
  void put_file(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(store_file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  bool has_file(const std::string& name) const { return std::filesystem::exists(store_file(name)); }

  // Set by fixtures that start the store themselves.
  bool start_store_ = true;
  std::filesystem::path previous_;
  std::filesystem::path root_;
};
