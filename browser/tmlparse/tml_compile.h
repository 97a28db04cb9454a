// The TML compiler: a WBXML page into variable declarations, user-log
// declarations, service interfaces and one compiled image per screen.
//
// Functions return 0 (or the count said) on success and a negative code of
// bxml_errors.h on failure; a failure stops the document at once and is
// reported once, with the position reached, by error_report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_valref.h"
#include "utils/common/list.h"

struct cache_elem;
struct tml_log_ctx;

// Compile-state bits of tml_private::flags.
inline constexpr uint32_t TML_FLAG_DISPLAY = 1;
inline constexpr uint32_t TML_FLAG_FORM = 2;
inline constexpr uint32_t TML_FLAG_PRINT = 4;
inline constexpr uint32_t TML_FLAG_PROMPT = 8;
inline constexpr uint32_t TML_FLAG_TOP = 16;
inline constexpr uint32_t TML_FLAG_NEXT = 32;
inline constexpr uint32_t TML_FLAG_COLOURS = 64;
inline constexpr uint32_t TML_FLAG_ANCHOR = 128;
inline constexpr uint32_t TML_FLAG_LINE_START = 0x100;
inline constexpr uint32_t TML_FLAG_ERROR = 0x200;
inline constexpr uint32_t TML_FLAG_CHECK_ONLY = 0x400;

// The longest screen name.
inline constexpr std::size_t TML_SCREEN_NAME_MAX = 32;

// The compiler's state of one document.
struct tml_private {
  tml_valref menu, cancel, next, error, timeout, beep;
  char name[TML_SCREEN_NAME_MAX + 1] = {};
  const char* class_name = nullptr;
  uint32_t flags = 0;
  cache_elem* cache_data = nullptr;
  const char* root_class = nullptr;
  list_head link_head;  // tml_resource_struct (page_cache.h)
  list_head css_head;   // css_resource (css_style.h)
  tml_valref default_menu, default_cancel;
  uint8_t* default_error = nullptr;  // the head's `error` element, or null
  bool embedded = false;             // the embedded service's own document
  bool interfaces = false;           // an `interface` was read
  uint8_t iter_flag = 0;
  uint32_t iter_num = 0;
  const char* ulog = nullptr;  // the log whose layout is being checked
  tml_log_ctx* log_parser = nullptr;  // the log display this state renders for, or null
};

// Compiles the document `content` of `content_len` bytes whose address is
// `uri`, storing each screen into `elem`. 1 when it may be cached, 0 when its
// `tml` says "deny", else a negative code. The document's links go to the
// end of `main_link_list` on success and are released on failure.
// The last failed compile: the page's address and the compiler's error line
// (its code's text, the last element and attribute read); empty when none
// failed since the last power cycle. A page that fails before anything shows
// is reported from this by the caller that can tell the user.
struct tml_compile_failure {
  int code = 0;
  std::string uri;
  std::string line;
};
const tml_compile_failure& tml_last_failure();
// Forgets the last failed compile: a power-on reports only its own.
void tml_forget_failure();

int tml_parse_tml(uint8_t* content, std::size_t content_len, const char* uri, list_head* main_link_list,
                  cache_elem* elem);

// Starts a document: parser_init, the TML dictionary, the document defaults,
// the progress bar; the 4-byte header is stepped over.
void parser_tml_init(tml_parser_state* ps, tml_private* priv, uint8_t* data, std::size_t len, const char* uri,
                     cache_elem* elem);

// The permission bits of a permission text (R W X R W: 16, 8, 4, 2, 1);
// -32308 when it is not one.
int tml_perms_value(const char* text);

// Writes the failure's trace line and returns `err`.
int error_report(tml_parser_state* ps, int err, const char* uri);

// The screen at the read position, compiled and stored.
int parse_screen(tml_parser_state* ps, const char* uri);

// Adds `href`, resolved against the base address, to the document's links
// (once; an empty address is left out).
int tml_add_link(tml_parser_state* ps, const char* href, uint8_t rev);

// With `p` on an attribute start byte: steps over it and reads its value.
int parse_valref(tml_parser_state* ps, tml_valref* ref);
