// Parsing a gateway reply into the cache element it serves.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "browser/http/http_parser.h"
#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Failed checks; each is traced with its message and answered with
// HTTP_ERR_PARSER.
enum class reply_check {
  packet_type,
  header_tag,
  reply_type,
  status,
  cache_control,
  etag_length,
  age,
  expires,
  last_modified,
  content_type,
  location_length,
  location_with_content,
  truncated,
};

const char* check_message(reply_check check) {
  switch (check) {
    case reply_check::packet_type: return "Unknown packet type";
    case reply_check::header_tag: return "Unsupported HEADER tag";
    case reply_check::reply_type: return "Unknown reply type";
    case reply_check::status: return "Unsupported STATUS code";
    case reply_check::cache_control: return "Unsupported CACHE-CONTROL value";
    case reply_check::etag_length: return "Too long ETAG value";
    case reply_check::age: return "Unsupported AGE value";
    case reply_check::expires: return "Unsupported EXPIRES value";
    case reply_check::last_modified: return "Unsupported LAST MODIFIED value";
    case reply_check::content_type: return "Unknown content type";
    case reply_check::location_length: return "Too long LOCATION value";
    case reply_check::location_with_content: return "Reply with both content and see other is unsupported";
    case reply_check::truncated: return "Unsupported HEADER tag";
  }
  return "";
}

int fail(reply_check check) {
  TRACE(HTTP_PARSER, "%s", check_message(check));
  return HTTP_ERR_PARSER;
}

