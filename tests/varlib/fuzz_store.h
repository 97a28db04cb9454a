// The variable store of a fuzz entry point: started in a scratch directory
// of its own, which goes at exit, with the trace writing, printing and
// recording nothing.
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

// False when the directory or the store cannot be made. `prefix` names the
// directory in the temporary one.
inline bool fuzz_store_start(const char* prefix) {
  static std::filesystem::path root;
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(tmpl.data()) == nullptr) return false;
  root = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  });
  std::filesystem::current_path(root);
  zuk::sim::psy_file_reset();
  mainTaskID = 0;
  TraceLog& trace = tracelog();
  trace.reset();
  trace.file = [](const char*, bool) { return 0; };
  trace.print = [](const char*) { return 0; };
  trace.syslog = [](unsigned long, const char*, const char*) { return 0; };
  return VarlibInit(0) == 0;
}
