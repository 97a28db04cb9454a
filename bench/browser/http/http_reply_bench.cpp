// Binary HTTP replies of 1, 8 and 64 KiB parsed into a cache element: a page
// with its content type, entity tag, dates, cache control and body, copied
// into the receive buffer and parsed. The CPU time per KiB ("per_KiB")
// should not grow with the reply.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/http/http_parser.h"

namespace {

std::vector<uint8_t> reply_of(std::size_t size) {
  // Texts end in a zero byte, field codes have bit 7 set.
  std::string headers("text/tml", 9);
  headers += static_cast<char>(0x80 | BHTTP_ETAG);
  headers.append("etag-bench", 11);
  for (const int b : {0x80 | BHTTP_LAST_MODIFIED, 0x02, 0x12, 0x34, 0x80 | BHTTP_CACHE_CONTROL, int{BHTTP_MAX_AGE}, 0x81})
    headers += static_cast<char>(b);
  uint8_t length[HTTP_UINTVAR_MAX];
  const auto n = static_cast<std::size_t>(http_parser_encode_uintvar(static_cast<uint32_t>(headers.size()), length));
  std::vector<uint8_t> reply(std::max(size, 2 + n + headers.size()));
  reply[0] = BHTTP_REPLY;
  reply[1] = 0x20;  // 200
  std::copy_n(length, n, reply.begin() + 2);
  std::copy(headers.begin(), headers.end(), reply.begin() + 2 + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 2 + n + headers.size(); i < reply.size(); ++i) reply[i] = static_cast<uint8_t>('a' + i % 26);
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
