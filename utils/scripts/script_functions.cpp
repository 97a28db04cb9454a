// The fourteen script functions. Each checks its parameter count, then takes
// its parameters by kind; results are written whole or not at all.
#include "utils/scripts/script_functions.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "utils/common/base64.h"
#include "utils/common/luhn.h"
#include "utils/common/sep_list.h"
#include "utils/common/sha1.h"
#include "utils/common/sha256.h"
#include "utils/cvmsg/iomsg_password.h"
#include "utils/scripts/scripts.h"

namespace {

using Params = std::span<const script_param>;
using Out = std::span<char>;

// Takes the value of a Result or returns its failure from the caller.
#define SCRIPT_TAKE(var, expr)         \
  auto var##_result = (expr);          \
  if (!var##_result) return var##_result.error(); \
  auto& var = *var##_result

// Returns the bytes written including the ending zero: "abc" needs 4 bytes and gives 4. The room
// is checked before anything is written, so a failure leaves `out` as it was. An empty text skips
// memcpy because its pointer may be null.
int put_text(std::string_view text, Out out) {
  if (text.size() + 1 > out.size()) return SCRIPT_ERR_NO_ROOM;
  if (!text.empty()) std::memcpy(out.data(), text.data(), text.size());
  out[text.size()] = '\0';
  return static_cast<int>(text.size()) + 1;
}

// A 64-bit long takes at most 20 characters with its sign, so 24 bytes hold it and the ending
// zero.
int put_number(long value, Out out) {
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%ld", value);
  return put_text(std::string_view(text, static_cast<std::size_t>(length)), out);
}

// A list operation writes into a buffer that always has room; a failure of
// the operation is then its own, and the room of `out` is checked after.
template <typename Op>
int put_list(std::size_t room, Out out, Op op) {
  // The caller gives the longest possible result without its ending zero, and the extra byte is
  // for that zero. Only the text up to the first zero is passed on.
  std::string buffer(room + 1, '\0');
  if (op(std::span<char>(buffer.data(), buffer.size())) != 0) return SCRIPT_ERR_OPERATION;
  return put_text(buffer.c_str(), out);
}

// Base64 text of a digest, so that a zero byte cannot cut it.
int put_digest(std::span<const uint8_t> digest, Out out) {
  // Sized for the longer of the two digests. The 32 bytes of SHA-256 become 44 characters and the
  // 20 bytes of SHA-1 become 28.
  char text[base64_size(SHA256_DIGEST_SIZE)];
  const std::size_t written = base64_encode(digest, text);
  if (written != base64_size(digest.size())) return SCRIPT_ERR_OPERATION;
  // The count from base64_encode includes the ending zero; put_text adds its own, so it is left
  // out here.
  return put_text(std::string_view(text, written - 1), out);
}

// Has to be checked before a function reads params[i], since indexing a span past its end is
// undefined.
bool count_is(Params params, std::size_t count) { return params.size() == count; }

// The length goes into `out` as decimal text, while the return value is the size of that text. For
// "hello", `out` holds "5" and the result is 2.
int string_length(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 1)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(text, script_param_string(params[0], scope));
  return put_number(static_cast<long>(text.size()), out);
}

// `count` characters from `start` (a negative start counts as 0), cut at the end.
std::string_view middle(std::string_view text, long start, long count) {
  start = std::max(start, 0L);
  // substr throws when the start lies past the end, and script_cmd_line catches only bad_alloc, so
  // such a start gives an empty text here.
  if (count <= 0 || start >= static_cast<long>(text.size())) return {};
  // substr shortens a count that runs past the end: in "abcdef", start 2 and count 3 give "cde",
  // while start 4 and count 10 give "ef".
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

// Parameters are read in order and the first that fails ends the call with its own error, before
// anything is written.
int string_sub_string(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 3)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(text, script_param_string(params[0], scope));
  SCRIPT_TAKE(start, script_param_int(params[1], scope));
  SCRIPT_TAKE(count, script_param_int(params[2], scope));
  return put_text(middle(text, start, count), out);
}

// `start` characters are skipped from the end and the `count` before them taken.
int string_sub_string_last(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 3)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(text, script_param_string(params[0], scope));
  SCRIPT_TAKE(start, script_param_int(params[1], scope));
  SCRIPT_TAKE(count, script_param_int(params[2], scope));
  const long length = static_cast<long>(text.size());
  // Signed arithmetic lets a start beyond the whole text give an end of zero or less, which the
  // next line turns into an empty text instead of a huge unsigned offset.
  const long end = length - std::max(static_cast<long>(start), 0L);
  if (count <= 0 || end <= 0) return put_text({}, out);
  // In "abcdef", start 1 and count 2 give end 5 and begin 3, so "de". With start 4 and count 5,
  // end is 2 and begin is held at 0, so "ab".
  const long begin = std::max(end - static_cast<long>(count), 0L);
  return put_text(std::string_view(text).substr(static_cast<std::size_t>(begin),
                                                static_cast<std::size_t>(end - begin)),
                  out);
}

