// Fuzz entry point of the tmlpost reader: any bytes as a stored post, read
// into its list of names and values, which must all lie inside the input or
// be the fixed names and the caller's texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_post_read.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

namespace {

// A value token's text of the dictionary (a name or value written as a token).
bool dictionary_text(const char* text) {
  for (unsigned token = BXML_FIRST_VALUE_TOKEN; token <= 0xFF; ++token) {
    if (bxml_value_entry(tml_dictionary, token) == text) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  if (size > 0x10000) return 0;
  std::vector<uint8_t> post(data, data + size);
  static const char uri[] = "http://gw/post";
  static const char service[] = "svc";
  static const char desc[] = "sale";
  tml_logvars vars;
  const int rc = tml_parse_tmlpost(post.data(), static_cast<int>(post.size()), uri, &vars, service, desc);
  if (rc < 0) return 0;
  if (rc + 4 > static_cast<int>(size)) std::abort();
  if (vars.vars.size() != 5 + 2 * static_cast<std::size_t>(vars.post_vars_num)) std::abort();
  const uint8_t* const start = post.data();
  for (const tml_logvars_item& item : vars.vars) {
    for (const char* text : {item.name, item.value}) {
      if (text == uri || text == service || text == desc) continue;
      const auto* at = reinterpret_cast<const uint8_t*>(text);
      if (at >= start && at < start + size) {
        if (std::memchr(at, 0, static_cast<std::size_t>(start + size - at)) == nullptr) std::abort();
      } else if (std::strncmp(text, "cvbr.posts_print.", 17) != 0 && !dictionary_text(text)) {
        std::abort();
      }
    }
  }
  return 0;
}
