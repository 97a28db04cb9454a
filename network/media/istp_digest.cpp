// The login digest frame: itid, unique id and SHA-1 of password and id.
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "network/media/istp.h"
#include "utils/common/byte_order.h"
#include "utils/common/sha1.h"
#include "utils/common/var_text_reader.h"

namespace {

// What follows the itid in the frame: 4 bytes of id, then the SHA-1 result.
constexpr std::size_t kDigestTrailer = 4 + SHA1_DIGEST_SIZE;
constexpr std::size_t kVarRoom = 1024;

bool read_system_var(const char* name, std::string& out) {
  char text[kVarRoom] = {};
  if (!common_read_var_text(var_scope_ref::system, name, text)) return false;
  out = text;
  return true;
}

// The store keeps the id as an integer; its text may carry a sign, which
// the 32-bit wire value wraps.
bool parse_unique_id(std::string_view text, std::uint32_t& id) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: an empty text or "12a" fails. "-1" passes and becomes
  // 4294967295 in the cast below.
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  id = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

int istp_prepare_digest(BufferHolder* holder) {
  std::string id_text, itid, password;
  std::uint32_t id = 0;
  if (!read_system_var("cvbr.unique_id", id_text) || !parse_unique_id(id_text, id) ||
      !read_system_var("terminal.itid", itid) || !read_system_var("terminal.password", password)) {
    return ISTP_ERR_VARIABLE;
  }
  if (password.empty()) return ISTP_ERR_CREDENTIALS;
  // With an itid of 8 characters and a 20-byte SHA-1, the header's length field says 8 + 24 = 32;
  // the header itself is not counted in it.
  const std::size_t frame = ISTP_HEADER_SIZE + itid.size() + kDigestTrailer;
  // Checked before the first write, so a holder that is too small is left as it was.
  if (holder == nullptr || holder->size() < frame) return ISTP_ERR_MEMORY;

  std::span<std::uint8_t> out = holder->bytes().first(frame);
  istp_write_header(out.first<ISTP_HEADER_SIZE>(), static_cast<std::uint32_t>(itid.size() + kDigestTrailer));
  std::memcpy(out.data() + ISTP_HEADER_SIZE, itid.data(), itid.size());
  const std::size_t at = ISTP_HEADER_SIZE + itid.size();
  zuk::be::write32(out, at, id);

  // The hash takes the decimal text of the 32-bit value, not the text read from the store: "-1" is
  // hashed as "4294967295".
  const std::string id_decimal = std::to_string(id);
  // The chain keeps its state between these calls, so their order is fixed: init, password, id,
  // result.
  sha1_chain_init();
  sha1_chain_calculate(std::span{reinterpret_cast<const std::uint8_t*>(password.data()), password.size()});
  sha1_chain_calculate(std::span{reinterpret_cast<const std::uint8_t*>(id_decimal.data()), id_decimal.size()});
  sha1_chain_result(out.subspan(at + 4).first<SHA1_DIGEST_SIZE>());
  // The cut comes last because `out` is a view into this buffer. Callers take the new size as the
  // digest's length.
  holder->buffer.resize(frame);
  return 0;
}
