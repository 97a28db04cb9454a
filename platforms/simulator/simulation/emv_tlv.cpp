/*
 * Moves the kernel's data between length-prefixed TLV buffers and the selected application.
 * Reading walks a buffer item by item, looks the tag up in one constexpr table and lets its row
 * decide whether the value becomes a number, a byte copy, an overwrite of an existing item or a
 * call to a rule. Answering goes the other way, from a list of tags to TLV items. Items take
 * effect as they are read, so an error later in a buffer leaves the earlier ones applied. Required
 * tags are tallied along the way and checked after the last item.
 */
#include "platforms/simulator/simulation/emv_tlv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "utils/common/ber_tlv.h"

namespace {

// Decisions are taken only while the kernel decides: DF29 counts then.
constexpr int kStateDecided = 8;

// The terminal configurations the index DF3D names: type 9F35,
// capabilities 9F33, additional capabilities 9F40; row 0 names none.
struct TerminalConfig {
  std::uint8_t type;
  std::array<std::uint8_t, 3> caps;
  std::array<std::uint8_t, 5> add_caps;
};
// DF3D's value is the position in this table, so the order of the rows carries meaning: index 5
// gives type 25 with capabilities 60 98 C8. Inserting a row in the middle would renumber those
// after it.
constexpr std::array<TerminalConfig, 22> kEmvl2Cfg{{
    {0x00, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00}},
    {0x22, {0xE0, 0xF8, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0x28, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0xB8, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x12, {0xE0, 0xF8, 0xC8}, {0xFF, 0x80, 0xF0, 0xA0, 0x01}},
    {0x25, {0x60, 0x98, 0xC8}, {0x6F, 0x00, 0xF0, 0x50, 0x01}},
    {0x25, {0x60, 0xD8, 0xC8}, {0x6F, 0x00, 0xF0, 0x50, 0x01}},
    {0x22, {0xE0, 0x68, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0xB0, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0xF0, 0xC8}, {0xFF, 0x80, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0x20, 0xC0}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0xB8, 0xC0}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x25, {0x60, 0x98, 0xC0}, {0x6F, 0x00, 0xF0, 0x50, 0x01}},
    {0x22, {0xE0, 0x90, 0xC8}, {0xFF, 0x80, 0xF0, 0xA0, 0x01}},
    {0x25, {0x60, 0x08, 0xC8}, {0x6F, 0x00, 0xF0, 0x50, 0x01}},
    {0x21, {0xE0, 0xF8, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x25, {0x60, 0x90, 0xC8}, {0x6F, 0x00, 0xF0, 0x50, 0x01}},
    {0x25, {0x60, 0xD0, 0xC8}, {0x6F, 0x00, 0xF0, 0x50, 0x01}},
    {0x21, {0xE0, 0xB0, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x21, {0xE0, 0xF0, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
    {0x23, {0xE0, 0xB8, 0xC8}, {0xFF, 0x80, 0xF0, 0xA0, 0x01}},
    {0x22, {0xE0, 0xE8, 0xC8}, {0xFF, 0x00, 0xF0, 0xA0, 0x01}},
}};

// Bytes 00 00 01 F4 give 500. More than four bytes would shift the leading ones out, which the
// fixed length of 4 in number_row prevents.
std::uint32_t big_endian(std::span<const std::uint8_t> v) {
  std::uint32_t n = 0;
  for (std::uint8_t b : v) n = (n << 8) | b;
  return n;
}

// Checks neither pointer nor length: the caller must already have matched the value's size to
// item->length.
void store(tlv* item, std::span<const std::uint8_t> v) { std::copy(v.begin(), v.end(), item->value.get()); }

// The tolerant variant for table data: a null item, or one of another length, is left as it is
// without an error.
template <std::size_t N>
void store(tlv* item, const std::array<std::uint8_t, N>& v) {
  if (item != nullptr && item->length == N) std::copy(v.begin(), v.end(), item->value.get());
}

// The bytes of a transaction field: an array, or a single byte.
template <auto Member>
std::span<std::uint8_t> txn_bytes(icc_txn_data& t) {
  auto& field = t.*Member;
  // A lone byte does not convert to a span as an array does, so it is wrapped as a view of length
  // 1.
  if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, std::uint8_t>)
    return {&field, 1};
  else
    return field;
}

using item_rule = std::int16_t (*)(icc_app&, std::span<const std::uint8_t>, zuk::sim::RequiredTags*, int state);

// How an item is kept.
enum class ItemForm : std::uint8_t {
  number,    // a big-endian number into a 32-bit field
  bytes,     // into a transaction field of its size
  terminal,  // over the application's own item of the same length, when it has one
  rule,      // by a rule of its own
};

// Of the four pointers only the one belonging to `form` is set; store_item switches on `form` and
// uses that pointer without a null check. The row helpers below keep the two in step.
struct ItemRow {
  std::uint16_t tag;
  ItemForm form;
  std::uint8_t size;  // the only length admitted; 0: any
  std::uint32_t icc_txn_data::*number = nullptr;
  std::span<std::uint8_t> (*bytes)(icc_txn_data&) = nullptr;
  tlv* icc_app::*item = nullptr;
  item_rule rule = nullptr;
};

constexpr ItemRow number_row(std::uint16_t tag, std::uint32_t icc_txn_data::*field) {
  return {tag, ItemForm::number, 4, field};
}
// The admitted length is taken from the field itself, so a row cannot disagree with its
// destination and the copy in store_item exactly fills it.
template <auto Member>
constexpr ItemRow bytes_row(std::uint16_t tag) {
  constexpr std::size_t size = sizeof(std::declval<icc_txn_data&>().*Member);
  return {tag, ItemForm::bytes, static_cast<std::uint8_t>(size), nullptr, txn_bytes<Member>};
}
// Size 0 defers the length check to run time, because the length belongs to the application's item
// and not to the table.
constexpr ItemRow terminal_row(std::uint16_t tag, tlv* icc_app::*item) {
  return {tag, ItemForm::terminal, 0, nullptr, nullptr, item};
}
// With the default size of 0 a rule receives values of any length, the empty one included, and has
// to check before it reads v[0].
constexpr ItemRow rule_row(std::uint16_t tag, item_rule rule, std::uint8_t size = 0) {
  return {tag, ItemForm::rule, size, nullptr, nullptr, nullptr, rule};
}

// DF3D: the index of a terminal configuration, loaded over 9F35, 9F33 and
// 9F40 (which it marks present); an index without a configuration is
// refused whole.
std::int16_t apply_terminal_config(icc_app& app, std::span<const std::uint8_t> v, zuk::sim::RequiredTags* required,
                                   int) {
  // Both refusals come before the first store, so a refused DF3D changes nothing.
  if (app.approveCfg != nullptr && app.approveCfg->length != v.size()) return AMG_ERR_EMV_TLV_FORMAT;
  // An empty value counts as index 0.
  const std::uint8_t index = v.empty() ? 0 : v[0];
  // The table has 22 rows, so 21 is the last index accepted and 22 is refused.
  if (index >= kEmvl2Cfg.size()) return AMG_ERR_EMV_TLV_FORMAT;
  if (app.approveCfg != nullptr) store(app.approveCfg, v);
  // Index 0 is recorded in approveCfg but leaves the three terminal items alone. For other indexes
  // the order in the buffer matters: a 9F33 after DF3D overwrites the loaded capabilities, one
  // before it is overwritten.
  if (index != 0) {
    const TerminalConfig& row = kEmvl2Cfg[index];
    store(app.terTyp, std::array<std::uint8_t, 1>{row.type});
    store(app.terCap, row.caps);
    store(app.addTerCap, row.add_caps);
    if (required != nullptr) {
      for (std::uint16_t loaded : {0x9F33, 0x9F35, 0x9F40}) required->mark(loaded);
    }
  }
  return 0;
}

// An empty value keeps the previous setting and is not an error.
std::int16_t apply_found_in_hcl(icc_app& app, std::span<const std::uint8_t> v, zuk::sim::RequiredTags*, int) {
  if (!v.empty()) app.txn.found_in_hcl = v[0];
  return 0;
}

// DF29 lowers the cryptogram asked, and only while the kernel decides.
std::int16_t apply_ac_control(icc_app& app, std::span<const std::uint8_t> v, zuk::sim::RequiredTags*, int state) {
  auto& t = app.txn;
  // A value that is not lower is ignored without an error: with 0x40 asked, 0x00 takes effect and
  // 0x80 changes nothing.
  if (state == kStateDecided && !v.empty() && v[0] < t.generate_ac_control) t.generate_ac_control = v[0];
  return 0;
}

// Unlike the neighbouring rules, this one resets on unusable input: an empty value or anything but
// 1 and 2 stores 0.
std::int16_t apply_analysis_step(icc_app& app, std::span<const std::uint8_t> v, zuk::sim::RequiredTags*, int) {
  app.txn.action_analysis_step = !v.empty() && (v[0] == 1 || v[0] == 2) ? v[0] : 0;
  return 0;
}

std::int16_t apply_online_result(icc_app& app, std::span<const std::uint8_t> v, zuk::sim::RequiredTags*, int) {
  // Reading v[0] needs no check for emptiness here, since the row for DF39 admits exactly one
  // byte. Values 0 to 2 are kept; 3 and above are refused and the old result stays.
  if (v[0] > 2) return AMG_ERR_EMV_TLV_FORMAT;
  app.txn.online_result = v[0];
  return 0;
}

// A malformed DF42 never fails the buffer; it just leaves the trace switched off.
std::int16_t apply_trace(icc_app&, std::span<const std::uint8_t> v, zuk::sim::RequiredTags*, int) {
  zuk::sim::emv_trace_apply_df42(v);
  return 0;
}

// The items the kernel keeps of a buffer; any other is read and passed over.
constexpr ItemRow kItemRows[] = {
    number_row(0x81, &icc_txn_data::amount),
    bytes_row<&icc_txn_data::date>(0x9A),
    bytes_row<&icc_txn_data::type>(0x9C),
    bytes_row<&icc_txn_data::currency>(0x5F2A),
    bytes_row<&icc_txn_data::amount_bcd>(0x9F02),
    bytes_row<&icc_txn_data::amount_other_bcd>(0x9F03),
    number_row(0x9F04, &icc_txn_data::amount_other),
    bytes_row<&icc_txn_data::country_code>(0x9F1A),
    number_row(0x9F1B, &icc_txn_data::floor_limit),
    terminal_row(0x9F33, &icc_app::terCap),
    terminal_row(0x9F35, &icc_app::terTyp),
    terminal_row(0x9F40, &icc_app::addTerCap),
    rule_row(0xDF3D, apply_terminal_config),
    bytes_row<&icc_txn_data::tac_default>(0xDF03),
    bytes_row<&icc_txn_data::tac_denial>(0xDF04),
    bytes_row<&icc_txn_data::tac_online>(0xDF05),
    number_row(0xDF07, &icc_txn_data::threshold),
    bytes_row<&icc_txn_data::tgt_pcnt>(0xDF08),
    bytes_row<&icc_txn_data::max_tgt_pcnt>(0xDF09),
    rule_row(0xDF26, apply_found_in_hcl),
    rule_row(0xDF29, apply_ac_control),
    rule_row(0xDF30, apply_analysis_step),
    rule_row(0xDF39, apply_online_result, 1),
    rule_row(0xDF42, apply_trace),
};

// Stores one item by its row; 0 or AMG_ERR_EMV_TLV_FORMAT.
std::int16_t store_item(icc_app& app, std::uint16_t tag, std::span<const std::uint8_t> v,
                        zuk::sim::RequiredTags* required, int state) {
  const auto row = std::find_if(std::begin(kItemRows), std::end(kItemRows),
                                [tag](const ItemRow& r) { return r.tag == tag; });
  // An unlisted tag is a success, so buffers may carry items the kernel has no use for.
  if (row == std::end(kItemRows)) return 0;
  // This check guards the copies below: tag 81 with three bytes is refused here, before big_endian
  // sees it.
  if (row->size != 0 && v.size() != row->size) return AMG_ERR_EMV_TLV_FORMAT;
  switch (row->form) {
    case ItemForm::number:
      app.txn.*row->number = big_endian(v);
      return 0;
    case ItemForm::bytes:
      std::copy(v.begin(), v.end(), row->bytes(app.txn).begin());
      return 0;
    case ItemForm::terminal: {
      tlv* item = app.*row->item;
      // An application without this item ignores the value, whatever its length.
      if (item == nullptr) return 0;
      // The value is overwritten in place and the item is never resized, so the lengths must be
      // equal.
      if (item->length != v.size()) return AMG_ERR_EMV_TLV_FORMAT;
      store(item, v);
      return 0;
    }
    case ItemForm::rule:
      return row->rule(app, v, required, state);
  }
  return 0;
}

}  // namespace

namespace zuk::sim {

// At most kMax tags are held; those beyond it are not recorded, so complete() does not ask for
// them.
RequiredTags::RequiredTags(std::initializer_list<std::uint16_t> tags) {
  for (std::uint16_t tag : tags) {
    if (count_ < kMax) tags_[count_++] = tag;
  }
}

// Tags that were not listed are ignored, which lets read_tlvs pass in every item it meets.
void RequiredTags::mark(std::uint16_t tag) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (tags_[i] == tag) present_[i] = true;
  }
}

// With no tags listed this is true, so an empty set requires nothing.
bool RequiredTags::complete() const { return std::all_of(present_, present_ + count_, [](bool p) { return p; }); }

std::span<const std::uint8_t> caller_buffer(const std::uint8_t* buffer) {
  if (buffer == nullptr) return {};
  // A prefix of 01 02 means 258 bytes of content and a span of 260. A non-null pointer must
  // therefore lead to at least the two length bytes, and to as much content as they claim.
  return {buffer, 2u + static_cast<std::size_t>(buffer[0] << 8 | buffer[1])};
}

std::int16_t read_tlvs(icc_app& app, std::span<const std::uint8_t> tlvs, RequiredTags* required, int state) {
  if (tlvs.empty()) return 0;
  if (tlvs.size() < 2) return AMG_ERR_EMV_TLV_FORMAT;
  const std::size_t length = static_cast<std::size_t>(tlvs[0] << 8 | tlvs[1]);
  // The size is known to be at least 2 here, so the subtraction cannot wrap. A prefix shorter than
  // the buffer is accepted, and the bytes after the content are not read.
  if (length > tlvs.size() - 2) return AMG_ERR_EMV_TLV_FORMAT;
  const auto items = tlvs.subspan(2, length);
  std::size_t pos = 0;
  while (pos < items.size()) {
    // The kernel's buffers know no 0x82 lengths.
    const auto obj = tlv_read(items.subspan(pos), tlv_length_forms::through_81);
    if (!obj) return AMG_ERR_EMV_TLV_FORMAT;
    // Marking by tag alone means that an unlisted or ignored item still counts as present.
    if (required != nullptr) required->mark(obj->tag);
    const auto value = items.subspan(pos + obj->value_at(), obj->value_len);
    if (const std::int16_t rc = store_item(app, obj->tag, value, required, state); rc != 0) return rc;
    pos += obj->size();
  }
  // Checked last, so required tags may come in any order and a format error is reported ahead of a
  // missing tag.
  if (required != nullptr && !required->complete()) return AMG_ERR_ABSENCE_REQ_DATA;
  return 0;
}

std::int16_t fill_tags(const icc_app& app, std::span<const std::uint8_t> dol, std::span<std::uint8_t> out, bool ch) {
  if (out.size() < 2 || dol.size() < 2) return AMG_ERR_INVALID_DATA_OBJECT_LIST;
  const std::size_t dol_len = static_cast<std::size_t>(dol[0] << 8 | dol[1]);
  if (dol_len > dol.size() - 2) return AMG_ERR_INVALID_DATA_OBJECT_LIST;
  const auto tags = dol.subspan(2, dol_len);
  // The first two bytes are reserved for the length, which is known only at the end.
  std::size_t written = 2;
  const auto put = [&](std::uint16_t tag, std::span<const std::uint8_t> value) {
    // One length byte after 0x81: a longer value cannot be answered.
    if (value.size() > 0xFF) return false;
    const tlv_head head = tlv_make_head(tag, value.size());
    // `written` never exceeds out.size(), so the subtraction cannot wrap. Head and value are
    // checked together, before either is copied, so no item is cut short.
    if (head.size + value.size() > out.size() - written) return false;
    const auto head_bytes = head.view();
    std::copy(head_bytes.begin(), head_bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(written));
    written += head.size;
    std::copy(value.begin(), value.end(), out.begin() + static_cast<std::ptrdiff_t>(written));
    written += value.size();
    return true;
  };
  // Each item held under the tag is answered, in the order of app.tags. A tag the application
  // lacks adds nothing and still succeeds, so the answer may hold fewer items than were asked for.
  const auto put_items = [&](std::uint16_t tag) {
    for (std::size_t i = 0; i < app.tags_num; ++i) {
      const tlv& item = app.tags[i];
      if (item.tag == tag && !put(tag, {item.value.get(), item.length})) return false;
    }
    return true;
  };
  const std::uint8_t gac = app.txn.generate_ac_control;
  bool named_cv = false;
  std::size_t pos = 0;
  while (pos < tags.size()) {
    // The list holds bare tags with no length after them, so the position advances by the tag's
    // own size.
    const auto read = tlv_read_tag(tags.subspan(pos));
    if (!read) return AMG_ERR_INVALID_DATA_OBJECT_LIST;
    const std::uint16_t tag = read->tag;
    pos += read->size;
    bool fits = true;
    // DF29 and DF31 are answered from the transaction's current cryptogram request and not looked
    // up in app.tags. DF31 reduces it to a flag: 0x80 gives 1, 0x00 gives 0.
    if (tag == 0xDF29) {
      fits = put(tag, std::array<std::uint8_t, 1>{gac});
    } else if (tag == 0xDF31) {
      fits = put(tag, std::array<std::uint8_t, 1>{static_cast<std::uint8_t>(gac != 0 ? 1 : 0)});
    } else {
      // Remembered so that DF38 is not appended a second time after the loop.
      named_cv = named_cv || tag == 0xDF38;
      fits = put_items(tag);
    }
    if (!fits) return ERR_INSUFFICIENT_OUT_BUFFER;
  }
  if (ch && !named_cv && !put_items(0xDF38)) return ERR_INSUFFICIENT_OUT_BUFFER;
  // The prefix does not count itself: DF29 alone takes 4 bytes, `written` is 6 and the prefix
  // reads 00 04. On the error returns above, the prefix is left unwritten.
  const std::size_t content = written - 2;
  out[0] = static_cast<std::uint8_t>(content >> 8);
  out[1] = static_cast<std::uint8_t>(content);
  return 0;
}

}  // namespace zuk::sim
