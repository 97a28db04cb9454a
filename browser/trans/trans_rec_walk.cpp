// The records of a record file delimit themselves: a walk over them finds
// where the stored ones end, whatever the used size at the start says.
#include <algorithm>
#include <charconv>
#include <string_view>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_tokens.h"

namespace {

// The first token of a record: page 1, the record element with attributes.
constexpr uint8_t kRecordStart[] = {BXML_SWITCH_PAGE, 1, BXML_TAG_ATTRS | TRANS_ELEM_RECORD};

// Attribute start tokens lie between the global tokens and the values.
bool is_attribute_token(uint8_t token) {
  return token > 0x04 && token < 0x80;
}

}  // namespace

std::size_t transrec_record_length(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> in = bytes.first(std::min<std::size_t>(bytes.size(), TRANS_RECORD_MAX));
  if (in.size() < sizeof kRecordStart ||
      !std::equal(std::begin(kRecordStart), std::end(kRecordStart), in.begin()))
    return 0;
  std::size_t at = sizeof kRecordStart;
  while (at < in.size()) {
    if (in[at] == BXML_END) return at + 1;
    // 00 page token, then the value 03 text 00.
    if (at + 4 > in.size() || in[at] != BXML_SWITCH_PAGE || !is_attribute_token(in[at + 2]) ||
        in[at + 3] != BXML_STR_I)
      return 0;
    const auto zero = std::find(in.begin() + static_cast<std::ptrdiff_t>(at + 4), in.end(), uint8_t{0});
    if (zero == in.end()) return 0;
    at = static_cast<std::size_t>(zero - in.begin()) + 1;
  }
  return 0;
}

uint32_t transrec_records_end(std::span<const uint8_t> file, uint32_t from) {
  // The END byte of a finished file must still fit behind the records.
  const std::size_t limit = std::min<std::size_t>(file.size(), TRANS_FILE_SIZE - 1);
  std::size_t at = from;
  while (at < limit) {
    const std::size_t length = transrec_record_length(file.subspan(at, limit - at));
    if (length == 0) break;
    at += length;
  }
  return static_cast<uint32_t>(at);
}

bool transrec_holds_records(std::span<const uint8_t> file, uint32_t at, uint32_t used) {
  // The file is written zero-filled, and no cut puts bytes before the used
  // size that are not whole records: any other byte there is a stored
  // record the medium damaged, in its first bytes as well as further on,
  // the last one before the used size as well as one in the middle.
  const std::size_t stop = std::min<std::size_t>(used, file.size());
  return at < stop && std::any_of(file.begin() + at, file.begin() + static_cast<std::ptrdiff_t>(stop),
                                  [](uint8_t b) { return b != 0; });
}

namespace {

std::optional<uint32_t> record_number(std::string_view text) {
  uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

}  // namespace

trans_sale transrec_read_sale(std::span<const uint8_t> record) {
  // 00 01 86, then per attribute 00 page token 03 text 00, then END.
  trans_sale s;
  std::size_t at = 3;
  while (at + 4 <= record.size() && record[at] != BXML_END) {
    const uint8_t page = record[at + 1];
    const uint8_t token = record[at + 2];
    // Pointers, not iterators: a text may end the record without its zero.
    const uint8_t* text_at = record.data() + at + 4;
    const uint8_t* zero = std::find(text_at, record.data() + record.size(), uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(text_at), static_cast<std::size_t>(zero - text_at));
    at = static_cast<std::size_t>(zero - record.data()) + 1;
    if (page == 0 && token == cfgm_attribute_id) s.id = record_number(text);
    if (page == 0 && token == cfgm_attribute_type) s.type = text;
    if (page == 1 && token == TRANS_ATTR_AMOUNT) s.amount = record_number(text);
    if (page == 1 && token == TRANS_ATTR_CURRENCY) s.currency = text;
  }
  return s;
}
