// Inter-application message, format 3.01, used to call plug-in applications:
// a plain sequence of items {type digit, 16-bit little-endian length, value}.
//
// A request holds, in order: VERSION "301", DIRECTION 1, SERVICE name,
// HASH, RANDOM value, PARAM_COUNT, then one PARAM per value. A reply holds
// VERSION, DIRECTION 0, PARAM_COUNT and one PARAM per returned value.
#pragma once

#include <cstdint>

#include "utils/cvmsg/iomsg_codes.h"

// Item types. DIRECTION and PARAM_COUNT carry one byte, RANDOM a 32-bit
// little-endian number; all others a zero-terminated text.
inline constexpr unsigned char IOMSG301_VERSION = 0x30;
inline constexpr unsigned char IOMSG301_DIRECTION = 0x31;
inline constexpr unsigned char IOMSG301_SERVICE = 0x32;
inline constexpr unsigned char IOMSG301_HASH = 0x33;
inline constexpr unsigned char IOMSG301_RANDOM = 0x34;
inline constexpr unsigned char IOMSG301_PARAM_COUNT = 0x35;
inline constexpr unsigned char IOMSG301_PARAM = 0x36;

// Size of the hash text with its terminator.
inline constexpr int IOMSG301_HASH_SIZE = 29;

struct iomsg301_header {
  const char* service_name;  // points into the message
  const char* hash_code;     // points into the message
  std::uint32_t rnd;
  std::uint8_t param_num;
};

// Writes the hash text of `psswd` (hashed with its terminator, unlike 3.11)
// and the low 32 bits of `rnd` into `out_buf` (IOMSG301_HASH_SIZE bytes).
// 0, or -10001 when the digest fails.
int iomsg301_hash(const char* psswd, unsigned long rnd, unsigned char* out_buf);

// Writes one item at `buff`; `value` points to the byte, the 32-bit number or
// the text the type carries. Returns 3 + the value's length, or -10002 when
// the item does not fit in `size` bytes (nothing is written then).
int iomsg301_mess_add(unsigned char type, const void* value, char* buff, int size);

// Reads one item of any type: points `*value` at its value inside the
// message and returns 3 + its length, or -10002 when the item is cut short.
int iomsg301_mess_parse(const char* buff, int size, const char** value);

// Reads the six header items of a request and returns their total size.
// -10003 for a version other than "301", -10004 for a reply (or a direction
// without its byte), -10002 for an item cut short (texts must end inside
// their item, the random value needs its four bytes, the count its byte).
int iomsg301_mess_parse_header(const char* buff, int size, iomsg301_header* header);
