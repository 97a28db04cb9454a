// Fuzz entry point of the TML compiler: any bytes as a page of a service
// "svc", in a store opened once in a scratch directory. Screens and links
// are thrown away; the store's variables accumulate across inputs, as they
// would across a service's pages.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/services/services.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/tml_compile.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"

namespace {

bool start() {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "tmlfuzzXXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return false;
  fs::current_path(dir);
  mainTaskID = 0;
  TraceLog& log = tracelog();
  log.print = [](const char*) { return 0; };
  log.syslog = [](unsigned long, const char*, const char*) { return 0; };
  if (VarlibInit(0) != 0) return false;
  service_set_current_id("svc");
  if (!VarlibCreateScope("svc").ok()) return false;
  page_cache_store_part.install([](cache_elem*, const char*, const void*, uint32_t) { return 0; });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  std::vector<uint8_t> page(data, data + size);
  list_head links;
  const int rc = tml_parse_tml(page.data(), page.size(), "http://host/dir/page.tml", &links, nullptr);
  if (rc > 1) std::abort();
  tml_free_links(&links);
  return 0;
}
