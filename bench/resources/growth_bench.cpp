// How the browser's growing stores scale, each at three sizes at least ten
// times apart, in the powered-on terminal of the run kit. The counter
// "per_item" is the CPU time per item at that size; it should stay flat
// (at the largest size at most twice that at the smallest):
// - the page cache with 10, 100 and its full 192 pages: storing one page and
//   looking one up (items: the pages held);
// - a log view paging through 100, 1000 and 10000 records (items: records);
// - a walk over 10, 100 and 1000 stored offline posts (items: posts);
// - a table of 10, 100 and 400 rows loaded and drawn (items: rows).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/resources/bench_terminal.h"
#include "browser/http/cache.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "browser/http/offline_store.h"
#include "browser/rnm/rnm.h"
#include "browser/services/services.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/ulog.h"
#include "varlib/varlib.h"

namespace {

// CPU time per item, printed in seconds with their prefix ("1.2us").
void per_item(benchmark::State& state, int64_t items) {
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(items),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

int cached_pages() {
  int used = 0;
  for (int slot = 0; slot < static_cast<int>(CACHE_SLOTS); ++slot)
    if (cache_slot(slot) != nullptr) ++used;
  return used;
}

const uint8_t kSheet[] = "screen { color: black }\n";

// Stores a small style sheet under `uri`; the element, or null.
cache_elem* store_page(const std::string& uri) {
  auto made = cache_find_create(uri.c_str(), "SYST");
  if (!made) return nullptr;
  cache_elem* elem = *made;
  elem->content_type = CONTENT_TYPE_CSS;
  std::vector<uint8_t> content(std::begin(kSheet), std::end(kSheet) - 1);
  if (cache_store(elem, content.data(), static_cast<uint32_t>(content.size())) != 0 || cache_update(elem) != 0)
    return nullptr;
  return elem;
}

// Fills or empties the cache to `pages` (the embedded pages count too);
// false when it cannot.
bool fill_cache(int pages) {
  static std::vector<std::string> stored;
  while (cached_pages() < pages) {
    stored.push_back("http://bench/p" + std::to_string(stored.size()) + ".css");
    if (store_page(stored.back()) == nullptr) return false;
  }
  while (cached_pages() > pages && !stored.empty()) {
    cache_remove(cache_find_by_uri(stored.back().c_str(), "SYST"), HTTP_ERR_NOT_CACHED);
    stored.pop_back();
  }
  return cached_pages() == pages;
}

// One more page stored beside pages - 1 others, and removed again untimed.
void BM_PageCacheStore(benchmark::State& state) {
  (void)bench_terminal();
  const int pages = static_cast<int>(state.range(0));
  if (!fill_cache(pages - 1)) {
    state.SkipWithError("the cache does not fill");
    return;
  }
  for (auto _ : state) {
    cache_elem* elem = store_page("http://bench/extra.css");
    if (elem == nullptr) {
      state.SkipWithError("the page is not stored");
      break;
    }
    state.PauseTiming();
    cache_remove(elem, HTTP_ERR_NOT_CACHED);
    state.ResumeTiming();
  }
  per_item(state, pages);
}
BENCHMARK(BM_PageCacheStore)->Arg(10)->Arg(100)->Arg(CACHE_SLOTS)->Unit(benchmark::kMicrosecond);

// The last page stored found by its address among `pages`.
void BM_PageCacheLookup(benchmark::State& state) {
  (void)bench_terminal();
  const int pages = static_cast<int>(state.range(0));
  if (!fill_cache(pages - 1) || store_page("http://bench/last.css") == nullptr) {
    state.SkipWithError("the cache does not fill");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(cache_find_by_uri("http://bench/last.css", "SYST"));
  cache_remove(cache_find_by_uri("http://bench/last.css", "SYST"), HTTP_ERR_NOT_CACHED);
  per_item(state, pages);
}
BENCHMARK(BM_PageCacheLookup)->Arg(10)->Arg(100)->Arg(CACHE_SLOTS);

// Compiles an embedded page of tml/road.tml into its cache element again.
bool compile_case(const char* name) {
  const tml_case_doc& page = road_case(name);
  const std::string uri = "emb://" + std::string(name) + ".tml";
  cache_elem* elem = cache_find_by_uri(uri.c_str(), "SYST");
  std::vector<uint8_t> copy(page.bytes, page.bytes + page.size);
  return elem != nullptr && cache_store(elem, copy.data(), static_cast<uint32_t>(copy.size())) == 0 &&
         cache_update(elem) == 0;
}

// The full name of the log "journal"'s file.
std::optional<std::string> journal_file() {
  ulog_ctx* ulog = nullptr;
  if (get_ulog_and_check_perms("journal", system_scope, &ulog, ULOG_UNKNOWN) != 0 || ulog == nullptr)
    return std::nullopt;
  return ulog_path(ulog->file_name);
}

std::vector<uint8_t> file_bytes(const std::string& path) {
  const uint32_t fid = FileOpFileOpen(path.c_str(), "r");
  if (fid == 0) return {};
  void* buf = nullptr;
  uint32_t size = 0;
  const int rc = file_read_fd(fid, &buf, &size);
  FileOpFileClose(fid);
  std::vector<uint8_t> out;
  if (rc == 0 && buf != nullptr) out.assign(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + size);
  std::free(buf);
  return out;
}

// The log "journal" holding `records` records of one line each, a multiple
// of 100. A log is cut long before 10000 records as the browser writes it,
// so 100 records are written and the file then holds their bytes as many
// times over as needed: the reader's part is what is measured.
bool journal_with(int records) {
  static std::vector<uint8_t> hundred = []() -> std::vector<uint8_t> {
    auto scope = VarlibGetScope(nullptr);
    if (!compile_case("journal") || !scope) return {};
    for (int i = 0; i < 100; ++i)
      if (ulog_write("journal", *scope) != 0) return {};
    return journal_file() ? file_bytes(*journal_file()) : std::vector<uint8_t>{};
  }();
  const auto path = journal_file();
  if (hundred.empty() || !path) return false;
  std::vector<uint8_t> content;
  for (int i = 0; i < records / 100; ++i) content.insert(content.end(), hundred.begin(), hundred.end());
  return file_write(path->c_str(), content.data(), static_cast<uint32_t>(content.size())) == 0;
}

// Every page of the log read for display, from the first record to the last.
void BM_LogViewPaging(benchmark::State& state) {
  (void)bench_terminal();
  const int records = static_cast<int>(state.range(0));
  service_set_current_id("SYST");
  auto scope = VarlibGetScope(nullptr);
  if (!scope || !journal_with(records)) {
    state.SkipWithError("the log is not written");
    return;
  }
  for (auto _ : state) {
    if (init_log_parsing(*scope, "journal", "line", 1, 0, 0) != 0) {
      state.SkipWithError("the log is not read");
      break;
    }
    int rc = 1;
    int read = 0;
    while (rc > 0) {
      uint8_t* page = nullptr;
      int size = 0;
      rc = log_parse(&page, &size);
      benchmark::DoNotOptimize(page);
      ++read;
    }
    state.counters["parsed"] = read;
    log_parsing_finalize();
    if (rc < 0) {
      state.SkipWithError("a page is not read");
      break;
    }
  }
  per_item(state, records);
}
BENCHMARK(BM_LogViewPaging)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// `posts` offline posts stored.
bool posts_stored(int posts) {
  static int stored = 0;
  // The page the posts are sent from, which a walk reads.
  if (cvbr_var_set_text(system_scope, "cvbr.current_uri", "emb://embedded.tml") != 0) return false;
  const std::string body = "amount=42.00&card=4111111111111111&currency=EUR";
  for (; stored < posts; ++stored) {
    std::vector<uint8_t> buf(OFFLINE_POST_HEADER_SIZE + HTTP_POST_HEADER_MAX + body.size());
    uint8_t* data = buf.data() + OFFLINE_POST_HEADER_SIZE + HTTP_POST_HEADER_MAX;
    std::memcpy(data, body.data(), body.size());
    auto request = http_parser_construct_post("/vas/post", "SYST", "text/tml", data,
                                              static_cast<uint32_t>(body.size()), 1, 0);
    if (!request) return false;
    const auto size = static_cast<uint32_t>(data + body.size() - *request);
    if (offline_post_save(static_cast<uint32_t>(stored + 1), "SYST", "/vas/post", *request, size, "a sale") != 0)
      return false;
  }
  return true;
}

// Every stored post read, as the posts log shows them.
void BM_OfflinePostsWalk(benchmark::State& state) {
  (void)bench_terminal();
  const int posts = static_cast<int>(state.range(0));
  service_set_current_id("SYST");
  if (!posts_stored(posts)) {
    state.SkipWithError("the posts are not stored");
    return;
  }
  for (auto _ : state) {
    http_post_ctx* ctx = nullptr;
    if (const int rc = http_post_parser_init(&ctx); rc != 0) {
      state.SkipWithError(("the posts are not read: " + std::to_string(rc)).c_str());
      break;
    }
    int read = 0;
    char* data = nullptr;
    while (http_post_get(ctx, &data) > 0) ++read;
    http_post_parser_finalize(ctx);
    if (read != posts) {
      state.SkipWithError("posts missing");
      break;
    }
  }
  per_item(state, posts);
}
BENCHMARK(BM_OfflinePostsWalk)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The screen of a table of `rows` rows loaded, laid out and drawn.
void BM_TableDrawn(benchmark::State& state) {
  (void)bench_terminal();
  const int rows = static_cast<int>(state.range(0));
  const std::string name = "table" + std::to_string(rows);
  if (!compile_case(name.c_str()) || peripheral_init(1) != 0) {
    state.SkipWithError("the table's page is not ready");
    return;
  }
  const std::string screen = "emb://" + name + ".tml#s1";
  for (auto _ : state) {
    if (const char* failed = draw_screen(screen.c_str())) {
      state.SkipWithError(failed);
      break;
    }
  }
  (void)peripheral_close(1);
  per_item(state, rows);
}
BENCHMARK(BM_TableDrawn)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
