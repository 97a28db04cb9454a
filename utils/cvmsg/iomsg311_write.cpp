// Writers of message 3.11.
#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "utils/cvmsg/iomsg311.h"
#include "utils/cvmsg/iomsg_password.h"
#include "utils/cvmsg/raw_bytes.h"
#include "utils/cvmsg/tlv_elements.h"

namespace {

using cvmsg::tlv_add_bool;
using cvmsg::tlv_add_int;
using cvmsg::tlv_add_string;

constexpr std::string_view kVersion = "311";

// Appends one element at `at`; the element writer checks the room.
template <typename Writer, typename Value>
int put(Writer writer, std::span<std::uint8_t> out, std::size_t& at, Value value) {
  const int written = writer(out.subspan(at), value);
  if (written > 0) at += static_cast<std::size_t>(written);
  return written;
}

// The text of a header field; false for a field that cannot be one.
bool text_of(const ia5_str& s, std::string_view* text) {
  if (s.len < 0 || (s.str == nullptr && s.len != 0)) return false;
  *text = s.len == 0 ? std::string_view() : std::string_view(s.str, static_cast<std::size_t>(s.len));
  return true;
}

// Skips the header at the start of `header` up to its argument count and
// returns the count's offset.
int find_argument_count(std::span<const std::uint8_t> header) {
  std::size_t at = 0;
  int r = cvmsg::tlv_skip_tag(header);
  if (r < 0) return r;
  at += static_cast<std::size_t>(r);
  bool request = false;
  if ((r = cvmsg::tlv_parse_bool(header.subspan(at), &request)) < 0) return r;
  at += static_cast<std::size_t>(r);
  for (int i = 0; request && i < 5; ++i) {
    if ((r = cvmsg::tlv_skip_tag(header.subspan(at))) < 0) return r;
    at += static_cast<std::size_t>(r);
  }
  return static_cast<int>(at);
}

}  // namespace

int iomsg_create_inp_header(const iomsg_header* hdr, char* buff, int size) {
  std::string_view tgt, src, password;
  if (hdr == nullptr || !text_of(hdr->tgt, &tgt) || !text_of(hdr->src, &src) ||
      !text_of(hdr->psswd_hash, &password))
    return IOMSG_ERR_BAD_MESSAGE;
  const auto out = cvmsg::writable_bytes(buff, size);
  std::size_t at = 0;
  int r = 0;
  if ((r = put(tlv_add_string, out, at, kVersion)) < 0 || (r = put(tlv_add_bool, out, at, true)) < 0 ||
      (r = put(tlv_add_string, out, at, tgt)) < 0 || (r = put(tlv_add_string, out, at, src)) < 0)
    return r;
  std::array<char, cvmsg::PASSWORD_HASH_SIZE> hash{};
  if ((r = cvmsg::password_hash(cvmsg::text_bytes(password), hdr->rnd, hash)) < 0) return r;
  if ((r = put(tlv_add_string, out, at, std::string_view(hash.data(), cvmsg::PASSWORD_HASH_LEN))) < 0 ||
      (r = put(tlv_add_int, out, at, hdr->rnd)) < 0 || (r = put(tlv_add_bool, out, at, hdr->disp_ctrl != 0)) < 0 ||
      (r = put(tlv_add_int, out, at, 0u)) < 0)
    return r;
  return static_cast<int>(at);
}

int iomsg_create_out_header(char* buff, int size) {
  const auto out = cvmsg::writable_bytes(buff, size);
  std::size_t at = 0;
  int r = 0;
  if ((r = put(tlv_add_string, out, at, kVersion)) < 0 || (r = put(tlv_add_bool, out, at, false)) < 0 ||
      (r = put(tlv_add_int, out, at, 0u)) < 0)
    return r;
  return static_cast<int>(at);
}

int iomsg_add_param(char* head, const char* id, const char* value, char* buff, int size) {
  if (head == nullptr || buff == nullptr || id == nullptr || value == nullptr || std::less<>()(buff, head))
    return IOMSG_ERR_BAD_MESSAGE;
  // The header lies before the place of the new parameter.
  const auto header = cvmsg::readable_bytes(head, buff - head);
  const int count_at = find_argument_count(header);
  if (count_at < 0) return count_at;
  std::uint32_t count = 0;
  const auto count_element = header.subspan(static_cast<std::size_t>(count_at));
  const int count_size = cvmsg::tlv_parse_int(count_element, &count);
  if (count_size < 0) return count_size;
  // Only a count of three bytes can be rewritten in place.
  if (count_size != 3) return IOMSG_ERR_BAD_MESSAGE;

  const int written = cvmsg::tlv_add_param(cvmsg::writable_bytes(buff, size), id, value);
  if (written < 0) return written;
  // Encode aside first, so that a count that no longer fits leaves the old one intact.
  std::array<std::uint8_t, 3> updated{};
  if (tlv_add_int(updated, count + 1) != 3) return IOMSG_ERR_NO_ROOM;
  std::copy(updated.begin(), updated.end(), head + count_at);
  return written;
}
