// Compiled formatters by type and formatter string. A page uses a handful of
// formatters, each many times (every key typed into an input formats its
// text again), so parsing once pays; the cache is bounded so that pages
// with ever new formatters cannot make it grow without end.
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include "utils/common/module_state.h"
#include "varlib/format_mask.h"
#include "varlib/formatter_defaults.h"
#include "varlib/varlib_errors.h"

namespace {

constexpr std::size_t kCacheMax = 128;  // formatters per type

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using TypeCache = std::unordered_map<std::string, frmt_mask_ptr, TextHash, std::equal_to<>>;

// One cache per thread: the store runs on one thread, tests and benchmarks
// may run others.
std::array<TypeCache, 4>& caches() {
  thread_local std::array<TypeCache, 4> per_type;
  return per_type;
}

zuk::Result<frmt_mask_ptr> parse(tml_variable_type type, std::string_view text) {
  switch (type) {
    case TML_VAR_STRING: return frmt_parse_string(text);
    case TML_VAR_INT: return frmt_parse_int(text);
    case TML_VAR_DATE: return frmt_parse_date(text);
    default: return zuk::Error{VARLIB_ERR_INVALID_FORMATTER};
  }
}

}  // namespace

zuk::Result<frmt_mask_ptr> frmt_compile(tml_variable_type type, const char* formatter) {
  if (type != TML_VAR_STRING && type != TML_VAR_INT && type != TML_VAR_DATE)
    return zuk::Error{VARLIB_ERR_INVALID_FORMATTER};
  if (formatter == nullptr || *formatter == '\0') formatter = VarlibDefaultFormatter(type);
  const std::string_view text(formatter);
  TypeCache& cache = caches()[type];
  if (auto it = cache.find(text); it != cache.end()) return it->second;
  auto mask = parse(type, text);
  if (!mask) return mask;
  if (cache.size() >= kCacheMax) cache.clear();
  cache.emplace(std::string(text), *mask);
  return mask;
}

void frmt_cache_clear() {
  for (TypeCache& cache : caches()) cache.clear();
}

namespace {

// Clears the resetting thread's cache, the one the store runs on.
const zuk::StateReset reset_format_masks{"format_mask_cache", [] { frmt_cache_clear(); }};

}  // namespace
