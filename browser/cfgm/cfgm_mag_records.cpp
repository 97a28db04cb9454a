// The records of the magnetic-card tables: IIN ranges, track layouts, card
// schemes and risk-management verdicts.
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_card_records.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_iin.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "platforms/terminal/datetime/datetime.h"
#include "utils/common/tml_values.h"
#include "varlib/cast.h"

namespace {

// An element of the tables: attributes and no content.
int take_attr_element(tml_parser_state* ps, uint16_t element, uint8_t* tag) {
  // A negative result is an error code and is passed on; otherwise it is the element's code. The
  // tag is taken only once the element is known to be the expected one.
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  *tag = tml_take_tag(ps);
  if (!tml_has_attrs(*tag)) return BXML_FAIL(BXML_ERR_ATTR_MISSING);
  if (tml_has_content(*tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  return 0;
}

// True for an empty text as well, so callers test for that themselves.
bool all_digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

// A range bound: 1 to 19 digits padded with `pad` (-32307 otherwise).
int range_bound(std::string_view text, char pad, std::array<char, CFGM_IIN_DIGITS>* out) {
  if (text.empty() || text.size() > CFGM_IIN_DIGITS || !all_digits(text)) return BXML_FAIL(BXML_ERR_SCHEME);
  // Padding turns a prefix into a range of full-length numbers: "4" becomes 4 and eighteen 0s as a
  // lower bound, and 4 and eighteen 9s as an upper one.
  out->fill(pad);
  std::copy(text.begin(), text.end(), out->begin());
  return 0;
}

// "YYYY-MM" as the store converts it: seconds since 1970.
int range_expiry(const char* text, uint32_t* seconds) {
  // The text is cast to a date and the date to a number, and either cast may refuse it. A negative
  // number, a date before 1970, is refused too, since the row's field is unsigned.
  tml_datetime date{};
  if (VarlibCastValue(&date, sizeof date, TML_VAR_DATE, text, TML_VAR_STRING, "YYYY-MM") <= 0)
    return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  int32_t value = 0;
  if (VarlibCastValue(&value, sizeof value, TML_VAR_INT, &date, TML_VAR_DATE, nullptr) <= 0 || value < 0)
    return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  *seconds = static_cast<uint32_t>(value);
  return 0;
}

// The IIN attributes fill a scratch record; the row is read back from it.
constexpr attr_parse kIinAttrs[] = {
    {CFGM_IIN_KEY_AT, cfgm_attribute_key, CFGM_FIELD_INT16, 0, true},
    {CFGM_IIN_TTL_KEY_AT, cfgm_attribute_ttlKey, CFGM_FIELD_INT16, 0, true},
    {CFGM_IIN_SCHEME_KEY_AT, cfgm_attribute_cardSchemeKey, CFGM_FIELD_INT16, 0, true},
    {CFGM_IIN_ACTIVE_AT, cfgm_attribute_active, CFGM_FIELD_BOOL, 0, true},
};

// Attributes that go straight into the record. pan, lcr, edf and sdf are missing here because
// cfgm_parse_ttl adds them with checks of their own.
constexpr attr_parse kTtlAttrs[] = {
    {CFGM_TTL_KEY_AT, cfgm_attribute_key, CFGM_FIELD_INT16, 0, true},
    {CFGM_TTL_NAME_AT, cfgm_attribute_name, CFGM_FIELD_STRING, CFGM_TTL_NAME_SIZE - 1, false},
    {cfgm_ttl_at(TTL_EDP), cfgm_attribute_edp, CFGM_FIELD_POS, 0, true},
    {cfgm_ttl_at(TTL_SCP), cfgm_attribute_scp, CFGM_FIELD_POS, 0, true},
    {cfgm_ttl_at(TTL_SDP), cfgm_attribute_sdp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_INL), cfgm_attribute_inl, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_INP), cfgm_attribute_inp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_LCP), cfgm_attribute_lcp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_CTP), cfgm_attribute_ctp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_CSNP), cfgm_attribute_csnp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_AAP), cfgm_attribute_aap, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_PVVIDP), cfgm_attribute_pvvidp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_PVVP), cfgm_attribute_pvvp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_PVVL), cfgm_attribute_pvvl, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_CVVP), cfgm_attribute_cvvp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_CAVP), cfgm_attribute_cavp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_T2CCDP), cfgm_attribute_t2ccdp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_DDP), cfgm_attribute_ddp, CFGM_FIELD_POS, 0, false},
    {cfgm_ttl_at(TTL_DDL), cfgm_attribute_ddl, CFGM_FIELD_POS, 0, false},
};

