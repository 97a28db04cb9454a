// The WBXML token reader shared by every compiler of binary documents (pages,
// posts and log records, image-library indexes, configuration documents).
//
// A compiler drives it element by element over one document buffer; nothing
// here builds a tree or allocates. Every read is bounded by the state's
// `limit`: no token, string, length or opaque is read past it.
//
// Results are 0 (or a code where said) on success and a negative code of
// bxml_errors.h on failure; failing functions leave "Error on <function>:<line>"
// in the trace under TML_PARSER. After a failure `p`, `elem_last`, `elem_off`
// and `attr_last` tell where reading stopped.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "browser/tmlparse/bxml_dictionary.h"
#include "utils/common/url.h"

// Global tokens of the body.
inline constexpr uint8_t BXML_SWITCH_PAGE = 0x00;
inline constexpr uint8_t BXML_END = 0x01;
inline constexpr uint8_t BXML_STR_I = 0x03;
inline constexpr uint8_t BXML_OPAQUE = 0xC3;

// Bits of an element's tag byte.
inline constexpr uint8_t BXML_TAG_ATTRS = 0x80;
inline constexpr uint8_t BXML_TAG_CONTENT = 0x40;
inline constexpr uint8_t BXML_TAG_CODE = 0x3F;

// The 4-byte header: WBXML 1.3, public identifier 1, ISO-8859-1, no string table.
inline constexpr uint8_t bxml_header[4] = {0x03, 0x01, 0x04, 0x00};

// get_elem's answer when the next token closes the current list.
inline constexpr int BXML_ELEM_END = 1;

// Patterns of parse_length_str: which forms of a length are allowed.
inline constexpr int BXML_LEN_PLAIN = 1;    // a bare number of pixels
inline constexpr int BXML_LEN_PX = 2;       // a number followed by "px"
inline constexpr int BXML_LEN_SHARE = 4;    // a number followed by "*"
inline constexpr int BXML_LEN_PERCENT = 8;  // a number followed by "%"
inline constexpr int BXML_LEN_AUTO = 16;    // the word "auto"

// Length codes: 0xFFFF automatic; bits 15-14 the unit; bits 13-0 the value.
inline constexpr uint16_t BXML_LENGTH_AUTO = 0xFFFF;
inline constexpr uint16_t BXML_LENGTH_PERCENT = 0x4000;
inline constexpr uint16_t BXML_LENGTH_SHARE = 0x8000;
inline constexpr uint16_t BXML_LENGTH_VALUE = 0x3FFF;

struct tml_scope;
struct tml_private;

// State of one document being read; owned by the caller.
struct tml_parser_state {
  uint8_t* content;                   // start of the document (not owned)
  uint8_t* p;                         // read position
  uint8_t* iter_marker;               // position of the log-record iteration
  uint8_t* limit;                     // one past the document's last byte
  char base_url[URL_MAX_LENGTH + 1];  // base address, for relative links
  uint8_t* buf_start;                 // a compiler's output buffer: start,
  uint8_t* buf;                       // write position
  uint8_t* buf_limit;                 // and one past its end (not owned)
  tml_scope* scope;                   // the scope that compiled logic refers to
  tml_private* attrs;                 // the compiler's own document state
  uint32_t elem_off;                  // offset from content of the last element peeked
  uint16_t elem_last;                 // code of the last element peeked; 65535 before any
  uint16_t attr_last;                 // code of the last attribute; 65535 at start, 255 after a peek
};

// Starts a document of `len` bytes at `data` (the header is not skipped) with
// the base address of `uri` (may be null), and resets the code page to 0.
// An address whose base does not fit leaves the base empty.
void parser_init(tml_parser_state* ps, uint8_t* data, std::size_t len, const char* uri);

// The reader's process-wide state: the active dictionary and the code page
// in force (bxml_module.cpp). Declared here so that the per-token readers
// below read it inline; change it only through the functions below.
struct bxml_module {
  const bxml_dictionary* dict;
  uint8_t code_page;
};
extern bxml_module bxml_glob;

// Makes `dict` the dictionary of every following look-up and value token.
void set_dictionary(const bxml_dictionary* dict);
// The active dictionary (the TML dictionary until one is set).
inline const bxml_dictionary* get_dictionary() {
  return bxml_glob.dict;
}

// Name of an element or attribute code in the active dictionary; "unknown"
// when the table has no entry for it.
const char* get_element_name(uint16_t code);
const char* get_attribute_name(uint16_t code);

// Sets the code page of the following tags.
inline void parse_set_codepage(uint8_t val) {
  bxml_glob.code_page = val;
}
// The code page in force, so that a look-ahead walk can put it back.
inline uint8_t parse_get_codepage() {
  return bxml_glob.code_page;
}

// Puts the dictionary and code page back to their start values (for tests).
void bxml_reset();

// Peeks the next element: BXML_ELEM_END when the byte at `p` is END (nothing
// moves); otherwise steps over a page switch, records the element and returns
// its code (page << 8 | tag & 0x3F) with `p` left on the tag byte.
inline int get_elem(tml_parser_state* ps);

// With `p` on an attribute start byte, steps over it and its one value.
int eat_attr(tml_parser_state* ps);
// With `p` on a tag byte, steps over the whole element.
int eat_elem(tml_parser_state* ps);

