// The records of the chip-card tables: card providers, EMV applications and
// certification-authority public keys.
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_card_records.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "platforms/terminal/emv/emv_rsa_key.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

namespace {

// How a child element's content is kept.
enum class child_kind : uint8_t {
  exact,     // Base64 of exactly `size` bytes; content required
  variable,  // Base64 of at most `size` bytes, its length at `length_at`
  bcd,       // decimal digits packed into `size` bytes
};

// One row tells read_children where a child's content goes: `offset` and `length_at` count from
// the start of the record. `size` is a single byte, so a field can have at most 255 bytes; the
// largest here have 252.
struct icc_child {
  uint16_t element;
  child_kind kind;
  uint16_t offset;
  uint8_t size;
  int16_t length_at;  // kNoLength: none
};

using prov = emv_card_provider;
using appl = emv_card_appl;

// Negative because 0 is a valid offset; read_bcd_child tests the sign before storing a length.
constexpr int16_t kNoLength = -1;

// The fields of a provider record as their children and attributes fill
// them; the merchant id fills its field without a terminator.
constexpr icc_child kProviderChildren[] = {
    {cfgm_element_tac_denial, child_kind::exact, CFGM_ICC_AT(prov, tac_denial), sizeof prov::tac_denial, kNoLength},
    {cfgm_element_tac_online, child_kind::exact, CFGM_ICC_AT(prov, tac_online), sizeof prov::tac_online, kNoLength},
    {cfgm_element_tac_default, child_kind::exact, CFGM_ICC_AT(prov, tac_default), sizeof prov::tac_default,
     kNoLength},
    {cfgm_element_default_TDOL, child_kind::variable, CFGM_ICC_AT(prov, tdol), sizeof prov::tdol,
     CFGM_ICC_AT(prov, tdol_length)},
    {cfgm_element_default_DDOL, child_kind::variable, CFGM_ICC_AT(prov, ddol), sizeof prov::ddol,
     CFGM_ICC_AT(prov, ddol_length)},
    {cfgm_element_acqu_id, child_kind::bcd, CFGM_ICC_AT(prov, acquirer_id), sizeof prov::acquirer_id,
     CFGM_ICC_AT(prov, acquirer_id_length)},
    {cfgm_element_merch_cat_code, child_kind::bcd, CFGM_ICC_AT(prov, merchant_category),
     sizeof prov::merchant_category, kNoLength},
    {cfgm_element_trans_curr_expo, child_kind::bcd, CFGM_ICC_AT(prov, currency_exponent),
     sizeof prov::currency_exponent, kNoLength},
    {cfgm_element_trans_ref_curr, child_kind::bcd, CFGM_ICC_AT(prov, ref_currency), sizeof prov::ref_currency,
     kNoLength},
    {cfgm_element_trans_ref_curr_expo, child_kind::bcd, CFGM_ICC_AT(prov, ref_currency_exponent),
     sizeof prov::ref_currency_exponent, kNoLength},
};
constexpr attr_parse kProviderAttrs[] = {
    {CFGM_ICC_AT(prov, key), cfgm_attribute_key, CFGM_FIELD_INT16, 0, false},
    {CFGM_ICC_AT(prov, floor_limit), cfgm_attribute_floorLimit, CFGM_FIELD_UINT32, 0, false},
    {CFGM_ICC_AT(prov, threshold), cfgm_attribute_threshold, CFGM_FIELD_UINT32, 0, false},
    {CFGM_ICC_AT(prov, target_percentage), cfgm_attribute_targetPercentage, CFGM_FIELD_UINT8, 0, false},
    {CFGM_ICC_AT(prov, max_target_percentage), cfgm_attribute_maximumTargetPercentage, CFGM_FIELD_UINT8, 0, false},
    {CFGM_ICC_AT(prov, terminal_country_code), cfgm_attribute_terminalCountryCode, CFGM_FIELD_UINT16, 0, false},
    {CFGM_ICC_AT(prov, txn_currency_code), cfgm_attribute_txnCurrencyCode, CFGM_FIELD_UINT16, 0, false},
};
// Kept out of kProviderAttrs because it is read as text, which yields a pointer to be copied and
// not a value put straight into the record.
constexpr uint16_t kMerchantIdAttr = cfgm_attribute_merchant_id;

// A variable child fills two places: an aid of 7 bytes puts 7 into aid_length at offset 7 and the
// bytes themselves at offsets 8 to 14.
constexpr icc_child kApplicationChildren[] = {
    {cfgm_element_aid, child_kind::variable, CFGM_ICC_AT(appl, aid), sizeof appl::aid, CFGM_ICC_AT(appl, aid_length)},
    {cfgm_element_trmd, child_kind::variable, CFGM_ICC_AT(appl, trmd), sizeof appl::trmd,
     CFGM_ICC_AT(appl, trmd_length)},
    {cfgm_element_term_capa, child_kind::variable, CFGM_ICC_AT(appl, term_caps), sizeof appl::term_caps,
     CFGM_ICC_AT(appl, term_caps_length)},
    {cfgm_element_term_type, child_kind::bcd, CFGM_ICC_AT(appl, term_type), sizeof appl::term_type, kNoLength},
    {cfgm_element_add_term_capa, child_kind::variable, CFGM_ICC_AT(appl, add_term_caps), sizeof appl::add_term_caps,
     CFGM_ICC_AT(appl, add_term_caps_length)},
};
constexpr attr_parse kApplicationAttrs[] = {
    {CFGM_ICC_AT(appl, key), cfgm_attribute_key, CFGM_FIELD_INT16, 0, true},
    {CFGM_ICC_AT(appl, version), cfgm_attribute_applicationVersion, CFGM_FIELD_INT16, 0, true},
    {CFGM_ICC_AT(appl, live_flag), cfgm_attribute_cardAppLiveFlag, CFGM_FIELD_BOOL, 0, true},
    {CFGM_ICC_AT(appl, provider_key), cfgm_attribute_cardProviderKey, CFGM_FIELD_UINT16, 0, true},
    {CFGM_ICC_AT(appl, priority_index), cfgm_attribute_priorityIndex, CFGM_FIELD_UINT8, 0, true},
    {CFGM_ICC_AT(appl, selection_appli_flag), cfgm_attribute_selectionAppliFlag, CFGM_FIELD_BOOL, 0, true},
};

// The key index is the check block's first byte.
constexpr attr_parse kRsaKeyAttrs[] = {
    {CFGM_ICC_AT(emv_rsa_key, key), cfgm_attribute_key, CFGM_FIELD_INT16, 0, true},
    {CFGM_ICC_AT(emv_rsa_key, check.KeyIndicator), cfgm_attribute_keyIndicator, CFGM_FIELD_INT8, 0, true},
};

// An element with attributes and content, its tag in *tag.
int open_record(tml_parser_state* ps, uint16_t element, uint8_t* tag) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  *tag = tml_take_tag(ps);
  if (!tml_has_attrs(*tag)) return BXML_FAIL(BXML_ERR_ATTR_MISSING);
  if (!tml_has_content(*tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  return 0;
}

// A BCD child: without content nothing is kept.
int read_bcd_child(tml_parser_state* ps, const icc_child& c, uint8_t* record) {
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_ATTR);
  // An element without content has no END, so returning here without tml_expect_end is right; the
  // field and its length keep what they held.
  if (!tml_has_content(tag)) return 0;
  const int used = read_bcd(ps, record + c.offset, c.size);
  if (used < 0) return BXML_FAIL(used);
  // Among the BCD children only the acquirer id has a length field; for the others the result of
  // read_bcd serves as an error check alone.
  if (c.length_at >= 0) record[c.length_at] = static_cast<uint8_t>(used);
  return tml_expect_end(ps);
}

// The children of a provider or an application, in any order, up to the
// parent's END.
int read_children(tml_parser_state* ps, std::span<const icc_child> children, uint8_t* record) {
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) {
      // get_elem does not move past the END, so it is stepped over here; otherwise the caller
      // would meet it again as the next element.
      ++ps->p;
      return 0;
    }
    const icc_child* child = nullptr;
    for (const icc_child& c : children) {
      if (c.element == code) child = &c;
    }
    // An element outside the table ends the parse instead of being skipped, so a new child needs
    // its row before documents may carry it.
    if (child == nullptr) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    int rc = 0;
    switch (child->kind) {
      case child_kind::exact:
        // The null length pointer goes with the exact kind, where the size is fixed and there is
        // nothing to record.
        rc = read_elem_base64(ps, child->element, record + child->offset, nullptr, child->size);
        break;
      case child_kind::variable:
        rc = read_elem_base64(ps, child->element, record + child->offset, record + child->length_at, child->size);
        break;
      case child_kind::bcd:
        rc = read_bcd_child(ps, *child, record);
        break;
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
}

}  // namespace