// The number from calculate_luhn is written as text, so a script reads the outcome from `out` and
// not from the return code.
int card_luhn(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 1)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(number, script_param_string(params[0], scope));
  return put_number(calculate_luhn(number.c_str(), static_cast<int>(number.size())), out);
}

int strlist_size(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 1)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  return put_number(sep_list_size(list), out);
}

int strlist_get(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  // The cast further down turns -1 into 4294967295, so a negative index needs no branch of its
  // own.
  SCRIPT_TAKE(index, script_param_int(params[1], scope));
  // A negative index names no item, like one past the end: ";".
  return put_text(sep_list_item(list, static_cast<uint32_t>(index)), out);
}

int strlist_add(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  SCRIPT_TAKE(item, script_param_string(params[1], scope));
  // Room for the old list, one separator and the item: a list of 3 characters and an item of 2 ask
  // for 6, and put_list adds the ending zero.
  return put_list(list.size() + 1 + item.size(), out,
                  [&](std::span<char> buf) { return sep_list_add(list, item, buf); });
}

int strlist_remove(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  SCRIPT_TAKE(index, script_param_int(params[1], scope));
  // Removing an item cannot lengthen the list, so its present length is room enough.
  return put_list(list.size(), out, [&](std::span<char> buf) { return sep_list_remove(list, index, buf); });
}

int strlist_find(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  SCRIPT_TAKE(item, script_param_string(params[1], scope));
  // Whatever number sep_list_find gives is written as text, so a script must look there to learn
  // whether the item was found.
  return put_number(sep_list_find(list, item), out);
}

int strlist_split_left(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  SCRIPT_TAKE(index, script_param_int(params[1], scope));
  // One side of a split is never longer than the list, so the list's own length is enough; the
  // same holds for the right side below.
  return put_list(list.size(), out, [&](std::span<char> buf) { return sep_list_l_split(list, index, buf); });
}

int strlist_split_right(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(list, script_param_string(params[0], scope));
  SCRIPT_TAKE(index, script_param_int(params[1], scope));
  return put_list(list.size(), out, [&](std::span<char> buf) { return sep_list_r_split(list, index, buf); });
}

// Hashes the parameter as raw bytes, taken by script_param_data and not as a string. The result is
// 28 characters of Base64, so `out` needs 29 bytes.
int crypto_sha1(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 1)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(data, script_param_data(params[0], scope));
  sha1_state state;
  state.update(data);
  std::array<uint8_t, SHA1_DIGEST_SIZE> digest{};
  state.final(digest);
  return put_digest(digest, out);
}

// Works like crypto_sha1 but in a single call; its 44 characters need 45 bytes in `out`.
int crypto_sha256(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 1)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(data, script_param_data(params[0], scope));
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha2_csum(data, digest);
  return put_digest(digest, out);
}

// The hash that inter-application messages carry.
int crypto_psswd_hash(Params params, tml_scope* scope, Out out) {
  if (!count_is(params, 2)) return SCRIPT_ERR_PARAM_COUNT;
  SCRIPT_TAKE(password, script_param_string(params[0], scope));
  SCRIPT_TAKE(number, script_param_int(params[1], scope));
  std::array<char, cvmsg::PASSWORD_HASH_SIZE> hash{};
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  // The cast wraps a negative number modulo 2^32, so -1 is hashed as 4294967295.
  if (cvmsg::password_hash(bytes, static_cast<uint32_t>(number), hash) != 0) return SCRIPT_ERR_OPERATION;
  // The hash is passed on as text that ends at its first zero, so it needs no Base64 step, unlike
  // the raw digests above.
  return put_text(hash.data(), out);
}

#undef SCRIPT_TAKE

// "String.subString" precedes "String.subStringLast"; a name must be followed
// by "(", so the order cannot mistake one for the other.
constexpr std::array<script_func, 14> functions{{
    {"String.length", string_length},
    {"String.subString", string_sub_string},
    {"String.subStringLast", string_sub_string_last},
    {"Card.luhn", card_luhn},
    {"Strlist.size", strlist_size},
    {"Strlist.get", strlist_get},
    {"Strlist.add", strlist_add},
    {"Strlist.remove", strlist_remove},
    {"Strlist.find", strlist_find},
    {"Strlist.splitLeft", strlist_split_left},
    {"Strlist.splitRight", strlist_split_right},
    {"Crypto.sha1", crypto_sha1},
    {"Crypto.sha256", crypto_sha256},
    {"Crypto.psswdHash", crypto_psswd_hash},
}};

}  // namespace

// The table has static storage, so the entry that script_cmd_line points to stays valid after this
// span is gone.
std::span<const script_func> script_functions() { return functions; }
