// The gateway's binary HTTP: GET and POST requests written in its compact
// form (one-byte PDU type, uintvar lengths, one-byte header codes, texts
// ending in a zero byte) and replies parsed into the cache element they serve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "browser/http/cache_elem.h"
#include "utils/common/list.h"
#include "utils/common/result.h"

enum http_request_type : int { request_get = 0, request_post = 1 };

inline constexpr int32_t HTTP_ERR_PARSER = -32410;
inline constexpr int32_t HTTP_ERR_URI_LENGTH = -32415;

inline constexpr uint8_t BHTTP_GET = 0x40;
inline constexpr uint8_t BHTTP_POST = 0x61;
inline constexpr uint8_t BHTTP_REPLY = 0x04;
// A reply's status byte: 0x20 for 200, 0x40 + (s - 400) for a 4xx status s,
// 0x60 + (s - 500) for a 5xx. A 4xx is the peer's refusal of the request.
constexpr bool bhttp_status_is_4xx(uint8_t status) {
  return status >= 0x40 && status < 0x60;
}
// Written before a text whose first byte is above 126.
inline constexpr uint8_t BHTTP_QUOTE = 127;

// Header field codes of a reply, as read with their short-form bit 7 masked.
inline constexpr uint8_t BHTTP_CODE_MASK = 0x7F;
inline constexpr uint8_t BHTTP_AGE = 0x05;
inline constexpr uint8_t BHTTP_CONTENT_LENGTH = 0x0D;
inline constexpr uint8_t BHTTP_ETAG = 0x13;
inline constexpr uint8_t BHTTP_EXPIRES = 0x14;
inline constexpr uint8_t BHTTP_LOCATION = 0x1C;
inline constexpr uint8_t BHTTP_LAST_MODIFIED = 0x1D;
inline constexpr uint8_t BHTTP_PRAGMA = 0x1F;
// A text field the terminal has no use for.
inline constexpr uint8_t BHTTP_TEXT_FIELD = 0x3F;
inline constexpr uint8_t BHTTP_CACHE_CONTROL = 0x47;
// Values of Cache-Control.
inline constexpr uint8_t BHTTP_NO_CACHE = 0x80;
inline constexpr uint8_t BHTTP_MAX_AGE = 0x82;
inline constexpr uint8_t BHTTP_MUST_REVALIDATE = 0x89;

// Room reserved before a post's data for its POST header.
inline constexpr std::size_t HTTP_POST_HEADER_MAX = 237;
// Most bytes a GET request can take (address, tag, date, service name and
// User-Agent at their longest).
inline constexpr std::size_t HTTP_GET_MAX_SIZE = 320;
inline constexpr std::size_t HTTP_UINTVAR_MAX = 5;
inline constexpr std::size_t HTTP_USER_AGENT_MODEL_MAX = 16;
inline constexpr std::size_t HTTP_LOCATION_MAX = 128;
inline constexpr std::size_t HTTP_ETAG_MAX = 32;

// Writes `value` as a uintvar at `out` (room for 5 bytes); the byte count.
int http_parser_encode_uintvar(uint32_t value, uint8_t* out);
// Reads a uintvar from `in`; the byte count, or -1 when it is truncated,
// longer than 5 bytes or above 32 bits.
int http_parser_decode_uintvar(std::span<const uint8_t> in, uint32_t* value);
// Reads an integer value (short form or 1 to 4 bytes after their count); the
// byte count, or -1.
int http_parser_get_integer_value(std::span<const uint8_t> in, uint32_t* value);

// The type of a content-type text (matched by prefix, so parameters after the
// type are ignored); CONTENT_TYPE_UNKNOWN when none matches.
int content_type_get(const char* text);
// The text of a type; "UNKNOWN CONTENT TYPE" outside 0 to 4.
const char* content_type_str_get(int type);

// Copies the User-Agent text with its zero into `buf` when given (room for
// HTTP_USER_AGENT_SIZE bytes); returns its length including the zero.
inline constexpr std::size_t HTTP_USER_AGENT_SIZE = 16 + HTTP_USER_AGENT_MODEL_MAX + 1;
int cvbr_version_write(char* buf);

// Writes the GET request of `elem` (null: an empty address with only the
// User-Agent) at *pos, which has HTTP_GET_MAX_SIZE bytes of room, advances
// *pos and returns the bytes written; HTTP_ERR_URI_LENGTH when the request
// would not fit the room (nothing is written).
int http_parser_construct_get(const cache_elem* elem, uint8_t** pos);

// Writes the header of a POST directly before `data` (which must have
// HTTP_POST_HEADER_MAX bytes of room before it) and returns its first byte:
// the request runs from there to data + size. HTTP_ERR_URI_LENGTH when the
// header would not fit in the room (nothing is written).
zuk::Result<uint8_t*> http_parser_construct_post(const char* uri, const char* service_id, const char* content_type,
                                                 uint8_t* data, uint32_t size, int answer_expected, int reltxn);

// For a stored POST request, sets *body to its data; -1 for any other request.
int http_parser_pure_post_get(std::span<uint8_t> request, uint8_t** body);

// Parses the reply `pkt` of a request of `type` into `elem` (may be null),
// which it changes only when the whole reply parsed. 0 with *content (into
// `pkt`) and *content_len set; 1 when there is no content (204, 304, or no
// body; a Location of a see-other reply is then pointed to by *content as a
// zero-terminated text); HTTP_ERR_NOT_CACHED for 404 and 504;
// HTTP_ERR_PARSER for anything malformed or unsupported.
int http_parse(int type, cache_elem* elem, uint8_t* pkt, uint32_t len, uint8_t** content, uint32_t* content_len);

// UTC seconds from the platform's local time and the store's time zone.
uint32_t http_parser_time_get_gmt();

// Appends `item` to the file filter list `list`, naming the part after the
// last "/" of the full cache-storage name of `name` (built into `buf`, room
// for 81 bytes). Nothing when the name cannot be built or has no "/".
struct file_filter;
void http_add_to_filter(const char* name, file_filter* item, char* buf, list_head* list);
