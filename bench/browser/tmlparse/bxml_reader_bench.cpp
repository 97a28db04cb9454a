// The reader's speed over a 64 KiB page, in tokens per second, beside a
// plain scan of the same bytes as the floor of what any reader can do.
//
// Goal: the walk at least 0.3 of the scan's speed. BM_ReaderWalkOverScan
// times both in the same iteration on the thread's CPU clock and reports
// "walk_over_scan" (scan time / walk time: the walk's fraction of the
// scan's speed); its own time and bytes per second are the walk's. Beside
// it, "nested_over_scan" is the same for a walk in the compilers' shape.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/bench_cpu_clock.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_dictionary.h"

namespace {

constexpr std::size_t kDocumentSize = 64 * 1024;

void str_i(std::vector<uint8_t>& out, std::string_view text) {
  out.push_back(BXML_STR_I);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void attr(std::vector<uint8_t>& out, uint8_t code, std::string_view text) {
  out.push_back(code);
  str_i(out, text);
}

// <tml> with screens of a paragraph, a table row and an input each, until
// the document reaches 64 KiB.
std::vector<uint8_t> page() {
  std::vector<uint8_t> doc(std::begin(bxml_header), std::end(bxml_header));
  doc.push_back(0x40 | element_tml);
  for (int screen = 0; doc.size() < kDocumentSize - 200; ++screen) {
    doc.push_back(0xC0 | element_screen);
    char id[16];
    std::snprintf(id, sizeof id, "s%d", screen);
    attr(doc, attr_id, id);
    attr(doc, attr_cancel, "#idle");
    doc.push_back(BXML_END);
    doc.push_back(0x80 | element_next);
    char next[16];
    std::snprintf(next, sizeof next, "#s%d", screen + 1);
    attr(doc, attr_uri, next);
    doc.push_back(BXML_END);
    doc.push_back(0x40 | element_display);
    doc.push_back(0xC0 | element_p);
    doc.insert(doc.end(), {attr_align, attrvalue_center, BXML_END});
    str_i(doc, "Amount to pay");
    doc.push_back(element_br);
    str_i(doc, "Insert or swipe the card");
    doc.push_back(BXML_END);
    doc.push_back(0xC0 | element_table);
    attr(doc, attr_width, "100%");
    doc.push_back(BXML_END);
    doc.push_back(0x40 | element_tr);
    for (const char* cell : {"EUR", "12.50"}) {
      doc.push_back(0x40 | element_td);
      str_i(doc, cell);
      doc.push_back(BXML_END);
    }
    doc.insert(doc.end(), {BXML_END, BXML_END});
    doc.push_back(0x80 | element_input);
    doc.insert(doc.end(), {attr_type, attrvalue_number});
    attr(doc, attr_name, "tmlvar:amount");
    doc.push_back(BXML_END);
    doc.insert(doc.end(), {BXML_END, BXML_END});
  }
  doc.push_back(BXML_END);
  doc.resize(kDocumentSize, 0);  // padding after the root; the walk stops at the root's end
  return doc;
}

// Reads one start tag and its attributes through the reader's per-token
// calls; the tokens read, or -1. *content tells whether content follows.
// Forced inline: a call of its own would add the very cost the walk leaves
// out.
[[gnu::always_inline]] inline int64_t read_tag(tml_parser_state* ps, bool* content) {
  if (get_elem(ps) < 0) return -1;
  const uint8_t tag = *ps->p++;
  int64_t tokens = 1;
  if ((tag & BXML_TAG_ATTRS) != 0) {
    while (*ps->p != BXML_END) {
      ps->attr_last = *ps->p++;
      const char* value = nullptr;
      if (parse_string(ps, &value, 0) != 0) return -1;
      tokens += 2;
    }
    ++ps->p;
    ++tokens;
  }
  *content = (tag & BXML_TAG_CONTENT) != 0;
  return tokens;
}

// Walks the element at p and all it holds, every token read by the same
// calls a compiler makes, with a count of open contents in place of
// recursion (as eat_elem walks), so that what is timed is the reader. The
// tokens read, or -1.
int64_t walk(tml_parser_state* ps) {
  int64_t tokens = 0;
  uint32_t open = 0;
  for (;;) {
    bool content = false;
    const int64_t tag = read_tag(ps, &content);
    if (tag < 0) return -1;
    tokens += tag;
    open += content ? 1 : 0;
    // Texts and ENDs up to the next start tag, or to the walk's end.
    for (;;) {
      if (open == 0) return tokens;
      if (ps->p >= ps->limit) return -1;
      if (*ps->p == BXML_END) {
        ++ps->p;
        ++tokens;
        --open;
      } else if (*ps->p == BXML_STR_I) {
        const char* text = nullptr;
        if (parse_string(ps, &text, 0) != 0) return -1;
        ++tokens;
      } else {
        break;
      }
    }
  }
}

// The same walk in the compilers' shape, a call for each element. Each call
// hands the read position over through the parser state in memory, which
// makes the walk some 1.6 times as long: that cost is the caller's, shown
// beside the reader's own figure.
int64_t walk_nested(tml_parser_state* ps) {
  bool content = false;
  int64_t tokens = read_tag(ps, &content);
  if (tokens < 0 || !content) return tokens;
  for (;;) {
    if (ps->p >= ps->limit) return -1;
    if (*ps->p == BXML_END) break;
    if (*ps->p == BXML_STR_I) {
      const char* text = nullptr;
      if (parse_string(ps, &text, 0) != 0) return -1;
      ++tokens;
    } else {
      const int64_t inner = walk_nested(ps);
      if (inner < 0) return -1;
      tokens += inner;
    }
  }
  ++ps->p;
  return tokens + 1;
}

// Walks the page once, from its root, with `walker`.
bool walk_page(std::vector<uint8_t>& doc, int64_t (*walker)(tml_parser_state*), int64_t* tokens) {
  tml_parser_state ps{};
  parser_init(&ps, doc.data(), doc.size(), nullptr);
  ps.p += sizeof bxml_header;
  const int64_t read = walker(&ps);
  benchmark::DoNotOptimize(ps.p);
  if (read < 0) return false;
  *tokens += read;
  return true;
}

void BM_ReaderWalk(benchmark::State& state) {
  std::vector<uint8_t> doc = page();
  int64_t tokens = 0;
  for (auto _ : state)
    if (!walk_page(doc, walk, &tokens)) state.SkipWithError("walk failed");
  state.SetItemsProcessed(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetLabel("items = tokens");
}
BENCHMARK(BM_ReaderWalk);

// Counts the END tokens' bytes: one compare per byte, nothing skipped.
std::size_t count_ends(const std::vector<uint8_t>& doc) {
  std::size_t ends = 0;
  for (const uint8_t b : doc) ends += b == BXML_END;
  return ends;
}

void BM_ByteScan(benchmark::State& state) {
  const std::vector<uint8_t> doc = page();
  for (auto _ : state) benchmark::DoNotOptimize(count_ends(doc));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetLabel("items = bytes");
}
BENCHMARK(BM_ByteScan);

// The walk, the scan and the nested walk of the same page, back to back in
// each iteration. Each is timed over several passes: reading the thread's
// clock is a system call here (over a microsecond, a tenth of one scan), and
// the first walk after one runs markedly slower than the walks that follow.
void BM_ReaderWalkOverScan(benchmark::State& state) {
  using clock = bench_cpu_clock;
  constexpr int kPasses = 4;
  std::vector<uint8_t> doc = page();
  int64_t tokens = 0;
  int64_t nested_tokens = 0;
  clock::duration walking{};
  clock::duration scanning{};
  clock::duration nesting{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    for (int pass = 0; pass < kPasses; ++pass)
      if (!walk_page(doc, walk, &tokens)) state.SkipWithError("walk failed");
    const auto t1 = clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
      benchmark::DoNotOptimize(count_ends(doc));
      benchmark::ClobberMemory();
    }
    const auto t2 = clock::now();
    for (int pass = 0; pass < kPasses; ++pass)
      if (!walk_page(doc, walk_nested, &nested_tokens)) state.SkipWithError("nested walk failed");
    const auto t3 = clock::now();
    walking += (t1 - t0) / kPasses;
    scanning += (t2 - t1) / kPasses;
    nesting += (t3 - t2) / kPasses;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kPasses);
  }
  if (nested_tokens != tokens) state.SkipWithError("the two walks read different tokens");
  const auto over_scan = [&](clock::duration taken) {
    return taken.count() > 0 ? static_cast<double>(scanning.count()) / static_cast<double>(taken.count()) : 0.0;
  };
  state.SetItemsProcessed(tokens / kPasses);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["walk_over_scan"] = over_scan(walking);
  state.counters["nested_over_scan"] = over_scan(nesting);
  state.SetLabel("items = tokens");
}
BENCHMARK(BM_ReaderWalkOverScan)->UseManualTime();

}  // namespace