// Attributes come first and children second, in the order of the document. Both are written
// straight into `record`, so after a failure it may be partly filled and must not be used.
int cfgm_parse_provider(tml_parser_state* ps, void* record) {
  uint8_t tag = 0;
  if (const int rc = open_record(ps, cfgm_element_card_provider, &tag); rc != 0) return rc;
  auto* r = static_cast<uint8_t*>(record);
  auto* provider = static_cast<emv_card_provider*>(record);
  const char* merchant = nullptr;
  std::vector<bxml_attr> rows = init_attrs(kProviderAttrs, record);
  // The row is optional, so `merchant` stays null when the attribute is absent and the copy is
  // skipped. The size limit of 15 keeps that copy inside merchant_id; a shorter id leaves the
  // remaining bytes as they were.
  rows.push_back(bxml_attr::text(kMerchantIdAttr, &merchant, sizeof provider->merchant_id).once());
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Fifteen characters fill the field: no terminator past it.
  if (merchant != nullptr) std::memcpy(provider->merchant_id, merchant, std::strlen(merchant));
  return read_children(ps, kProviderChildren, r);
}

// Takes the same path as cfgm_parse_provider with its own tables; all its attributes fit the
// table, so no row is added by hand.
int cfgm_parse_application(tml_parser_state* ps, void* record) {
  uint8_t tag = 0;
  if (const int rc = open_record(ps, cfgm_element_emv_card_application, &tag); rc != 0) return rc;
  std::vector<bxml_attr> rows = init_attrs(kApplicationAttrs, record);
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return read_children(ps, kApplicationChildren, static_cast<uint8_t*>(record));
}

