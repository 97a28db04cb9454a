// A table object of the tests' own over the table pipeline: documents
// <update id="..."><ttls><ttl .../>...</ttls></update> whose records are
// read through an attribute table into 52-byte records (1260 to a buffer)
// of the active service's file "ttb", by way of "ttt". A record whose
// `active` is false is left out.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_attrs.h"

namespace cfgm_test {

// The record: every field type once.
struct TestRecord {
  static constexpr uint32_t kSize = 52;
  static constexpr int16_t kKey = 0, kName = 2, kActive = 19, kPos = 20, kSmall = 21, kLong = 24, kWord = 28,
                           kCount = 32, kByte = 36, kShort = 38;
};

inline constexpr attr_parse kTestAttrs[] = {
    {TestRecord::kKey, cfgm_attribute_key, CFGM_FIELD_INT16, 0, true},
    {TestRecord::kName, cfgm_attribute_name, CFGM_FIELD_STRING, 16, false},
    {TestRecord::kActive, cfgm_attribute_active, CFGM_FIELD_BOOL, 0, false},
    {TestRecord::kPos, cfgm_attribute_edp, CFGM_FIELD_POS, 0, false},
    {TestRecord::kSmall, cfgm_attribute_inl, CFGM_FIELD_INT8, 0, false},
    {TestRecord::kLong, cfgm_attribute_threshold, CFGM_FIELD_INT32, 0, false},
    {TestRecord::kWord, cfgm_attribute_txnCurrencyCode, CFGM_FIELD_UINT16, 0, false},
    {TestRecord::kCount, cfgm_attribute_floorLimit, CFGM_FIELD_UINT32, 0, false},
    {TestRecord::kByte, cfgm_attribute_priorityIndex, CFGM_FIELD_UINT8, 0, false},
    {TestRecord::kShort, cfgm_attribute_applicationVersion, CFGM_FIELD_INT16, 0, false},
};

inline int parse_test_record(tml_parser_state* ps, void* record) {
  if (get_elem(ps) != cfgm_element_ttl) return BXML_ERR_UNKNOWN_ELEMENT;
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_content(tag)) return BXML_ERR_SCHEME;
  auto* bytes = static_cast<uint8_t*>(record);
  bytes[TestRecord::kActive] = 1;
  std::vector<bxml_attr> rows = init_attrs(kTestAttrs, record);
  if (const int rc = cfgm_read_attrs(ps, tag, rows); rc != 0) return rc;
  return bytes[TestRecord::kActive] == 0 ? 1 : 0;
}

inline constexpr cfgm_table_info kTestTables[] = {
    {parse_test_record, nullptr, TestRecord::kSize, cfgm_element_ttls, "ttt", "ttb", 0},
};
inline constexpr cfgm_table_object kTestTableObject{kTestTables, "test", false, nullptr};

// The object, defined below.
inline const autoconfig_object& test_object();

inline int parse_test_document(tml_parser_state* ps) {
  return cfgm_parse_table_document(ps, test_object(), kTestTableObject);
}
inline int configure_test() { return cfgm_configure_tables(test_object(), kTestTableObject); }
inline int clear_test() { return cfgm_clear_tables(kTestTableObject); }
inline int remove_test(const char* sid) { return cfgm_remove_tables(sid, kTestTableObject); }

inline const autoconfig_object& test_object() {
  static constexpr autoconfig_object object{
      "cfgm.test_id", "cfgm.test_ver", 0, "test-configuration", cfgm_element_update, cfgm_request_simple,
      "test.bxml", parse_test_document, configure_test, clear_test, remove_test,
      cfgm_id_record{cfgm_cfg::hcl, nullptr}, CFGM_SLOT_TEST};
  return object;
}

}  // namespace cfgm_test
