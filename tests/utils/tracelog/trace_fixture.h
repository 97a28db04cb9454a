// A fresh run of the trace per test: a temporary directory as the simulated
// file system's root, a new run of the trace log with a settable clock, and
// the printer and system log replaced by recorders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/psy_file_state.h"
#include "platforms/terminal/trace_sinks.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/tracelog/err_description.h"
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"

class TraceTest : public ::testing::Test {
 protected:
  struct SyslogRecord {
    unsigned long severity;
    std::string module;
    std::string message;
  };

  // What the recorders saw; static because the trace calls plain functions.
  static inline uint64_t now = 0;
  static inline int clock_result = 0;
  static inline int syslog_result = -34017;
  static inline std::vector<std::string> printed;
  static inline std::vector<SyslogRecord> syslog_records;
  static inline std::vector<std::string> descriptions;

  void SetUp() override {
    namespace fs = std::filesystem;
    previous_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "traceXXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
    root_ = fs::canonical(tmpl);
    fs::current_path(root_);
    zuk::sim::psy_file_reset();

    now = 0;
    clock_result = 0;
    syslog_result = -34017;
    printed.clear();
    syslog_records.clear();
    descriptions.clear();
    start_run();
    mainTaskID = 0;  // the simulated platform runs everything as task 0
    terminal_info_reset();
    cvbr_error_code = 0;
    tracelog_set_err_description_writer(nullptr);
  }

  void TearDown() override {
    tracelog_set_err_description_writer(nullptr);
    tracelog().reset();
    terminal_info_reset();
    mainTaskID = 0;
    cvbr_error_code = 0;
    __trace_module = trace_module_list::MAIN_APP;
    zuk::sim::psy_file_reset();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A new run: the next line empties the trace file.
  static void start_run() {
    TraceLog& log = tracelog();
    log.reset();
    tracelog_platform_init();
    log.clock = [](uint64_t* t) {
      *t = now;
      return clock_result;
    };
    log.print = [](const char* line) {
      printed.emplace_back(line);
      return 0;
    };
    log.syslog = [](unsigned long severity, const char* module, const char* message) {
      syslog_records.push_back({severity, module, message});
      return syslog_result;
    };
  }

  static void set_time(int h, int m, int s, int hundredths) {
    now = ((static_cast<uint64_t>(h) * 60 + m) * 60 + s) * 100 + hundredths;
  }

  static void with_printer(bool present) { terminal_info.capabilities = present ? HW_PRINTER : 0; }

  std::filesystem::path trace_file() const { return root_ / "tracelog"; }

  std::string file_content() const {
    std::ifstream in(trace_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path previous_;
  std::filesystem::path root_;
};
