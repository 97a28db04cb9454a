// The operation tables of the four types: when a write counts as a change,
// and the file encoding of each value (little-endian).
#include <cstring>

#include "utils/common/byte_order.h"
#include "varlib/datetime.h"
#include "varlib/var_ops.h"
#include "varlib/varlib_errors.h"

namespace {

// A value whose encoding a record does not hold whole.
constexpr int kBadEncoding = VARLIB_ERR_FILE_READ;
// A file buffer smaller than the size the value reported.
constexpr int kNoRoom = VARLIB_ERR_FILE_WRITE;

// ---- int: 4 bytes

int int_write(tml_var* var, ValueBuffer& value, int) {
  // current() falls back to the undo copy, so right after a backup the new number is still
  // compared with the old one. The comparison must come before var_generic_write, which moves or
  // frees the buffer behind cur. Writing 5 over 5 still installs the new buffer but leaves the
  // scope's flags alone.
  const auto* cur = static_cast<const int32_t*>(var->current());
  const bool changed = cur == nullptr || *cur != *static_cast<const int32_t*>(value.get());
  return var_generic_write(var, value, changed);
}

int int_save(tml_var* var, std::span<uint8_t> out) {
  const auto* cur = static_cast<const int32_t*>(var->current());
  // A variable without a value writes nothing, so that it loads without one.
  if (cur == nullptr) return 0;
  // A null data pointer asks for the size only; both passes return the same 4.
  if (out.data() != nullptr) {
    if (out.size() < 4) return kNoRoom;
    zuk::le::write32(out, 0, static_cast<uint32_t>(*cur));
  }
  return 4;
}

int int_load(tml_var* var, std::span<const uint8_t> in) {
  if (in.size() < 4) return kBadEncoding;
  ValueBuffer buf = var_alloc(sizeof(int32_t));
  if (!buf) return VARLIB_ERR_MEMORY;
  *static_cast<int32_t*>(buf.get()) = static_cast<int32_t>(zuk::le::read32(in));
  // Set directly instead of through var_generic_write, so loading makes no undo copy and does not
  // mark the scope as modified.
  var->value = std::move(buf);
  return 4;
}

// ---- string: the characters and NUL

int string_write(tml_var* var, ValueBuffer& value, int) {
  const auto* cur = static_cast<const char*>(var->current());
  // A missing value counts as changed even when the new text is empty.
  const bool changed = cur == nullptr || std::strcmp(cur, static_cast<const char*>(value.get())) != 0;
  return var_generic_write(var, value, changed);
}

int string_save(tml_var* var, std::span<uint8_t> out) {
  const auto* cur = static_cast<const char*>(var->current());
  if (cur == nullptr) return 0;
  // The NUL is part of the encoding because string_load finds the end of the text by it: "abc"
  // takes 4 bytes.
  const std::size_t size = std::strlen(cur) + 1;
  if (out.data() != nullptr) {
    if (out.size() < size) return kNoRoom;
    std::memcpy(out.data(), cur, size);
  }
  return static_cast<int>(size);
}

int string_load(tml_var* var, std::span<const uint8_t> in) {
  // The search stops at the end of the span, so a text that lost its NUL is rejected instead of
  // being read past the record.
  const void* nul = std::memchr(in.data(), 0, in.size());
  if (nul == nullptr) return kBadEncoding;
  // For 'a', 'b', NUL the terminator is at index 2, which gives 3 bytes consumed.
  const std::size_t size = static_cast<const uint8_t*>(nul) - in.data() + 1;
  ValueBuffer buf = var_alloc(size);
  if (!buf) return VARLIB_ERR_MEMORY;
  std::memcpy(buf.get(), in.data(), size);
  var->value = std::move(buf);
  return static_cast<int>(size);
}

// ---- opaque: 2-byte length and the bytes

bool opaque_equal(const tml_opaque& a, const tml_opaque& b) {
  // Lengths are compared first so that memcmp covers equally long data. Empty values skip it,
  // since var_make_opaque gives them a null bytes pointer.
  return a.length == b.length && (a.length == 0 || std::memcmp(a.bytes, b.bytes, a.length) == 0);
}

int opaque_write(tml_var* var, ValueBuffer& value, int) {
  const auto* cur = static_cast<const tml_opaque*>(var->current());
  const bool changed = cur == nullptr || !opaque_equal(*cur, *static_cast<const tml_opaque*>(value.get()));
  return var_generic_write(var, value, changed);
}

int opaque_save(tml_var* var, std::span<uint8_t> out) {
  const auto* cur = static_cast<const tml_opaque*>(var->current());
  // Unlike the other types, a missing value is still written, as length 0 in two bytes, and
  // therefore loads as an empty opaque.
  const uint16_t length = cur == nullptr ? 0 : cur->length;
  if (out.data() != nullptr) {
    if (out.size() < length + 2u) return kNoRoom;
    zuk::le::write16(out, 0, length);
    if (length != 0) std::memcpy(out.data() + 2, cur->bytes, length);
  }
  return length + 2;
}

int opaque_load(tml_var* var, std::span<const uint8_t> in) {
  if (in.size() < 2) return kBadEncoding;
  const uint16_t length = zuk::le::read16(in);
  // The size check above keeps this subtraction from wrapping. With 4 bytes in the span and a
  // stored length of 3, only 2 remain and the record is refused.
  if (in.size() - 2 < length) return kBadEncoding;
  ValueBuffer buf = var_make_opaque(in.subspan(2, length));
  if (!buf) return VARLIB_ERR_MEMORY;
  var->value = std::move(buf);
  return length + 2;
}

// ---- date: year u16, month, day, hours, min, sec, msec u16, zone

bool date_equal(const tml_datetime& a, const tml_datetime& b) {
  // Field by field: the record's padding bytes carry nothing.
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hours == b.hours &&
         a.min == b.min && a.sec == b.sec && a.msec == b.msec && a.zone == b.zone;
}

int date_write(tml_var* var, ValueBuffer& value, int) {
  const auto* nv = static_cast<const tml_datetime*>(value.get());
  // Validation runs before anything moves, so a refused date leaves both the variable and the
  // caller's buffer untouched.
  if (const int rc = ValidateDatetime(nv); rc < 0) return rc;
  const auto* cur = static_cast<const tml_datetime*>(var->current());
  return var_generic_write(var, value, cur == nullptr || !date_equal(*cur, *nv));
}

int date_save(tml_var* var, std::span<uint8_t> out) {
  const auto* cur = static_cast<const tml_datetime*>(var->current());
  if (cur == nullptr) return 0;
  if (out.data() != nullptr) {
    if (out.size() < VAR_DATE_FILE_SIZE) return kNoRoom;
    // The fields are packed without padding: year at 0, five single bytes at 2 to 6, msec at 7 and
    // zone at 9, 10 bytes in all. A year of 2024 (0x07E8) goes out as E8 07. date_load reads the
    // same offsets, so the two must change together.
    zuk::le::write16(out, 0, cur->year);
    out[2] = cur->month;
    out[3] = cur->day;
    out[4] = cur->hours;
    out[5] = cur->min;
    out[6] = cur->sec;
    zuk::le::write16(out, 7, cur->msec);
    out[9] = static_cast<uint8_t>(cur->zone);
  }
  return VAR_DATE_FILE_SIZE;
}

int date_load(tml_var* var, std::span<const uint8_t> in) {
  if (in.size() < VAR_DATE_FILE_SIZE) return kBadEncoding;
  ValueBuffer buf = var_alloc(sizeof(tml_datetime));
  if (!buf) return VARLIB_ERR_MEMORY;
  auto* dt = static_cast<tml_datetime*>(buf.get());
  dt->year = zuk::le::read16(in, 0);
  dt->month = in[2];
  dt->day = in[3];
  dt->hours = in[4];
  dt->min = in[5];
  dt->sec = in[6];
  dt->msec = zuk::le::read16(in, 7);
  // The signed cast restores a negative zone: -1 is stored as 0xFF and comes back as -1.
  dt->zone = static_cast<int8_t>(in[9]);
  // A date no write would take is damage: the store's dates stay valid.
  if (ValidateDatetime(dt) < 0) return kBadEncoding;
  // The variable is touched only after the whole record decoded and validated; on the earlier
  // returns the buffer frees itself and the old value stays.
  var->value = std::move(buf);
  return VAR_DATE_FILE_SIZE;
}

}  // namespace

