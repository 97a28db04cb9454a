// The GET request of a cache element.
#include <array>
#include <cstring>
#include <string_view>

#include "browser/http/bhttp_writer.h"
#include "browser/http/http_parser.h"
#include "browser/services/service_updates_query.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The address as the gateway wants it: after the first "://", except for the
// schemes it takes whole (compared in upper case only, as it always was).
std::string_view address_sent(std::string_view uri) {
  const auto at = uri.find("://");
  if (at == std::string_view::npos) return uri;
  for (std::string_view whole : {"HTTP://", "EMB://", "TMLVAR://"})
    if (uri.substr(0, whole.size()) == whole) return uri;
  return uri.substr(at + 3);
}

}  // namespace

int http_parser_construct_get(const cache_elem* elem, uint8_t** pos) {
  std::array<uint8_t, HTTP_GET_MAX_SIZE> headers{};
  zuk::bhttp::Writer h(headers);
  std::string_view address;
  if (elem != nullptr) {
    address = address_sent(std::string_view(elem->uri).substr(0, CACHE_URI_SIZE - 1));
    if (!elem->is_loading) {
      if (elem->etag[0] != 0) {
        h.byte(0x99);
        h.text({elem->etag, strnlen(elem->etag, sizeof elem->etag)});
      }
      if (elem->last_modified != 0) {
        h.byte(0x97);
        h.byte(0x04);
        h.u32(elem->last_modified);
      }
      if (!elem->is_cacheable) {
        h.byte(0xC7);
        h.byte(0x80);
      }
    }
    char service[CACHE_SERVICE_ID_SIZE] = {};
    std::memcpy(service, elem->service_id, CACHE_SERVICE_ID_SIZE - 1);
    const char* name = ServiceNameOf(service);
    if (name != nullptr && name[0] != 0) {
      h.byte(0xBF);
      h.text(name);
    }
  }
  char agent[HTTP_USER_AGENT_SIZE];
  const int agent_len = cvbr_version_write(agent);
  h.byte(0xA9);
  h.text({agent, static_cast<std::size_t>(agent_len - 1)});

  // Built aside: a request cut to its room would ask for another address.
  std::array<uint8_t, HTTP_GET_MAX_SIZE> request{};
  zuk::bhttp::Writer out(request);
  out.byte(BHTTP_GET);
  out.uintvar(static_cast<uint32_t>(address.size()));
  out.uintvar(static_cast<uint32_t>(h.size()));
  out.raw(address);
  out.raw(h.written());
  if (h.overflow() || out.overflow()) {
    TRACE(HTTP_PARSER, "HTTP get request too long URI=%s\n", elem != nullptr ? elem->uri.c_str() : "");
    return HTTP_ERR_URI_LENGTH;
  }
  std::memcpy(*pos, request.data(), out.size());
  *pos += out.size();
  return static_cast<int>(out.size());
}
