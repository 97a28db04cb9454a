// Binary HTTP replies of 1, 8 and 64 KiB parsed into a cache element: a page
// with its content type, entity tag, dates, cache control and body, copied
// into the receive buffer and parsed. The CPU time per KiB ("per_KiB")
// should not grow with the reply.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "browser/http/http_parser.h"

namespace {

std::vector<uint8_t> reply_of(std::size_t size) {
  std::vector<uint8_t> headers;
  const auto text = [&headers](std::string_view s) {
    headers.insert(headers.end(), s.begin(), s.end());
    headers.push_back(0);
  };
  text("text/tml");
  headers.push_back(0x80 | BHTTP_ETAG);
  text("etag-bench");
  for (const uint8_t b : {uint8_t{0x80 | BHTTP_LAST_MODIFIED}, uint8_t{0x02}, uint8_t{0x12}, uint8_t{0x34},
                          uint8_t{0x80 | BHTTP_CACHE_CONTROL}, BHTTP_MAX_AGE, uint8_t{0x81}})
    headers.push_back(b);
  std::vector<uint8_t> reply{BHTTP_REPLY, 0x20};
  uint8_t length[HTTP_UINTVAR_MAX];
  const int n = http_parser_encode_uintvar(static_cast<uint32_t>(headers.size()), length);
  reply.insert(reply.end(), length, length + n);
  reply.insert(reply.end(), headers.begin(), headers.end());
  for (std::size_t i = 0; reply.size() < size; ++i) reply.push_back(static_cast<uint8_t>('a' + i % 26));
  return reply;
}

void BM_ReplyParse(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::vector<uint8_t> source = reply_of(size);
  std::vector<uint8_t> reply;
  cache_elem elem;
  elem.content_type = CONTENT_TYPE_TML;
  elem.is_cacheable = true;
  for (auto _ : state) {
    reply = source;
    uint8_t* content = nullptr;
    uint32_t length = 0;
    if (http_parse(request_get, &elem, reply.data(), static_cast<uint32_t>(reply.size()), &content, &length) != 0) {
      state.SkipWithError("the reply does not parse");
      break;
    }
    benchmark::DoNotOptimize(content);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["per_KiB"] = benchmark::Counter(static_cast<double>(size) / 1024,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplyParse)->Arg(1024)->Arg(8 * 1024)->Arg(64 * 1024);

}  // namespace
