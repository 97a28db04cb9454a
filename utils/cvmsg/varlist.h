// The variable-list message: typed variables in a small signed container,
// exchanged with plug-ins and the simulated inter-application messages.
//
//   0  4  reserved, 0
//   4  2  CRC-16/XMODEM over the bytes from offset 6 to the end
//   6  2  payload length P
//   8  P  items {type (16 bits), name and a zero byte, value}
//
// Numbers are big-endian. Values: IO_VAR_INT 32 bits; IO_VAR_STRING a 16-bit
// length L, L bytes and a zero byte; IO_VAR_OPAQUE a 16-bit length L and L
// bytes; IO_VAR_DATE year (16), month, day, hours, min, sec (8 each), msec
// (16), zone (8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "utils/common/error_codes.h"
#include "utils/common/tml_values.h"

enum io_variable_type : std::uint16_t {
  IO_VAR_INT = 0,
  IO_VAR_STRING = 1,
  IO_VAR_OPAQUE = 2,
  IO_VAR_DATE = 3,
};

inline constexpr unsigned IOMSG_HEADER_SIZE = 8;
inline constexpr unsigned IOMSG_MAX_SIZE = 512;

// Called once per item, in order. `value` points to an int32_t in host order
// (size 4), to the zero-terminated text inside the message (size L), to a
// tml_opaque whose bytes lie inside the message, or to a tml_datetime (size
// of the record). Records and the integer live only during the call, and
// nothing reached through `value` may be written.
using variable_process_cb = void (*)(const char* name, io_variable_type type, const void* value,
                                     unsigned value_size, void* user_data);

// Builds one message at a time: each put must pass the end that the previous
// one returned, starting with 0.
class varlist_writer {
 public:
  // Appends one variable to `message` (its size is the most it may grow to)
  // and signs it again. `value` is the address of an int32_t, of a text
  // pointer, of a tml_opaque or of a tml_datetime. Returns the new end, or
  // -10001 (size 0 or above 512, or the item does not fit), -10002 / -10003
  // (offset before / after the message's end), -10004 (the message does not
  // check), -10005 (unknown type, or no name or value). A failed put leaves
  // the message and the writer as they were.
  int put(std::span<std::uint8_t> message, unsigned offset, const char* name, io_variable_type type,
          const void* value);

  // The end of the message under construction.
  unsigned last_offset() const { return last_offset_; }
  void reset() { last_offset_ = 0; }

 private:
  unsigned last_offset_ = 0;
};

// The writer behind iomsg_put.
varlist_writer& iomsg_writer();

int iomsg_put(void* message, unsigned max_size, unsigned offset, const char* var_name, io_variable_type var_type,
              const void* var_data);

// Checks `size` bytes of message (reserved word 0, 8 + P == size, CRC) and
// calls `cb` for each item. Returns `size`, -10004 for a message that does
// not check or an item that runs past its end, -10005 for an unknown type
// (after the callbacks of the items before it). The message is not changed.
int iomsg_parse(const void* message, unsigned size, variable_process_cb cb, void* user_data);

// Adds `add_size` to the payload length and rewrites the CRC; -10004 when the
// new payload would not lie inside `message`.
int buffer_sign(std::span<std::uint8_t> message, unsigned long add_size);

// 0 when the header's payload lies inside `message` and its CRC matches,
// else -10004.
int buffer_validate(std::span<const std::uint8_t> message);