// The initialisers are positional and must follow the slot order of tml_var_op. The four tables
// differ only in write, save and load. constinit guarantees they are filled before any dynamic
// initialiser runs.
constinit const tml_var_op ops_int{var_generic_read,   int_write,  var_generic_backup,
                                   var_generic_undo,   var_generic_commit, int_save,
                                   int_load,           var_generic_free};
constinit const tml_var_op ops_string{var_generic_read,  string_write, var_generic_backup,
                                      var_generic_undo,  var_generic_commit, string_save,
                                      string_load,       var_generic_free};
constinit const tml_var_op ops_opaque{var_generic_read,  opaque_write, var_generic_backup,
                                      var_generic_undo,  var_generic_commit, opaque_save,
                                      opaque_load,       var_generic_free};
constinit const tml_var_op ops_date{var_generic_read,   date_write, var_generic_backup,
                                    var_generic_undo,   var_generic_commit, date_save,
                                    date_load,          var_generic_free};

const tml_var_op* var_type_ops(tml_variable_type type) {
  switch (type) {
    case TML_VAR_INT: return &ops_int;
    case TML_VAR_STRING: return &ops_string;
    case TML_VAR_OPAQUE: return &ops_opaque;
    case TML_VAR_DATE: return &ops_date;
    // Any other type, TML_VAR_ERROR included, yields null, so a caller with an unchecked type must
    // test the result.
    default: return nullptr;
  }
}
