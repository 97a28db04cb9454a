// Terminal EMV data the page sets for the kernel, and card data it asks the
// kernel for, as semicolon-separated tags and hexadecimal values.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_term_data.h"
#include "browser/parsers/icc/icc_tlv.h"

namespace {

constexpr std::size_t kMaxTagDigits = 4;
constexpr std::size_t kMaxValueDigits = 512;
constexpr std::uint16_t kGetDataAnswerSize = 500;

// The items of a semicolon-separated text.
std::vector<std::string_view> items_of(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  for (;;) {
    const std::size_t semi = text.find(';');
    out.push_back(text.substr(0, semi));
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

// The bytes of a hexadecimal text of at most `max_digits` digits, or false.
bool hex_bytes(std::string_view text, std::size_t max_digits, std::vector<std::uint8_t>& out) {
  out.assign(max_digits / 2, 0);
  if (text.size() > max_digits) return false;
  if (text.empty()) {
    out.clear();
    return true;
  }
  const auto length = hex_parse(text, out);
  if (!length) return false;
  out.resize(*length);
  return true;
}

// A tag of 1 or 2 bytes, or -1.
int tag_of(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  if (text.empty() || !hex_bytes(text, kMaxTagDigits, bytes) || bytes.empty()) return -1;
  return bytes.size() == 1 ? bytes[0] : bytes[0] << 8 | bytes[1];
}

// A tag as BER-TLV writes it: one byte unless its low five bits are all
// set, then exactly one more, which ends the tag. Any other would break the
// terminal data for every tag stored after it.
bool ber_tag(std::uint16_t tag) {
  if (tag <= 0xFF) return tlv_tag_size(static_cast<std::uint8_t>(tag)) == 1;
  return tlv_tag_size(static_cast<std::uint8_t>(tag >> 8)) == 2 && (tag & 0x80) == 0;
}

int set_one(std::uint16_t tag, std::string_view value_text) {
  if (!ber_tag(tag)) return -1;
  std::vector<std::uint8_t> value;
  if (!hex_bytes(value_text, kMaxValueDigits, value)) return -1;
  emv_term_data& data = g_icc_parser->TermEmvData;
  if (value.empty()) return TermEmvData_RemoveTag(&data, tag);
  return TermEmvData_UpdateTag(&data, tag, static_cast<int>(value.size()), value.data());
}

}  // namespace

int exec_icc_set_emv_data(int, uint32_t*) {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  const std::string tags = icc_read_text("card.parser.get_set_tag");
  const std::string values = icc_read_text("card.parser.get_set_buffer");
  const std::vector<std::string_view> tag_items = items_of(tags);
  const std::vector<std::string_view> value_items = items_of(values);
  for (std::size_t i = 0; i < tag_items.size(); ++i) {
    const int tag = tag_of(tag_items[i]);
    const std::string_view value = i < value_items.size() ? value_items[i] : std::string_view{};
    if (tag <= 0 || set_one(static_cast<std::uint16_t>(tag), value) != 0) return ICC_ERR_SET_DATA;
  }
  return 0;
}

int exec_icc_get_emv_data(int, uint32_t*) {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  if (icc_write_text("card.parser.get_set_buffer", "") != 0) return ICC_ERR_GET_DATA;
  const std::string tags = icc_read_text("card.parser.get_set_tag");
  std::vector<std::uint16_t> wanted;
  std::vector<std::uint8_t> list{0, 0};
  for (const std::string_view item : items_of(tags)) {
    const int tag = tag_of(item);
    if (tag <= 0) return ICC_ERR_GET_DATA;
    wanted.push_back(static_cast<std::uint16_t>(tag));
    std::array<std::uint8_t, 2> bytes{};
    const std::size_t n = tlv_put_tag(static_cast<std::uint16_t>(tag), bytes.data());
    list.insert(list.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (list.size() - 2 > 0xFFFF) return ICC_ERR_GET_DATA;
  list[0] = static_cast<std::uint8_t>((list.size() - 2) >> 8);
  list[1] = static_cast<std::uint8_t>(list.size() - 2);
  std::vector<std::uint8_t> answer(kGetDataAnswerSize + 2, 0);
  int rc = 0;
  {
    KernelCall call;
    rc = EmvGetData(list.data(), kGetDataAnswerSize, answer.data());
  }
  if (rc != 0) return ICC_ERR_GET_DATA;
  std::string out;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i > 0) out += ';';
    const std::span<const std::uint8_t> value = kernel_answer_value(wanted[i], answer.data(), answer.size());
    std::string item(2 * value.size() + 1, '\0');
    unpack(item.data(), value.data(), static_cast<int>(value.size()));
    out += item.c_str();
  }
  if (icc_write_text("card.parser.get_set_buffer", out.c_str()) != 0) return ICC_ERR_GET_DATA;
  return 0;
}
