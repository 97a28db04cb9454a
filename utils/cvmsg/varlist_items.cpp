/*
 * Converts the four item types between host values and big-endian message bytes, through the
 * functions gathered in processor_tbl. Writing takes two steps: the size function tells the room
 * needed, and only after the caller has compared it may the setter run, as setters check nothing.
 * A setter lets common_setter write type and name and then adds the value. A getter starts behind
 * the name, checks the bytes left itself, reports the value to the callback and returns how many
 * bytes it took.
 */
#include "utils/cvmsg/varlist_items.h"

#include <algorithm>
#include <cstring>

#include "utils/common/byte_order.h"

namespace cvmsg {

namespace {

namespace be = zuk::be;

constexpr std::size_t kTypeSize = 2;
constexpr std::size_t kLengthSize = 2;
constexpr std::size_t kIntSize = 4;
constexpr std::size_t kDateSize = 10;

// The caller guarantees the room; the returned count lets it advance its offset.
std::size_t put_bytes(std::span<std::uint8_t> out, std::span<const std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return bytes.size();
}

// Integers.

std::size_t int32_size(std::size_t name_len, const void*) { return kTypeSize + name_len + 1 + kIntSize; }

std::size_t int32_setter(std::span<std::uint8_t> out, std::string_view name, const void* value) {
  std::size_t at = common_setter(out, IO_VAR_INT, name);
  std::int32_t v = 0;
  // Copied as bytes, so `value` need not be aligned for an integer.
  std::memcpy(&v, value, sizeof v);
  be::write32(out, at, static_cast<std::uint32_t>(v));
  return at + kIntSize;
}

int int32_getter(std::span<const std::uint8_t> in, const char* name, variable_process_cb cb, void* user_data) {
  if (in.size() < kIntSize) return CVMSG_ERR_INTEGRITY;
  // A copy in host order: the message stays as it came.
  const auto v = static_cast<std::int32_t>(be::read32(in));
  // Without a callback the item is still checked and measured, so a message can be walked just to
  // verify it.
  if (cb != nullptr) cb(name, IO_VAR_INT, &v, sizeof v, user_data);
  return static_cast<int>(kIntSize);
}

// Texts: length, bytes and a zero byte.

const char* text_of(const void* value) { return *static_cast<const char* const*>(value); }

// A two-character name with the text "xyz" needs 2 + 3 + 2 + 3 + 1 = 11 bytes. The sum must match
// what string_setter writes, or the room check in varlist_writer::put stops protecting the buffer.
std::size_t string_size(std::size_t name_len, const void* value) {
  return kTypeSize + name_len + 1 + kLengthSize + std::strlen(text_of(value)) + 1;
}

std::size_t string_setter(std::span<std::uint8_t> out, std::string_view name, const void* value) {
  const std::string_view text = text_of(value);
  std::size_t at = common_setter(out, IO_VAR_STRING, name);
  // The cast loses nothing for items that went through varlist_writer::put, whose messages end at
  // 512 bytes.
  be::write16(out, at, static_cast<std::uint16_t>(text.size()));
  at += kLengthSize;
  at += put_bytes(out.subspan(at), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  out[at++] = 0;
  return at;
}

int string_getter(std::span<const std::uint8_t> in, const char* name, variable_process_cb cb, void* user_data) {
  if (in.size() < kLengthSize) return CVMSG_ERR_INTEGRITY;
  // Held as size_t, so that len + 1 does not wrap to 0 for a length of 65535.
  const std::size_t len = be::read16(in);
  // The text is handed out as zero-terminated, so its zero must be there.
  if (in.size() - kLengthSize < len + 1 || in[kLengthSize + len] != 0) return CVMSG_ERR_INTEGRITY;
  if (cb != nullptr) cb(name, IO_VAR_STRING, in.data() + kLengthSize, static_cast<unsigned>(len), user_data);
  return static_cast<int>(kLengthSize + len + 1);
}

// Opaque values: length and bytes.

std::size_t opaque_size(std::size_t name_len, const void* value) {
  return kTypeSize + name_len + 1 + kLengthSize + static_cast<const tml_opaque*>(value)->length;
}

std::size_t opaque_setter(std::span<std::uint8_t> out, std::string_view name, const void* value) {
  const auto* opaque = static_cast<const tml_opaque*>(value);
  std::size_t at = common_setter(out, IO_VAR_OPAQUE, name);
  be::write16(out, at, opaque->length);
  at += kLengthSize;
  // An empty value may come with a null pointer, so its bytes are not touched.
  if (opaque->length > 0) at += put_bytes(out.subspan(at), {opaque->bytes, opaque->length});
  return at;
}

int opaque_getter(std::span<const std::uint8_t> in, const char* name, variable_process_cb cb, void* user_data) {
  if (in.size() < kLengthSize) return CVMSG_ERR_INTEGRITY;
  const std::uint16_t len = be::read16(in);
  // There is no closing zero here as there is for texts; the length alone marks the end.
  if (in.size() - kLengthSize < len) return CVMSG_ERR_INTEGRITY;
  // The record's bytes are not const; callers only read them.
  const tml_opaque opaque{len, len > 0 ? const_cast<std::uint8_t*>(in.data() + kLengthSize) : nullptr};
  if (cb != nullptr) cb(name, IO_VAR_OPAQUE, &opaque, sizeof opaque, user_data);
  return static_cast<int>(kLengthSize + len);
}

// Dates.

// Two bytes more than the item takes; kept, as it decides which messages are full.
std::size_t datetime_size(std::size_t name_len, const void*) { return kTypeSize + name_len + 1 + kDateSize + 2; }

std::size_t datetime_setter(std::span<std::uint8_t> out, std::string_view name, const void* value) {
  tml_datetime d{};
  std::memcpy(&d, value, sizeof d);
  std::size_t at = common_setter(out, IO_VAR_DATE, name);
  be::write16(out, at, d.year);
  out[at + 2] = d.month;
  out[at + 3] = d.day;
  out[at + 4] = d.hours;
  out[at + 5] = d.min;
  out[at + 6] = d.sec;
  be::write16(out, at + 7, d.msec);
  // A zone of -3 goes out as 0xFD, and the int8_t cast in datetime_getter brings the sign back.
  out[at + 9] = static_cast<std::uint8_t>(d.zone);
  return at + kDateSize;
}

int datetime_getter(std::span<const std::uint8_t> in, const char* name, variable_process_cb cb, void* user_data) {
  if (in.size() < kDateSize) return CVMSG_ERR_INTEGRITY;
  tml_datetime d{};
  d.year = be::read16(in);
  d.month = in[2];
  d.day = in[3];
  d.hours = in[4];
  d.min = in[5];
  d.sec = in[6];
  d.msec = be::read16(in, 7);
  d.zone = static_cast<std::int8_t>(in[9]);
  if (cb != nullptr) cb(name, IO_VAR_DATE, &d, sizeof d, user_data);
  return static_cast<int>(kDateSize);
}

}  // namespace

// A two-character name takes 2 + 2 + 1 = 5 bytes, and the value starts at the returned offset. The
// size functions count the same parts, so a change here must be made there too.
std::size_t common_setter(std::span<std::uint8_t> out, io_variable_type type, std::string_view name) {
  be::write16(out, 0, type);
  std::size_t at = kTypeSize;
  at += put_bytes(out.subspan(at), {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
  out[at++] = 0;
  return at;
}

// Rows must stand in the order of the enum values, because the reader and the writer use the type
// as index after comparing it with the table's size. A new type needs its row at its own number.
const std::array<io_var_processor, 4> processor_tbl{{
    {IO_VAR_INT, int32_getter, int32_setter, int32_size},
    {IO_VAR_STRING, string_getter, string_setter, string_size},
    {IO_VAR_OPAQUE, opaque_getter, opaque_setter, opaque_size},
    {IO_VAR_DATE, datetime_getter, datetime_setter, datetime_size},
}};

}  // namespace cvmsg
