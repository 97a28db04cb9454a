// The inline common case of get_elem, parse_string and parse_string_simple
// against the whole functions it hands over to: over every first byte and
// every text length around the word and 64-byte bounds, with rewritten
// characters before and after the 0 byte, length limits and documents that
// end right there, both leave the same result, position, fields and bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"

namespace {

// A document in a buffer of exactly its size, so that the sanitizer sees
// any read at or past the limit.
struct ExactDoc {
  std::unique_ptr<uint8_t[]> bytes;
  std::size_t size;
  tml_parser_state ps{};

  explicit ExactDoc(const std::vector<uint8_t>& data) : bytes(new uint8_t[data.size()]), size(data.size()) {
    if (size != 0) std::memcpy(bytes.get(), data.data(), size);
    parser_init(&ps, bytes.get(), size, nullptr);
  }
  std::vector<uint8_t> contents() const { return {bytes.get(), bytes.get() + size}; }
};

struct ReadOutcome {
  int rc;
  const char* text;  // offset into the document when it points there
  std::size_t text_offset;
  std::size_t p;
  std::vector<uint8_t> bytes;
};

using StringReader = int (*)(tml_parser_state*, const char**, std::size_t);

ReadOutcome read_with(StringReader reader, const std::vector<uint8_t>& data, std::size_t len) {
  ExactDoc doc(data);
  const char* text = nullptr;
  ReadOutcome out{};
  out.rc = reader(&doc.ps, &text, len);
  const auto* at = reinterpret_cast<const uint8_t*>(text);
  if (text != nullptr && at >= doc.bytes.get() && at < doc.bytes.get() + doc.size) {
    out.text_offset = static_cast<std::size_t>(at - doc.bytes.get());
  } else {
    out.text = text;
  }
  out.p = static_cast<std::size_t>(doc.ps.p - doc.bytes.get());
  out.bytes = doc.contents();
  return out;
}

void expect_same(const ReadOutcome& inline_read, const ReadOutcome& whole, const char* what, std::size_t n,
                 std::size_t len) {
  SCOPED_TRACE(testing::Message() << what << ", text of " << n << ", limit " << len);
  EXPECT_EQ(whole.rc, inline_read.rc);
  EXPECT_EQ(whole.text, inline_read.text);
  EXPECT_EQ(whole.text_offset, inline_read.text_offset);
  EXPECT_EQ(whole.p, inline_read.p);
  EXPECT_EQ(whole.bytes, inline_read.bytes);
}

int inline_parse_string(tml_parser_state* ps, const char** var, std::size_t len) {
  return parse_string(ps, var, len);
}
int inline_parse_string_simple(tml_parser_state* ps, const char** var, std::size_t len) {
  return parse_string_simple(ps, var, len);
}

TEST(InlineReader, StringsReadAsTheWholeFunctionReadsThem) {
  bxml_reset();
  // Where a byte with its top bit set goes: nowhere, first, last before the
  // 0 byte, or just after it (the next token's, which nothing rewrites).
  enum Mark { kNone, kFirst, kLast, kAfter };
  for (std::size_t n = 0; n <= 72; ++n) {
    for (const std::size_t tail : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
      for (const Mark mark : {kNone, kFirst, kLast, kAfter}) {
        for (const uint8_t top : {uint8_t{0xA0}, uint8_t{0x80}, uint8_t{0xC5}}) {
          if (mark == kNone && top != 0xA0) continue;
          if ((mark == kFirst || mark == kLast) && n == 0) continue;
          if (mark == kAfter && tail == 0) continue;
          std::vector<uint8_t> data{BXML_STR_I};
          for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>('a' + i % 26));
          if (mark == kFirst) data[1] = top;
          if (mark == kLast) data[n] = top;
          data.push_back(0);
          for (std::size_t i = 0; i < tail; ++i) data.push_back(static_cast<uint8_t>(0x05 + i % 0x30));
          if (mark == kAfter) data[n + 2] = top;
          for (const std::size_t len : {std::size_t{0}, n > 0 ? n - 1 : 1, n, n + 1}) {
            expect_same(read_with(inline_parse_string, data, len), read_with(bxml_detail::parse_string, data, len),
                        "parse_string", n, len);
            expect_same(read_with(inline_parse_string_simple, data, len),
                        read_with(bxml_detail::parse_string_simple, data, len), "parse_string_simple", n, len);
          }
          // The same text with its 0 byte cut off, and the document ending
          // at each of the last few bytes before it.
          for (std::size_t cut = 0; cut < 3 && cut <= n; ++cut) {
            const std::vector<uint8_t> open(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n + 1 - cut));
            expect_same(read_with(inline_parse_string, open, 0), read_with(bxml_detail::parse_string, open, 0),
                        "unterminated parse_string", n, cut);
          }
        }
      }
    }
  }
}

