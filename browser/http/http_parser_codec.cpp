// The binary HTTP value codecs, content types and the UTC clock.
#include <array>
#include <cstring>
#include <string_view>

#include "browser/http/http_parser.h"
#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"
#include "varlib/datetime.h"

namespace {

struct content_type_text {
  int type;
  std::string_view text;
};

constexpr std::array<content_type_text, 5> kContentTypes{{
    {CONTENT_TYPE_TML, "text/tml"},
    {CONTENT_TYPE_XML, "text/xml"},
    {CONTENT_TYPE_CSS, "text/css"},
    {CONTENT_TYPE_IMAGE, "image/bmp"},
    {CONTENT_TYPE_IMAGELIB, "image/lib"},
}};

constexpr const char* kUnknownContentType = "UNKNOWN CONTENT TYPE";

}  // namespace

// Seven-bit groups come out lowest first and are then written in reverse, bit 7 set on all but the
// last: 300 gives groups 0x2C, 0x02 and the bytes 0x82 0x2C. Zero still takes one byte.
int http_parser_encode_uintvar(uint32_t value, uint8_t* out) {
  uint8_t groups[HTTP_UINTVAR_MAX];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(groups[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
  return n;
}

int http_parser_decode_uintvar(std::span<const uint8_t> in, uint32_t* value) {
  // Five groups carry 35 bits, so the sum needs 64 for the range check to see an overflow.
  uint64_t v = 0;
  for (std::size_t i = 0; i < in.size() && i < HTTP_UINTVAR_MAX; ++i) {
    v = (v << 7) | (in[i] & 0x7Fu);
    if ((in[i] & 0x80) == 0) {
      if (v > UINT32_MAX) return -1;
      *value = static_cast<uint32_t>(v);
      return static_cast<int>(i + 1);
    }
  }
  // Reached when the input ends, or a fifth byte passes, with bit 7 still set.
  return -1;
}

int http_parser_get_integer_value(std::span<const uint8_t> in, uint32_t* value) {
  if (in.empty()) return -1;
  const uint8_t first = in[0];
  if ((first & 0x80) != 0) {
    *value = first & 0x7Fu;
    return 1;
  }
  // The first byte is now a count: 02 01 00 reads as 256 and uses 3 bytes. A count of 0 gives the
  // value 0 from one byte.
  if (first > 4 || in.size() < 1u + first) return -1;
  uint32_t v = 0;
  for (std::size_t i = 1; i <= first; ++i) v = (v << 8) | in[i];
  *value = v;
  return 1 + first;
}

int content_type_get(const char* text) {
  if (text == nullptr) return CONTENT_TYPE_UNKNOWN;
  const std::string_view given(text);
  for (const auto& t : kContentTypes)
    if (given.substr(0, t.text.size()) == t.text) return t.type;
  return CONTENT_TYPE_UNKNOWN;
}

const char* content_type_str_get(int type) {
  // The views cover whole string literals, so data() is zero-terminated.
  for (const auto& t : kContentTypes)
    if (t.type == type) return t.text.data();
  return kUnknownContentType;
}

uint32_t http_parser_time_get_gmt() {
  uint64_t local = 0;
  if (GetCurLocTime(&local) != 0) return 0;
  // The zone counts in hours: at zone 2, 7200 seconds come off. A result below zero is returned as
  // 0, like a failed clock read.
  const int64_t utc = static_cast<int64_t>(local / 100) - static_cast<int64_t>(VarlibGetCurrentTimezone()) * 3600;
  return utc > 0 ? static_cast<uint32_t>(utc) : 0;
}

void http_add_to_filter(const char* name, file_filter* item, char* buf, list_head* list) {
  if (FileOpFileName(ST_HTTP_CACHE, name, buf, FILEOP_MAX_NAME + 1) != 0) return;
  const char* last = file_get_name(buf);
  if (last == nullptr) return;
  // Only the pointer is kept, so the memory behind the name must outlive the item's use in the
  // list.
  item->name = last;
  list_add_tail(&item->list, list);
}
