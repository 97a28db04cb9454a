// Fuzz entry point of the WBXML reader: walks any bytes as a document the way
// the compilers do (peek, tag bits, attribute list, content), reading each
// attribute with a different reader, and skips the same document whole.
// Then, at every offset, the inline common case of get_elem and of the
// string readers must leave what the whole functions leave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/tmlparse/bxml_reader.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"

namespace {

constexpr int kMaxDepth = 32;  // deeper content is skipped, as compilers do with what they ignore

void check_bounds(const tml_parser_state& ps) {
  if (ps.p < ps.content || ps.p > ps.limit) std::abort();
}

int read_attribute(tml_parser_state* ps) {
  const uint8_t code = *ps->p;
  ps->attr_last = code;
  (void)get_attribute_name(code);
  switch (code % 5) {
    case 0: {
      uint32_t value = 0;
      return parse_int(ps, &value);
    }
    case 1: {
      uint16_t length = 0;
      return parse_length(ps, &length, code & 0x1F);
    }
    case 2: {
      ++ps->p;
      const char* text = nullptr;
      const int rc = parse_string(ps, &text, code & 0x0F);
      if (rc == 0 && std::strlen(text) > 0 && (code & 0x0F) != 0 && std::strlen(text) > (code & 0x0F))
        std::abort();
      return rc;
    }
    case 3: {
      ++ps->p;
      if (ps->p < ps->limit && *ps->p == BXML_OPAQUE) {
        ++ps->p;
        uint32_t length = 0;
        if (const int rc = parse_uintvar(ps, &length); rc != 0) return rc;
        if (length > static_cast<std::size_t>(ps->limit - ps->p)) return -1;
        ps->p += length;
        return 0;
      }
      const char* text = nullptr;
      return parse_string_simple(ps, &text, 0);
    }
    default:
      return eat_attr(ps);
  }
}

int walk_element(tml_parser_state* ps, int depth) {
  const int code = get_elem(ps);
  if (code < 0 || code == BXML_ELEM_END) return code;
  (void)get_element_name(static_cast<uint16_t>(code));
  if (depth >= kMaxDepth) return eat_elem(ps);
  const uint8_t tag = *ps->p++;
  if ((tag & BXML_TAG_ATTRS) != 0) {
    for (;;) {
      check_bounds(*ps);
      if (ps->p >= ps->limit) return -1;
      if (*ps->p == BXML_END) break;
      if (const int rc = read_attribute(ps); rc != 0) return rc;
    }
    ++ps->p;
  }
  if ((tag & BXML_TAG_CONTENT) == 0) return 0;
  for (;;) {
    check_bounds(*ps);
    if (ps->p >= ps->limit) return -1;
    if (*ps->p == BXML_END) {
      ++ps->p;
      return 0;
    }
    int rc = 0;
    if (*ps->p == BXML_STR_I) {
      const char* text = nullptr;
      rc = parse_string(ps, &text, 0);
    } else {
      rc = walk_element(ps, depth + 1);
    }
    if (rc < 0) return rc;
  }
}

// The inline readers against the whole functions at every offset: the
// same result, position and fields, and the same bytes where parse_string
// rewrites a text (two copies of the document, one read by each).
constexpr std::size_t kInlineOffsets = 32;

void check_inline_readers(const std::uint8_t* data, std::size_t size) {
  std::vector<uint8_t> a(data, data + size);
  std::vector<uint8_t> b(data, data + size);
  tml_parser_state pa{};
  tml_parser_state pb{};
  parser_init(&pa, a.data(), a.size(), nullptr);
  parser_init(&pb, b.data(), b.size(), nullptr);
  // The first offsets only: a whole read from each would make the run
  // quadratic in the input's size.
  const std::size_t last = size < kInlineOffsets ? size : kInlineOffsets;
  for (std::size_t at = 0; at <= last; ++at) {
    for (const std::size_t len : {std::size_t{0}, std::size_t{at % 16}}) {
      pa.p = a.data() + at;
      pb.p = b.data() + at;
      const char* ta = nullptr;
      const char* tb = nullptr;
      int ra = parse_string_simple(&pa, &ta, len);
      int rb = bxml_detail::parse_string_simple(&pb, &tb, len);
      if (ra != rb || pa.p - a.data() != pb.p - b.data()) std::abort();
      pa.p = a.data() + at;
      pb.p = b.data() + at;
      ta = nullptr;
      tb = nullptr;
      ra = parse_string(&pa, &ta, len);
      rb = bxml_detail::parse_string(&pb, &tb, len);
      if (ra != rb || pa.p - a.data() != pb.p - b.data()) std::abort();
      // Only the text read can have been rewritten.
      const auto read = static_cast<std::size_t>(pa.p - a.data()) - at;
      if (read != 0 && std::memcmp(a.data() + at, b.data() + at, read) != 0) std::abort();
    }
    const uint8_t page = parse_get_codepage();
    pa.p = a.data() + at;
    pb.p = b.data() + at;
    const int ea = get_elem(&pa);
    const uint8_t page_a = parse_get_codepage();
    parse_set_codepage(page);
    const int eb = bxml_detail::get_elem(&pb);
    if (ea != eb || page_a != parse_get_codepage() || pa.p - a.data() != pb.p - b.data() ||
        pa.elem_last != pb.elem_last || pa.elem_off != pb.elem_off || pa.attr_last != pb.attr_last)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  // The reader rewrites inline strings in place, so it gets its own copy,
  // sized exactly so that the sanitizers see any read past the end.
  std::vector<uint8_t> doc(data, data + size);
  const std::size_t body = size >= 4 && std::memcmp(data, bxml_header, 4) == 0 ? 4 : 0;

  bxml_reset();
  tml_parser_state ps{};
  parser_init(&ps, doc.data(), doc.size(), "/vas/services/page.tml");
  ps.p += body;
  // Top-level items one after another, as the log readers take records.
  while (ps.p < ps.limit) {
    const int rc = walk_element(&ps, 0);
    if (rc < 0) break;
    if (rc == BXML_ELEM_END) ++ps.p;  // a stray END moves nothing by itself
    check_bounds(ps);
  }
  check_bounds(ps);

  std::vector<uint8_t> again(data, data + size);
  parser_init(&ps, again.data(), again.size(), nullptr);
  ps.p += body;
  while (ps.p < ps.limit && eat_elem(&ps) == 0) check_bounds(ps);
  check_bounds(ps);

  bxml_reset();
  check_inline_readers(data, size);
  return 0;
}