// Unlike the other two records, the children have a fixed order: rid, key data, exponent and then
// an optional hash. Returns 0 for a stored key, a failure code for a document that cannot be read,
// and 1 for a key that was read but did not match its hash.
int cfgm_parse_rsa_key(tml_parser_state* ps, void* record) {
  uint8_t tag = 0;
  if (const int rc = open_record(ps, cfgm_element_rsa_key, &tag); rc != 0) return rc;
  std::vector<bxml_attr> rows = init_attrs(kRsaKeyAttrs, record);
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // The key is collected in a local block, so the record's own check block is replaced only once
  // the element has been read to its end and the key accepted.
  amgRsaKeyCheckData_t block{};
  if (const int rc = read_elem_base64(ps, cfgm_element_rid, block.Rid, nullptr, sizeof block.Rid); rc != 0) return rc;
  if (const int rc = read_elem_base64(ps, cfgm_element_key_data, block.Key, &block.KeyLength, sizeof block.Key);
      rc != 0)
    return rc;
  if (const int rc =
          read_elem_base64(ps, cfgm_element_exponent, block.Exponent, &block.ExponentLength, sizeof block.Exponent);
      rc != 0)
    return rc;
  // Only a look ahead: if the next thing is not a hash, tml_expect_end below still finds it and
  // accepts nothing but the END.
  const int next = get_elem(ps);
  if (next < 0) return BXML_FAIL(next);
  const bool hashed = next == cfgm_element_hash;
  if (hashed) {
    uint8_t length = 0;
    if (const int rc = read_elem_base64(ps, cfgm_element_hash, block.Hash, &length, sizeof block.Hash); rc != 0)
      return rc;
    // The read accepts any length up to the field's size, so a shorter hash has to be turned away
    // here. The length itself is not kept.
    if (length != sizeof block.Hash) return BXML_FAIL(BXML_ERR_BAD_CONTENT);
  }
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  auto* stored = static_cast<emv_rsa_key*>(record);
  // The attribute table put the key index into the record, not into the local block. It has to be
  // carried over before the check, which receives the whole block, and before the assignment
  // below, which would otherwise overwrite it with 0.
  block.KeyIndicator = stored->check.KeyIndicator;
  // Read as signed to match the attribute's INT16 type, so the bytes FF FF are traced as -1.
  const auto key = static_cast<int16_t>(rec_u16(stored->key));
  // The check runs only when the document carried a hash to compare with.
  if (hashed && EmvRsaKeyCheck(&block) != 1) {
    TRACE(CFGM, "%s: key = %d", cvbr_strerror(CFGM_ERR_RSA_KEY), key);
    // Positive, unlike the negative failure codes, so a caller can tell a refused key from a
    // broken document. The element has been read through its END by now, and the record has its
    // key and index but not the new block.
    return 1;
  }
  stored->check = block;
  return 0;
}
