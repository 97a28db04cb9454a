// The frame of a user-log post, and the submit that has no gateway path to
// hand its post to yet.
#include <cstring>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_post.h"

namespace {

// The `log` tag with attributes and content, its `name` and `uri`
// attributes, an inline string and the end of an element.
constexpr uint8_t kLogHead[] = {0x03, 0x01, 0x04, 0x00, 0xDC};
constexpr uint8_t kAttrName = 0x20;
constexpr uint8_t kAttrUri = 0x34;
constexpr uint8_t kStrInline = 0x03;
constexpr uint8_t kEnd = 0x01;

// The HTTP client's "Unable to send data to CVGW".
constexpr int kPostNotSent = -32403;

bool put_inline(uint8_t* buf, int size, int* at, uint8_t attr, std::string_view text) {
  const auto need = static_cast<long>(text.size()) + 3;
  if (size - *at < need) return false;
  buf[(*at)++] = attr;
  buf[(*at)++] = kStrInline;
  std::memcpy(buf + *at, text.data(), text.size());
  *at += static_cast<int>(text.size());
  buf[(*at)++] = 0;
  return true;
}

}  // namespace

int tml_post_submit(const char* const*, int, tml_scope*, uint32_t, const char*, char*, int, const char*) {
  return kPostNotSent;
}

int tml_log_post_header(const char* name, const char* uri, uint8_t* buf, int buf_size) {
  if (buf == nullptr || buf_size < static_cast<int>(sizeof kLogHead)) return BXML_ERR_SCREEN_TOO_BIG;
  std::memcpy(buf, kLogHead, sizeof kLogHead);
  int at = sizeof kLogHead;
  if (!put_inline(buf, buf_size, &at, kAttrName, name != nullptr ? name : "") ||
      !put_inline(buf, buf_size, &at, kAttrUri, uri != nullptr ? uri : "") || at >= buf_size)
    return BXML_ERR_SCREEN_TOO_BIG;
  buf[at++] = kEnd;
  return at;
}

int tml_log_post_footer(uint8_t* buf, int buf_size) {
  if (buf == nullptr || buf_size < 1) return BXML_ERR_SCREEN_TOO_BIG;
  buf[0] = kEnd;
  return 1;
}