TEST(InlineReader, EveryFirstByteReadsAsTheWholeFunctionReadsIt) {
  bxml_reset();
  for (unsigned first = 0; first < 256; ++first) {
    std::vector<uint8_t> data(80, 'x');
    data[0] = static_cast<uint8_t>(first);
    data[10] = 0;
    for (const std::size_t len : {std::size_t{0}, std::size_t{3}, std::size_t{20}}) {
      expect_same(read_with(inline_parse_string, data, len), read_with(bxml_detail::parse_string, data, len),
                  "first byte", first, len);
      expect_same(read_with(inline_parse_string_simple, data, len),
                  read_with(bxml_detail::parse_string_simple, data, len), "first byte, simple", first, len);
    }
  }
  const std::vector<uint8_t> empty;
  expect_same(read_with(inline_parse_string, empty, 0), read_with(bxml_detail::parse_string, empty, 0), "empty", 0, 0);
}

TEST(InlineReader, ARedefinedValueIsLeftToTheWholeFunction) {
  std::vector<uint8_t> data{BXML_STR_I, 'a', 0};
  data.resize(80, 0x05);
  ExactDoc doc(data);
  const char* text = "before";
  EXPECT_EQ(BXML_ERR_ATTR_REDEFINED, parse_string(&doc.ps, &text, 0));
  EXPECT_STREQ("before", text);
  EXPECT_EQ(doc.bytes.get(), doc.ps.p);
}

struct ElemOutcome {
  int rc;
  std::size_t p;
  uint32_t elem_off;
  uint16_t elem_last;
  uint16_t attr_last;
  uint8_t page;
};

ElemOutcome peek_with(int (*peek)(tml_parser_state*), const std::vector<uint8_t>& data, std::size_t start,
                      uint8_t page) {
  ExactDoc doc(data);
  doc.ps.p += start;
  doc.ps.elem_off = 7;
  doc.ps.elem_last = 1234;
  doc.ps.attr_last = 4321;
  parse_set_codepage(page);
  ElemOutcome out{};
  out.rc = peek(&doc.ps);
  out.p = static_cast<std::size_t>(doc.ps.p - doc.bytes.get());
  out.elem_off = doc.ps.elem_off;
  out.elem_last = doc.ps.elem_last;
  out.attr_last = doc.ps.attr_last;
  out.page = parse_get_codepage();
  return out;
}

int inline_get_elem(tml_parser_state* ps) {
  return get_elem(ps);
}

TEST(InlineReader, EveryTagPeeksAsTheWholeFunctionPeeksIt) {
  bxml_reset();
  for (const uint8_t page : {uint8_t{0}, uint8_t{1}, uint8_t{255}}) {
    for (unsigned first = 0; first < 256; ++first) {
      // Followed by a page byte and a tag, by a page byte alone, by nothing.
      for (const std::size_t size : {std::size_t{4}, std::size_t{3}, std::size_t{2}}) {
        std::vector<uint8_t> data{0x55, static_cast<uint8_t>(first), 0x02, 0x47};
        data.resize(size);
        const ElemOutcome a = peek_with(inline_get_elem, data, 1, page);
        const ElemOutcome b = peek_with(bxml_detail::get_elem, data, 1, page);
        SCOPED_TRACE(testing::Message() << "page " << int{page} << ", byte " << first << ", size " << size);
        EXPECT_EQ(b.rc, a.rc);
        EXPECT_EQ(b.p, a.p);
        EXPECT_EQ(b.elem_off, a.elem_off);
        EXPECT_EQ(b.elem_last, a.elem_last);
        EXPECT_EQ(b.attr_last, a.attr_last);
        EXPECT_EQ(b.page, a.page);
      }
    }
    const std::vector<uint8_t> one{0x45};
    EXPECT_EQ(peek_with(bxml_detail::get_elem, one, 1, page).rc, peek_with(inline_get_elem, one, 1, page).rc);
  }
  bxml_reset();
}

}  // namespace
