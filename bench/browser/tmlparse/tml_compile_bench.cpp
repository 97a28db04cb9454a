// The compiler's speed over the largest page of the corpus (close to 32 KiB):
// documents and bytes per second. The goal is a 32 KiB page in under 1 ms
// in a release build. Each round compiles a fresh copy, as the compiler
// rewrites some characters of the page in place.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/services/services.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/tml_compile.h"
#include "tml_corpus.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"

namespace {

bool bench_store() {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "tmlbenchXXXXXX").string();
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
  page_cache_retrieve_link.install([](tml_resource_struct*) { return 0; });
  // The embedded style sheet, as a cache would hand it over.
  page_cache_uri2data.install([](const char*, uint8_t** data) {
    static constexpr char kSheet[] = "screen { color: black }\n";
    *data = static_cast<uint8_t*>(std::malloc(sizeof kSheet));
    std::memcpy(*data, kSheet, sizeof kSheet);
    return static_cast<int>(sizeof kSheet - 1);
  });
  return true;
}

const tml_corpus_page& largest_page() {
  const tml_corpus_page* best = &tml_corpus_pages[0];
  for (const tml_corpus_page& page : tml_corpus_pages) {
    if (page.size > best->size) best = &page;
  }
  return *best;
}

void BM_CompileLargestPage(benchmark::State& state) {
  static const bool ready = bench_store();
  if (!ready) {
    state.SkipWithError("no variable store");
    return;
  }
  const tml_corpus_page& page = largest_page();
  const std::vector<uint8_t> source(page.bytes, page.bytes + page.size);
  std::vector<uint8_t> doc;
  for (auto _ : state) {
    doc = source;
    list_head links;
    const int rc = tml_parse_tml(doc.data(), doc.size(), "http://host/dir/catalogue.tml", &links, nullptr);
    tml_free_links(&links);
    if (rc != 1) {
      state.SkipWithError("the page does not compile");
      return;
    }
    benchmark::DoNotOptimize(rc);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size));
  state.counters["page_bytes"] = static_cast<double>(page.size);
}
BENCHMARK(BM_CompileLargestPage)->Unit(benchmark::kMicrosecond);

}  // namespace