// The name's limit is one less than its field, which leaves the last byte for the 0.
constexpr attr_parse kCardSchemeAttrs[] = {
    {CFGM_SCHEME_KEY_AT, cfgm_attribute_key, CFGM_FIELD_INT16, 0, true},
    {CFGM_SCHEME_NAME_AT, cfgm_attribute_name, CFGM_FIELD_STRING, CFGM_SCHEME_NAME_SIZE - 1, true},
    {CFGM_SCHEME_ACTIVE_AT, cfgm_attribute_active, CFGM_FIELD_BOOL, 0, true},
    {CFGM_SCHEME_KEY_ALLOWED_AT, cfgm_attribute_keyAllowed, CFGM_FIELD_BOOL, 0, true},
    {CFGM_SCHEME_FLOOR_AT, cfgm_attribute_floorLimit, CFGM_FIELD_UINT32, 0, true},
};

constexpr bxml_token_choice kCheckTypes[] = {{146, 1}, {138, 2}, {132, 3}, {130, 4}, {148, 5}};
constexpr bxml_token_choice kVerdictTypes[] = {{144, 2}, {147, 1}, {135, 4}};

// One character among `allowed`, else -32308.
int flag_check(tml_parser_state*, const char* text, std::string_view allowed) {
  // Exactly one character is accepted, so cfgm_parse_ttl can store the first character as the
  // whole value.
  if (std::strlen(text) != 1 || allowed.find(text[0]) == std::string_view::npos) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  return 0;
}

}  // namespace

// The row goes to the shared list of cfgm_iins() and not to the caller's record, because ranges
// can be divided only when all of them are known. cfgm_prepare_iins hands out the finished records
// later.
int cfgm_parse_iin(tml_parser_state* ps, void*) {
  uint8_t tag = 0;
  if (const int rc = take_attr_element(ps, cfgm_element_iin, &tag); rc != 0) return rc;
  // The attribute table writes by record offset, so it needs a record to write into. What it does
  // not set stays 0, which for rangeExpiry means none.
  uint8_t scratch[CFGM_IIN_RECORD] = {};
  const char* min_text = nullptr;
  const char* max_text = nullptr;
  const char* expiry_text = nullptr;
  std::vector<bxml_attr> rows = init_attrs(kIinAttrs, scratch);
  // Only rangeMin is required. The pointers for the other two stay null when their attributes are
  // absent, and the code below tests for that.
  rows.push_back(bxml_attr::text(cfgm_attribute_rangeMin, &min_text, CFGM_IIN_DIGITS).once().required());
  rows.push_back(bxml_attr::text(cfgm_attribute_rangeMax, &max_text, CFGM_IIN_DIGITS).once());
  rows.push_back(bxml_attr::text(cfgm_attribute_rangeExpiry, &expiry_text, 7).once());
  // The code is passed through BXML_FAIL here; take_attr_element, range_bound and range_expiry
  // have already done that with theirs, so their codes are returned as they are.
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  iin_row row = cfgm_iin_deserialize(scratch);
  if (const int rc = range_bound(min_text, '0', &row.rangeMin); rc != 0) return rc;
  // Without rangeMax the lower text serves for both ends: "4012" alone covers every 19-digit
  // number that begins with 4012.
  if (const int rc = range_bound(max_text != nullptr ? max_text : min_text, '9', &row.rangeMax); rc != 0) return rc;
  // Both bounds have nineteen digits, so comparing bytes orders them as numbers. Equal bounds are
  // allowed and hold a single number.
  if (std::memcmp(row.rangeMin.data(), row.rangeMax.data(), CFGM_IIN_DIGITS) > 0) return CFGM_ERR_IIN_RANGE;
  // An expired range is no error: the document goes on without it. As it never reaches the
  // division, it does not cut the range around it either.
  if (expiry_text != nullptr) {
    if (const int rc = range_expiry(expiry_text, &row.rangeExpiry); rc != 0) return rc;
    uint64_t now = 0;
    (void)GetCurLocTime(&now);
    // An expired range is left out; the clock counts hundredths.
    if (row.rangeExpiry != 0 && row.rangeExpiry < now / 100) return 0;
  }
  // Sorted and divided once, when the table is written.
  cfgm_iins().given.push_back(row);
  return 0;
}