// Reads the reply's header fields from the cursor to their end.
class ReplyReader {
 public:
  // `at` counts from the start of the packet, and `bytes` must stop where the header fields do:
  // every read is bounded by that end, so a damaged field cannot run on into the body.
  ReplyReader(std::span<uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  bool at_end() const { return at_ >= bytes_.size(); }
  std::size_t pos() const { return at_; }
  uint8_t* here() { return bytes_.data() + at_; }

  std::optional<uint8_t> byte() {
    if (at_end()) return std::nullopt;
    return bytes_[at_++];
  }
  std::optional<uint32_t> integer() {
    uint32_t v = 0;
    // The cursor moves only when the value was read whole.
    const int n = http_parser_get_integer_value(bytes_.subspan(at_), &v);
    if (n < 0) return std::nullopt;
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  std::optional<uint32_t> u32() {
    // The subtraction cannot wrap, as the cursor never passes the end of the span.
    if (bytes_.size() - at_ < 4) return std::nullopt;
    const uint32_t v = zuk::be::read32(bytes_, at_);
    at_ += 4;
    return v;
  }
  // A text value of at most `max` bytes before its zero, without its quote.
  // Empty optional when it has no zero in the fields or is longer.
  std::optional<std::string_view> text(std::size_t max) {
    std::size_t start = at_;
    if (start < bytes_.size() && bytes_[start] == BHTTP_QUOTE) ++start;
    const auto rest = bytes_.subspan(start);
    const auto zero = std::find(rest.begin(), rest.end(), uint8_t{0});
    if (zero == rest.end()) return std::nullopt;
    const auto length = static_cast<std::size_t>(zero - rest.begin());
    // The limit counts neither the quote nor the zero, so a quoted tag of 32 characters takes 34
    // bytes and still passes.
    if (length > max) return std::nullopt;
    at_ = start + length + 1;
    return std::string_view(reinterpret_cast<const char*>(rest.data()), length);
  }

 private:
  std::span<uint8_t> bytes_;
  std::size_t at_;
};

// What a reply's header fields said. It reaches the element only once the
// whole reply parsed: written field by field, a reply failing on a later
// field would leave its new tag on the old page, and the next "not
// modified" would keep that page for good.
struct reply_record {
  // An optional left empty means the field was absent, and apply_reply then keeps what the element
  // has. A plain 0 could not be told from a value of 0 that was sent.
  std::optional<int32_t> content_type;
  std::optional<std::string_view> etag;  // into the packet
  std::optional<uint32_t> last_modified;
  bool no_cache = false;
  uint32_t age = 0;
  uint32_t expires = 0;
  std::optional<uint32_t> max_age;
  bool must_revalidate = false;
  std::optional<uint32_t> content_length;
  uint8_t* location = nullptr;  // zero-terminated, into the packet
};

// 0 lets http_parse look for a body, 1 rules one out whatever follows the fields, and -1 becomes
// HTTP_ERR_PARSER. Some statuses fit one request type only: 0x34 (304) answers a GET, 0x33 (303) a
// POST. 0x33 gives 0 rather than 1 so that a body sent along with a Location is noticed and
// refused.
int status_result(int type, uint8_t status) {
  switch (status) {
    case 0x20:
    case 0x22: return 0;
    case 0x24: return 1;
    case 0x25: return type == request_get ? 0 : -1;
    case 0x33: return type == request_post ? 0 : -1;
    case 0x34: return type == request_get ? 1 : -1;
    case 0x44:
    case 0x64: return HTTP_ERR_NOT_CACHED;
    default: return -1;
  }
}

// Reads the header fields after the content type into `rec`; 0 or the
// failed check's code.
int read_reply_fields(ReplyReader& r, int type, bool has_content, reply_record& rec) {
  while (!r.at_end()) {
    // The loop condition guarantees a byte here. With bit 7 masked, 0x8D and 0x0D both select the
    // content length.
    const uint8_t code = *r.byte() & BHTTP_CODE_MASK;
    switch (code) {
      case BHTTP_AGE: {
        const auto v = r.integer();
        if (!v) return fail(reply_check::age);
        rec.age = *v;
        break;
      }
      case BHTTP_CONTENT_LENGTH: {
        // This field is four plain bytes, without the count or short form that integer() expects.
        const auto v = r.u32();
        if (!v) return fail(reply_check::truncated);
        rec.content_length = *v;
        break;
      }
      case BHTTP_ETAG: {
        const auto tag = r.text(HTTP_ETAG_MAX);
        if (!tag) return fail(reply_check::etag_length);
        rec.etag = *tag;
        break;
      }
      case BHTTP_EXPIRES: {
        const auto v = r.integer();
        if (!v) return fail(reply_check::expires);
        rec.expires = *v;
        break;
      }
      case BHTTP_LOCATION: {
        if (type != request_post) return fail(reply_check::header_tag);
        // has_content is already false when no bytes follow the fields, so this refuses only a
        // Location that comes with a real body.
        if (has_content) return fail(reply_check::location_with_content);
        // Taken before text() moves the cursor on, since the caller gets a pointer into the packet
        // and not a copy.
        uint8_t* at = r.here();
        const auto where = r.text(HTTP_LOCATION_MAX);
        if (!where) return fail(reply_check::location_length);
        // text() succeeded, so there is at least one byte at `at` and a zero after the address.
        // The pointer is good only as long as the packet is.
        rec.location = at + (at[0] == BHTTP_QUOTE ? 1 : 0);
        break;
      }
      case BHTTP_LAST_MODIFIED: {
        const auto v = r.integer();
        if (!v) return fail(reply_check::last_modified);
        rec.last_modified = *v;
        break;
      }
      case BHTTP_PRAGMA:
        // The value is read only to bring the cursor to the next field.
        if (!r.byte()) return fail(reply_check::truncated);
        break;
      case BHTTP_TEXT_FIELD:
        if (!r.text(32)) return fail(reply_check::header_tag);
        break;
      case BHTTP_CACHE_CONTROL: {
        const auto value = r.byte();
        if (!value) return fail(reply_check::cache_control);
        if (*value == BHTTP_NO_CACHE) {
          rec.no_cache = true;
        } else if (*value == BHTTP_MAX_AGE) {
          const auto v = r.integer();
          if (!v) return fail(reply_check::cache_control);
          rec.max_age = *v;
          // A max-age of 0 counts as must-revalidate, so an Expires field in the same reply cannot
          // give the page a later expiry. Once set, the flag stays set whatever fields follow.
          if (*v == 0) rec.must_revalidate = true;
        } else if (*value == BHTTP_MUST_REVALIDATE) {
          rec.must_revalidate = true;
        } else {
          return fail(reply_check::cache_control);
        }
        break;
      }
      // The length of a value is known only from its code, so an unknown field cannot be skipped
      // and the whole reply fails.
      default: return fail(reply_check::header_tag);
    }
  }
  return 0;
}

// Writes what the reply said into its element, and the expiry it gives.
void apply_reply(const reply_record& rec, cache_elem& elem) {
  // Fields the reply left out keep their old values in the element. The expiry is the exception:
  // it is set anew by each reply applied.
  if (rec.content_type) elem.content_type = *rec.content_type;
  if (rec.etag) {
    // Clearing the whole array first leaves no end of a longer old tag behind a shorter new one.
    // An empty tag thereby removes the old one, and http_parser_construct_get then sends none.
    std::memset(elem.etag, 0, sizeof elem.etag);
    std::memcpy(elem.etag, rec.etag->data(), rec.etag->size());
  }
  if (rec.last_modified) elem.last_modified = *rec.last_modified;
  // Only ever cleared here; a later reply without no-cache does not set it back.
  if (rec.no_cache) elem.is_cacheable = false;
  // The order is the precedence: must-revalidate beats Expires, which beats max-age. Expires 5000
  // together with max-age 60 gives 5000, and adding must-revalidate gives 0.
  if (rec.must_revalidate) {
    elem.expires = 0;
  } else if (rec.expires != 0) {
    elem.expires = rec.expires;
  } else if (rec.max_age) {
    const uint64_t at = uint64_t{http_parser_time_get_gmt()} + rec.age + *rec.max_age;
    // The sum is made in 64 bits and capped, because a very large max-age would otherwise wrap
    // round to an early time.
    elem.expires = static_cast<uint32_t>(std::min<uint64_t>(at, CACHE_NEVER_EXPIRES));
  } else {
    // A reply that says nothing about its age limit leaves the element without an expiry.
    elem.expires = CACHE_NEVER_EXPIRES;
  }
}

}  // namespace

int http_parse(int type, cache_elem* elem, uint8_t* pkt, uint32_t len, uint8_t** content, uint32_t* content_len) {
  *content = nullptr;
  *content_len = 0;
  if (type != request_get && type != request_post) return fail(reply_check::reply_type);
  if (pkt == nullptr || len < 1 || pkt[0] != BHTTP_REPLY) return fail(reply_check::packet_type);
  if (len < 2) return fail(reply_check::status);
  const int status = status_result(type, pkt[1]);
  // Passed on as it is, untraced and with the element untouched, so the caller can tell it from a
  // malformed reply.
  if (status == HTTP_ERR_NOT_CACHED) return status;
  if (status < 0) return fail(reply_check::status);
  bool has_content = status == 0;

  const std::span<uint8_t> packet(pkt, len);
  uint32_t headers_len = 0;
  const int n = http_parser_decode_uintvar(packet.subspan(2), &headers_len);
  if (n < 0) return fail(reply_check::truncated);
  const std::size_t headers_at = 2 + static_cast<std::size_t>(n);
  // The uintvar was read from inside the packet, so headers_at is at most len and the subtraction
  // cannot wrap. Adding headers_len to headers_at before the check could hide an overflow. With
  // len 20 and headers_at 3, up to 17 header bytes pass.
  if (headers_len > len - headers_at) return fail(reply_check::truncated);
  const std::size_t headers_end = headers_at + headers_len;
  // A 200 without a body therefore ends in the return of 1, like a 204.
  if (headers_end == len) has_content = false;
  uint32_t body_len = static_cast<uint32_t>(len - headers_end);

  reply_record rec;
  ReplyReader r(packet.first(headers_end), headers_at);
  if (!r.at_end()) {
    // The content type comes first and has no field code before it, so it must be taken before
    // read_reply_fields starts on the codes. Passing headers_len as the limit leaves the end of
    // the fields as the only bound.
    const auto type_text = r.text(headers_len);
    if (!type_text) return fail(reply_check::content_type);
    // Without content the text is read past but not judged, so a 304 keeps the type of the stored
    // page. An empty text keeps it too.
    if (has_content && elem != nullptr && !type_text->empty()) {
      rec.content_type = content_type_get(std::string(*type_text).c_str());
      if (rec.content_type == CONTENT_TYPE_UNKNOWN) return fail(reply_check::content_type);
    }
  }
  if (const int rc = read_reply_fields(r, type, has_content, rec); rc != 0) return rc;
  if (rec.content_length) {
    // A length past the packet would have the reader run off its end.
    if (*rec.content_length > body_len) return fail(reply_check::truncated);
    // The declared length may be shorter than what arrived: 10 declared with 12 bytes present
    // hands out the first 10.
    body_len = *rec.content_length;
  }

  // No check can fail after this point, which is what keeps a bad reply from changing the element.
  // It runs for replies without content too, so a 304 renews the expiry of the stored page.
  if (elem != nullptr) apply_reply(rec, *elem);
  if (!has_content) {
    *content = rec.location;
    return 1;
  }
  *content = pkt + headers_end;
  *content_len = body_len;
  return 0;
}
