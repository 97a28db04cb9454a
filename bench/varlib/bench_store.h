// A variable store for a whole benchmark run: a fresh temporary directory as
// the simulated file system's root, a trace that writes nowhere, and one
// service scope "BENCH". Any failure aborts: there is nothing to measure.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platforms/simulator/simulation/psy_file_state.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"

class BenchStore {
 public:
  // `dir_prefix` names the temporary directory, so that runs can be told apart.
  explicit BenchStore(const char* dir_prefix) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / (std::string(dir_prefix) + "XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    root_ = tmpl;
    fs::current_path(root_);
    zuk::sim::psy_file_reset();
    mainTaskID = 0;
    TraceLog& log = tracelog();
    log.syslog = [](unsigned long, const char*, const char*) { return 0; };
    log.print = [](const char*) { return 0; };
    if (VarlibInit(0) != 0) std::abort();
    auto scope = VarlibCreateScope("BENCH");
    if (!scope) std::abort();
    scope_ = *scope;
  }
  ~BenchStore() {
    VarlibClose();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

  tml_scope* scope() const { return scope_; }

 private:
  std::filesystem::path root_;
  tml_scope* scope_ = nullptr;
};
