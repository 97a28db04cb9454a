// Readers of message 3.11.
#include <array>
#include <string_view>

#include "utils/cvmsg/iomsg311.h"
#include "utils/cvmsg/iomsg_password.h"
#include "utils/cvmsg/raw_bytes.h"
#include "utils/cvmsg/tlv_elements.h"

namespace {

// Keeps pointer and length only: the text stays in the message and need not be terminated, so
// users must go by len.
ia5_str to_ia5(std::string_view text) { return {text.data(), static_cast<std::int32_t>(text.size())}; }

// Reads one element at `at` and moves past it.
template <typename Reader, typename Value>
int take(Reader reader, std::span<const std::uint8_t> in, std::size_t& at, Value* value) {
  const int read = reader(in.subspan(at), value);
  // A failed read leaves the offset where it was and passes the negative code on.
  if (read > 0) at += static_cast<std::size_t>(read);
  return read;
}

}  // namespace

int iomsg_parse_header(const char* buff, int size, iomsg_header* hdr) {
  if (hdr == nullptr) return IOMSG_ERR_BAD_MESSAGE;
  *hdr = {};
  const auto in = cvmsg::readable_bytes(buff, size);
  std::size_t at = 0;
  std::string_view version;
  int r = 0;
  if ((r = take(cvmsg::tlv_parse_string, in, at, &version)) < 0) return r;
  // Only the first three characters are compared.
  if (version.substr(0, 3) != "311") return IOMSG_ERR_VERSION;
  bool request = false;
  if ((r = take(cvmsg::tlv_parse_bool, in, at, &request)) < 0) return r;
  // A reply has none of these five elements; its argument count follows the direction directly.
  if (request) {
    std::string_view tgt, src, hash;
    std::uint32_t rnd = 0;
    bool disp_ctrl = false;
    // The || chain reads the elements in message order and stops at the first failure. The values
    // go to locals first, so the request fields stay cleared unless all five were read.
    if ((r = take(cvmsg::tlv_parse_string, in, at, &tgt)) < 0 ||
        (r = take(cvmsg::tlv_parse_string, in, at, &src)) < 0 ||
        (r = take(cvmsg::tlv_parse_string, in, at, &hash)) < 0 || (r = take(cvmsg::tlv_parse_int, in, at, &rnd)) < 0 ||
        (r = take(cvmsg::tlv_parse_bool, in, at, &disp_ctrl)) < 0)
      return r;
    hdr->tgt = to_ia5(tgt);
    hdr->src = to_ia5(src);
    hdr->psswd_hash = to_ia5(hash);
    hdr->rnd = rnd;
    hdr->disp_ctrl = disp_ctrl ? 1 : 0;
  }
  std::uint32_t count = 0;
  if ((r = take(cvmsg::tlv_parse_int, in, at, &count)) < 0) return r;
  // Checked before narrowing to eight bits, where a count of 256 would turn into 0.
  if (count > IOMSG_MAX_ARGS) return IOMSG_ERR_ARGNUM;
  hdr->argnum = static_cast<std::uint8_t>(count);
  return static_cast<int>(at);
}

int iomsg_parse_param(const char* buff, int size, ia5_str* id, ia5_str* val) {
  // Lets a caller loop over the parameters until 0 comes back, which is not an error.
  if (size == 0) return 0;
  if (id == nullptr || val == nullptr) return IOMSG_ERR_BAD_MESSAGE;
  std::string_view name, value;
  // Read into locals, so id and val keep their old contents on failure.
  const int r = cvmsg::tlv_parse_param(cvmsg::readable_bytes(buff, size), &name, &value);
  if (r < 0) return r;
  *id = to_ia5(name);
  *val = to_ia5(value);
  return r;
}

int iomsg_validate_password(const iomsg_header* hdr, const char* psswd) {
  if (hdr == nullptr || psswd == nullptr) return IOMSG_ERR_PASSWORD;
  std::array<char, cvmsg::PASSWORD_HASH_SIZE> expected{};
  if (const int r = cvmsg::password_hash(cvmsg::text_bytes(psswd), hdr->rnd, expected); r < 0) return r;
  // The whole hash must match: a shorter one, even an empty one, is refused.
  const ia5_str& got = hdr->psswd_hash;
  // The received hash is counted, not terminated, so its length must be right before the loop
  // reads PASSWORD_HASH_LEN characters from it.
  if (got.len != static_cast<std::int32_t>(cvmsg::PASSWORD_HASH_LEN) || got.str == nullptr) return IOMSG_ERR_PASSWORD;
  // Gathers the differing bits of all characters instead of stopping at the first mismatch, so the
  // number of steps does not depend on where the hashes differ.
  unsigned diff = 0;
  for (std::size_t i = 0; i < cvmsg::PASSWORD_HASH_LEN; ++i)
    diff |= static_cast<unsigned char>(got.str[i] ^ expected[i]);
  return diff == 0 ? 0 : IOMSG_ERR_PASSWORD;
}
