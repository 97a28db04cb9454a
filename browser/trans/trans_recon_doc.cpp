// The reconciliation document: written from the totals, and read back
// from what was kept of it, for what the pages show of a day.
#include <charconv>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_tokens.h"
#include "browser/trans/trans_vars.h"
#include "utils/common/byte_order.h"

namespace {

// Appends tokens to a growing document.
class ReconWriter {
 public:
  explicit ReconWriter(std::vector<uint8_t>& out) : out_(out) {}

  ReconWriter& bytes(std::initializer_list<uint8_t> b) {
    out_.insert(out_.end(), b);
    return *this;
  }
  // The zero ends the value for the reader, so a text holding a zero byte itself would be cut
  // there and its rest read as tokens.
  ReconWriter& text(std::string_view t) {
    out_.push_back(BXML_STR_I);
    out_.insert(out_.end(), t.begin(), t.end());
    out_.push_back(0);
    return *this;
  }
  // Eleven bytes hold the longest value, 4294967295, with its ten digits and the closing zero.
  ReconWriter& number(uint32_t n) {
    char digits[11];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(n));
    return text(digits);
  }
  // An attribute of `page` with its value.
  ReconWriter& attr(uint8_t page, uint8_t token) { return bytes({BXML_SWITCH_PAGE, page, token}); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace

// Everything is read and checked before `out` is touched. A failed allocation later leaves `out`
// partly written, so its content counts only when the result is 0.
int txn_create_recon_btml(tml_scope* scope, std::vector<uint8_t>& out) {
  const auto start = trans_read_uint(scope, "transaction.recon.startid");
  const auto end = trans_read_uint(scope, "transaction.recon.endid");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  if (!start || !end || !count || !storage) return TRANS_ERR_VAR;
  // A size that is not a whole number of totals is refused rather than rounded down. An empty
  // storage passes and gives a document with a totals count of 0.
  if (storage->size() % TRANS_TOTAL_SIZE != 0) return TRANS_ERR_RECSTORE;
  const std::size_t totals = storage->size() / TRANS_TOTAL_SIZE;
  try {
    out.clear();
    ReconWriter w(out);
    w.bytes({bxml_header[0], bxml_header[1], bxml_header[2], bxml_header[3]});
    // The root carries both attributes and content, so it takes two END bytes: one after its
    // attributes, one after the last total. A total has attributes only and takes one.
    w.bytes({BXML_SWITCH_PAGE, 0, BXML_TAG_ATTRS | BXML_TAG_CONTENT | TRANS_ELEM_RECON});
    w.attr(1, TRANS_ATTR_STARTID).number(*start);
    w.attr(1, TRANS_ATTR_ENDID).number(*end);
    w.attr(1, TRANS_ATTR_TXNCOUNT).number(*count);
    w.attr(1, TRANS_ATTR_TOTALS).number(static_cast<uint32_t>(totals));
    w.bytes({BXML_END});
    for (std::size_t i = 0; i < totals; ++i) {
      // A stored total holds its type in bytes 0-1, its currency in 2-4, its count in 5-8 and its
      // amount from 9, both little endian. The amount is written before the count, the reverse of
      // the storage.
      const std::span<const uint8_t> t(storage->data() + i * TRANS_TOTAL_SIZE, TRANS_TOTAL_SIZE);
      w.bytes({BXML_SWITCH_PAGE, 1, BXML_TAG_ATTRS | TRANS_ELEM_TOTAL});
      w.attr(0, cfgm_attribute_id).number(static_cast<uint32_t>(i));
      w.attr(0, TRANS_ATTR_TOTAL_TYPE).text(txn_total_field(t.data(), 2));
      w.attr(1, TRANS_ATTR_CURRENCY).text(txn_total_field(t.data() + 2, 3));
      w.attr(1, TRANS_ATTR_AMOUNT).number(zuk::le::read32(t, 9));
      w.attr(1, TRANS_ATTR_COUNT).number(zuk::le::read32(t, 5));
      w.bytes({BXML_END});
    }
    w.bytes({BXML_END});
  } catch (const std::bad_alloc&) {
    return TRANS_ERR_MEMORY;
  }
  return 0;
}


namespace {

// The whole text must be digits that fit 32 bits: "12a" stops before its end, "-1" does not parse
// and "4294967296" is out of range, so each gives nothing.
std::optional<uint32_t> number(std::optional<std::string_view> text) {
  uint32_t n = 0;
  if (!text || text->empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  if (ec != std::errc{} || end != text->data() + text->size()) return std::nullopt;
  return n;
}

// The next attribute must be `attribute`, with a number.
std::optional<uint32_t> number_of(TransReader& r, uint16_t attribute) {
  // A missing attribute compares unequal too, so the end of the input fails here like a wrong
  // token.
  if (r.attribute() != attribute) return std::nullopt;
  return number(r.inline_string());
}

bool end_of_element(TransReader& r) {
  return r.sticky_token() == BXML_END;
}

}  // namespace

// Accepts just the layout and attribute order txn_create_recon_btml writes, so the two must change
// together. A kept day whose document fails here is given up by txn_reconcil, its records sent as
// single files.
std::optional<txn_day> txn_recon_doc_read(std::span<const uint8_t> doc) {
  TransReader r(doc);
  if (!r.header()) return std::nullopt;
  const auto root = r.sticky_token();
  if (!root || r.page() != 0 || *root != (BXML_TAG_ATTRS | BXML_TAG_CONTENT | TRANS_ELEM_RECON)) return std::nullopt;
  txn_day day;
  std::optional<std::string_view> first_currency;
  // Attributes of page 1 are compared as 256 plus their token; those of page 0, such as the id, as
  // the bare token.
  const auto start = number_of(r, 256 + TRANS_ATTR_STARTID);
  const auto end = number_of(r, 256 + TRANS_ATTR_ENDID);
  const auto count = number_of(r, 256 + TRANS_ATTR_TXNCOUNT);
  const auto totals = number_of(r, 256 + TRANS_ATTR_TOTALS);
  if (!start || !end || !count || !totals || !end_of_element(r)) return std::nullopt;
  for (uint32_t i = 0; i < *totals; ++i) {
    const auto total = r.sticky_token();
    if (!total || r.page() != 1 || *total != (BXML_TAG_ATTRS | TRANS_ELEM_TOTAL)) return std::nullopt;
    // Ids must run 0, 1, 2 in step with the loop, so a total lost or repeated fails the whole
    // document.
    if (number_of(r, cfgm_attribute_id) != i || r.attribute() != TRANS_ATTR_TOTAL_TYPE) return std::nullopt;
    const auto type = r.inline_string();
    if (!type || r.attribute() != 256 + TRANS_ATTR_CURRENCY) return std::nullopt;
    const auto currency = r.inline_string();
    const auto amount = number_of(r, 256 + TRANS_ATTR_AMOUNT);
    if (!currency || !amount || !number_of(r, 256 + TRANS_ATTR_COUNT) || !end_of_element(r)) return std::nullopt;
    if (!first_currency) first_currency = currency;
    // Once set, the flag stays: EUR, EUR, USD sets it at the third total. The amount still sums
    // them all, so it is a sum in one currency only while the flag is clear.
    day.several_currencies |= *currency != *first_currency;
    day.amount += txn_signed_amount(*type, *amount);
  }
  // Bytes left behind the root's END also make the document unreadable.
  if (!end_of_element(r) || r.peek()) return std::nullopt;
  day.startid = *start;
  day.endid = *end;
  day.txncount = *count;
  return day;
}