// Hands out the divided rows in batches. The first call divides, and each later one goes on from
// `taken`; a count of 0 means that no rows are left. `capacity` is in records, not bytes: 120 rows
// with room for 50 come out as 50, 50, 20 and then 0. cfgm_iins_clear must run before the next
// document, since `divided` stays set. On an error *count is not written.
int cfgm_prepare_iins(void* buffer, uint32_t capacity, uint16_t* count) {
  cfgm_iin_lists& lists = cfgm_iins();
  if (!lists.divided) {
    // Set before the division, so that a failed one is not tried again on the next call, when the
    // given rows are already gone.
    lists.divided = true;
    lists.taken = 0;
    const int rc = cfgm_iin_divide(lists.given, lists.result);
    // Swapping with an empty vector releases the memory, which clear() would keep. The given rows
    // are not needed once divided, whether that worked or not.
    std::vector<iin_row>().swap(lists.given);
    if (rc != 0) {
      lists.result.clear();
      return rc;
    }
  }
  uint16_t n = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (n < capacity && lists.taken < lists.result.size()) {
    cfgm_iin_serialize(lists.result[lists.taken],
                       std::span<uint8_t, CFGM_IIN_RECORD>(out + std::size_t{n} * CFGM_IIN_RECORD, CFGM_IIN_RECORD));
    ++lists.taken;
    ++n;
  }
  // After the last row the list is released at once. Size and `taken` are then both 0, so a
  // further call writes nothing and reports 0.
  if (lists.taken == lists.result.size()) {
    std::vector<iin_row>().swap(lists.result);
    lists.taken = 0;
  }
  *count = n;
  return 0;
}

// Fills the caller's record of CFGM_TTL_RECORD bytes in place. Numbers and the name are stored
// while the attributes are read; pan, edf and sdf are held as texts and stored only after the
// checks. A failure can therefore leave the record partly filled.
int cfgm_parse_ttl(tml_parser_state* ps, void* record) {
  uint8_t tag = 0;
  if (const int rc = take_attr_element(ps, cfgm_element_ttl, &tag); rc != 0) return rc;
  auto* r = static_cast<uint8_t*>(record);
  const char* pan = nullptr;
  const char* edf = nullptr;
  const char* sdf = nullptr;
  constexpr bxml_int_form kLcr{1, false, 0, 2};
  std::vector<bxml_attr> rows = init_attrs(kTtlAttrs, record);
  rows.push_back(bxml_attr::text(cfgm_attribute_pan, &pan, CFGM_TTL_PAN_SIZE).once().required());
  rows.push_back(bxml_attr::integer(cfgm_attribute_lcr, r + cfgm_ttl_at(TTL_LCR), kLcr).once().required());
  rows.push_back(bxml_attr::text(cfgm_attribute_edf, &edf)
                     .once()
                     .required()
                     .check([](tml_parser_state* p, const char* t) { return flag_check(p, t, "NR"); }));
  // Unlike edf this one is optional, which is why it is tested for null before it is stored.
  rows.push_back(bxml_attr::text(cfgm_attribute_sdf, &sdf).once().check([](tml_parser_state* p, const char* t) {
    return flag_check(p, t, "NC");
  }));
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  const std::string_view digits(pan);
  // The digits are read in pairs, each an allowed card number length: "161719" stands for 16, 17
  // and 19. An odd count would leave half a pair.
  if (digits.empty() || digits.size() % 2 != 0 || !all_digits(digits)) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  // These two were stored by the attribute table and are read back, because they allow fewer
  // values than the other byte fields: inl 0 to 2, pvvl 0, 4 or 5.
  const uint8_t inl = r[cfgm_ttl_at(TTL_INL)];
  const uint8_t pvvl = r[cfgm_ttl_at(TTL_PVVL)];
  if (inl > 2) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  if (pvvl != 0 && pvvl != 4 && pvvl != 5) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  // Twenty digits fill the field: no terminator past it.
  std::memcpy(r + CFGM_TTL_PAN_AT, digits.data(), digits.size());
  r[cfgm_ttl_at(TTL_EDF)] = static_cast<uint8_t>(edf[0]);
  if (sdf != nullptr) r[cfgm_ttl_at(TTL_SDF)] = static_cast<uint8_t>(sdf[0]);
  return 0;
}

// No field depends on another, so the attribute table does all the work and writes straight into
// the caller's record.
int cfgm_parse_card_scheme(tml_parser_state* ps, void* record) {
  uint8_t tag = 0;
  if (const int rc = take_attr_element(ps, cfgm_element_card_scheme, &tag); rc != 0) return rc;
  std::vector<bxml_attr> rows = init_attrs(kCardSchemeAttrs, record);
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Both attributes are read into local numbers first, so the record stays untouched unless the
// whole element is accepted.
int cfgm_parse_verdict(tml_parser_state* ps, void* record) {
  uint8_t tag = 0;
  if (const int rc = take_attr_element(ps, cfgm_element_risk_management_verdict, &tag); rc != 0) return rc;
  uint32_t check = 0, verdict = 0;
  bxml_attr rows[] = {
      bxml_attr::token(cfgm_attribute_check, &check, kCheckTypes).once().required(),
      bxml_attr::token(cfgm_attribute_verdict, &verdict, kVerdictTypes).once().required(),
  };
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Going through the serializer gives little-endian bytes, as cfgm_verdict_deserialize expects,
  // whatever the byte order of the machine.
  cfgm_verdict_serialize({check, verdict},
                         std::span<uint8_t, CFGM_VERDICT_RECORD>(static_cast<uint8_t*>(record), CFGM_VERDICT_RECORD));
  return 0;
}