// The code of the element whose content holds the element that starts at
// `offset` (its page switch or its tag byte), found by walking the document
// from `from`; 65535 when it lies at the top or the walk cannot reach it.
// The read position and the code page are left as they were.
uint16_t bxml_enclosing_element(const tml_parser_state* ps, const uint8_t* from, uint32_t offset);

// With `p` on an attribute value, points *var at its text (a dictionary
// string, or the inline string inside the document) and steps over it. *var
// must be null on entry; `len`, when not 0, is the longest text accepted.
inline int parse_string_simple(tml_parser_state* ps, const char** var, std::size_t len);
// As parse_string_simple, and turns 0xA0 into a space and 0x80 into 0x1F in
// an inline string, in place.
inline int parse_string(tml_parser_state* ps, const char** var, std::size_t len);

// With `p` on an attribute start byte, reads its value as an unsigned decimal
// number of at most 32 bits.
int parse_int(tml_parser_state* ps, uint32_t* val);
// With `p` on an attribute start byte, reads its value as a length code.
int parse_length(tml_parser_state* ps, uint16_t* length, int pat);
// Converts a length text under the pattern bits BXML_LEN_*.
int parse_length_str(const char* str, uint16_t* len, int pat_mask);

// Reads a multi-byte unsigned integer at `p` (at most 32 bits).
int parse_uintvar(tml_parser_state* ps, uint32_t* pval);

// The per-token readers run once for each token of every document, so their
// common case is inline here: a tag on the current page, an inline string
// that ends within a few words and holds nothing to rewrite, a value token of
// the dictionary. Anything else (the document's end, a page switch, a fault,
// a long text, a limit on the length) goes to the whole function of the same
// name in bxml_detail, which checks and traces as before; the inline part
// changes nothing before it hands over.
namespace bxml_detail {

int get_elem(tml_parser_state* ps);
int parse_string_simple(tml_parser_state* ps, const char** var, std::size_t len);
int parse_string(tml_parser_state* ps, const char** var, std::size_t len);

// parse_string's and parse_string_simple's common case, or false (nothing
// changed) when the whole function must decide. An inline string is taken
// here when 64 bytes of the document follow its STR_I (so that it is read
// eight bytes at a time with no other bound), its 0 byte lies among them
// and, if `plain`, no byte before that has its top bit set (nothing that
// parse_string rewrites).
inline bool take_short_string(tml_parser_state* ps, const char** var, std::size_t len, bool plain) {
  constexpr std::ptrdiff_t kShortText = 64;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  uint8_t* const at = ps->p;
  if (*var != nullptr || at >= ps->limit) return false;
  if (*at == BXML_STR_I) {
    if constexpr (std::endian::native != std::endian::little) return false;
    uint8_t* const text = at + 1;
    if (ps->limit - text < kShortText) return false;
    // Not unrolled: every caller of parse_string gets this loop.
#pragma GCC unroll 1
    for (const uint8_t* word_at = text; word_at < text + kShortText; word_at += 8) {
      uint64_t word;
      std::memcpy(&word, word_at, sizeof word);
      const uint64_t tops = word & kTops;
      // The lowest bit set marks the first 0 byte exactly (a borrow can
      // only mark bytes after it).
      const uint64_t zeros = (word - kOnes) & (tops ^ kTops);
      if (zeros != 0) {
        // The top bits up to the first 0 byte, whose own is clear.
        if (plain && (tops & (zeros ^ (zeros - 1))) != 0) return false;
        const uint8_t* const zero = word_at + static_cast<unsigned>(std::countr_zero(zeros)) / 8;
        if (len != 0 && static_cast<std::size_t>(zero - text) > len) return false;
        *var = reinterpret_cast<const char*>(text);
        ps->p = const_cast<uint8_t*>(zero) + 1;
        return true;
      }
      if (plain && tops != 0) return false;
    }
    return false;
  }
  if (len != 0) return false;
  const char* const value = bxml_value_entry(*bxml_glob.dict, *at);
  if (value == nullptr) return false;
  *var = value;
  ps->p = at + 1;
  return true;
}

}  // namespace bxml_detail

inline int get_elem(tml_parser_state* ps) {
  uint8_t* const at = ps->p;
  if (at < ps->limit) {
    const uint8_t b = *at;
    if (b == BXML_END) return BXML_ELEM_END;
    if (b != BXML_SWITCH_PAGE) {
      const auto code = static_cast<uint16_t>((bxml_glob.code_page << 8) | (b & BXML_TAG_CODE));
      if (code != BXML_ELEM_END) {
        ps->elem_last = code;
        ps->elem_off = static_cast<uint32_t>(at - ps->content);
        ps->attr_last = 255;
        return code;
      }
    }
  }
  return bxml_detail::get_elem(ps);
}

inline int parse_string_simple(tml_parser_state* ps, const char** var, std::size_t len) {
  if (bxml_detail::take_short_string(ps, var, len, false)) return 0;
  return bxml_detail::parse_string_simple(ps, var, len);
}

inline int parse_string(tml_parser_state* ps, const char** var, std::size_t len) {
  if (bxml_detail::take_short_string(ps, var, len, true)) return 0;
  return bxml_detail::parse_string(ps, var, len);
}
