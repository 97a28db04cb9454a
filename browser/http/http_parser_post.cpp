// The request header of a POST, written into the room before the data.
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "browser/http/bhttp_writer.h"
#include "browser/http/http_parser.h"
#include "browser/services/service_updates_query.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The fields after the content type at their longest: User-Agent, length,
// cache control, no-answer mark, the two reconciliation fields and a quoted
// service name of 32 characters.
constexpr std::size_t kFixedFieldsMax = 2 + HTTP_USER_AGENT_SIZE + 5 + 2 + 1 + 6 + 1 + 1 + 32 + 1 + 16;

}  // namespace

zuk::Result<uint8_t*> http_parser_construct_post(const char* uri, const char* service_id, const char* content_type,
                                                 uint8_t* data, uint32_t size, int answer_expected, int reltxn) {
  const std::string_view address = uri != nullptr ? uri : "";
  const std::string_view type = content_type != nullptr ? content_type : "";
  // Scratch room for the longest fields: the length is known exactly before
  // anything goes near the data.
  std::vector<uint8_t> fields, header;
  try {
    fields.resize(type.size() + kFixedFieldsMax);
    header.resize(1 + 2 * HTTP_UINTVAR_MAX + address.size() + fields.size());
  } catch (const std::bad_alloc&) {
    return zuk::Error{HTTP_ERR_MEMORY};
  }
  // What follows the address up to the data.
  zuk::bhttp::Writer f(fields);
  f.text(type);
  char agent[HTTP_USER_AGENT_SIZE];
  const int agent_len = cvbr_version_write(agent);
  f.byte(0xA9);
  f.text({agent, static_cast<std::size_t>(agent_len - 1)});
  f.byte(0x8D);
  f.u32(size);
  f.byte(0xC7);
  f.byte(0x80);
  if (answer_expected == 0) f.byte(0x82);
  if (reltxn != 0) {
    f.byte(0xBC);
    f.text("0");
    f.byte(0xC1);
    f.text("0");
  }
  const char* name = ServiceNameOf(service_id);
  if (name != nullptr && name[0] != 0) {
    f.byte(0xBF);
    f.text(name);
  }

  zuk::bhttp::Writer h(header);
  h.byte(BHTTP_POST);
  h.uintvar(static_cast<uint32_t>(address.size()));
  h.uintvar(static_cast<uint32_t>(f.size()));
  h.raw(address);
  h.raw(f.written());
  // Sized first: nothing may be written outside the room before the data.
  if (f.overflow() || h.overflow() || h.size() > HTTP_POST_HEADER_MAX) {
    TRACE(HTTP_PARSER, "HTTP post header too long URI=%s len=%d\n", uri != nullptr ? uri : "", static_cast<int>(h.size()));
    return zuk::Error{HTTP_ERR_URI_LENGTH};
  }
  uint8_t* start = data - h.size();
  std::memcpy(start, h.written().data(), h.size());
  return start;
}

int http_parser_pure_post_get(std::span<uint8_t> request, uint8_t** body) {
  if (request.empty() || request[0] != BHTTP_POST) return -1;
  uint32_t uri_len = 0, fields_len = 0;
  std::size_t at = 1;
  int n = http_parser_decode_uintvar(request.subspan(at), &uri_len);
  if (n < 0) return -1;
  at += static_cast<std::size_t>(n);
  n = http_parser_decode_uintvar(request.subspan(at), &fields_len);
  if (n < 0) return -1;
  at += static_cast<std::size_t>(n);
  if (uint64_t{uri_len} + fields_len > request.size() - at) return -1;
  *body = request.data() + at + uri_len + fields_len;
  return 0;
}
