/*
 * Turns a call's reply message into variable values. The header gives the number of parameters,
 * which are then read one after another and matched by id against the return values. Each is
 * stored as soon as it is read, so a later malformed parameter leaves the earlier variables
 * already changed.
 */
#include "browser/cvbr/engine/call_reply.h"

#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "browser/cvbr/engine/cvbr_errors.h"
#include "utils/cvmsg/iomsg311.h"
#include "varlib/varlib.h"

namespace {

std::string_view text_of(const ia5_str& s) {
  return s.str != nullptr && s.len > 0 ? std::string_view{s.str, static_cast<std::size_t>(s.len)}
                                       : std::string_view{};
}

int store_value(std::string_view id, std::string_view value, std::span<const CallRetval> retvals, tml_scope* scope) {
  // The loop does not stop at a match: return values sharing an id each receive the value.
  for (const CallRetval& r : retvals) {
    if (r.id != id) continue;
    const std::string name(r.name);
    const std::string text(value);
    if (VarlibCast(scope, name.c_str(), text.c_str(), TML_VAR_STRING, nullptr, 0) < 0) return CVBR_ERR_VARLIB;
  }
  return 0;
}

}  // namespace

int call_store_reply(const char* reply, std::size_t size, std::span<const CallRetval> retvals, tml_scope* scope) {
  // The codec counts in int; a reply that large is no reply of ours.
  if (reply == nullptr || size > INT_MAX) return CVBR_ERR_VAS_PARSE;
  const int total = static_cast<int>(size);
  try {
    iomsg_header hdr{};
    int at = iomsg_parse_header(reply, total, &hdr);
    if (at < 0) return CVBR_ERR_VAS_PARSE;
    for (int i = 0; i < hdr.argnum; ++i) {
      ia5_str id{};
      ia5_str value{};
      const int n = iomsg_parse_param(reply + at, total - at, &id, &value);
      // Zero is refused as well, since the position would not advance.
      if (n <= 0) return CVBR_ERR_VAS_PARSE;
      at += n;
      if (const int rc = store_value(text_of(id), text_of(value), retvals, scope); rc != 0) return rc;
    }
  } catch (const std::bad_alloc&) {
    return CVBR_ERR_MEMORY;
  }
  return 0;
}
