// Tokens of the transaction documents beyond the WBXML reader's and the
// configuration dictionary's named ones, and a reader of the gateway's
// replies.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "browser/tmlparse/bxml_reader.h"

// Element of the reconciliation document and its reply (page 0).
inline constexpr uint8_t TRANS_ELEM_RECON = 47;
// Page-1 elements: one total, one transaction record.
inline constexpr uint8_t TRANS_ELEM_TOTAL = 5;
inline constexpr uint8_t TRANS_ELEM_RECORD = 6;
// Root element of a record file, with content.
inline constexpr uint8_t TRANS_FILE_ROOT = 0x7F;

// Page-1 attributes.
inline constexpr uint8_t TRANS_ATTR_AMOUNT = 5;
inline constexpr uint8_t TRANS_ATTR_AMOUNT2 = 6;
inline constexpr uint8_t TRANS_ATTR_CURRENCY = 7;
inline constexpr uint8_t TRANS_ATTR_AUTHCODE = 8;
inline constexpr uint8_t TRANS_ATTR_ERRORCODE = 9;
inline constexpr uint8_t TRANS_ATTR_ERRORMESSAGE = 10;
inline constexpr uint8_t TRANS_ATTR_STARTID = 11;
inline constexpr uint8_t TRANS_ATTR_ENDID = 12;
inline constexpr uint8_t TRANS_ATTR_TXNCOUNT = 13;
inline constexpr uint8_t TRANS_ATTR_TOTALS = 14;
inline constexpr uint8_t TRANS_ATTR_COUNT = 15;
inline constexpr uint8_t TRANS_ATTR_DATE = 16;
inline constexpr uint8_t TRANS_ATTR_MINOR = 17;
// Page-0 attribute of a total's type.
inline constexpr uint8_t TRANS_ATTR_TOTAL_TYPE = 63;

// A cursor over a reply. Every read answers nullopt (or false) when the
// bytes end or do not match; the cursor then stays where it was not
// guaranteed, so a failed read ends the parse.
//
// Not the markup reader of bxml_reader.h, on purpose: a reply may put page
// switches in a row, before an END, and inside an attribute list, where they
// stay in force (that reader takes one switch before a tag and one-off
// attribute pages); and a refused reply leaves no parser trace.
class TransReader {
 public:
  explicit TransReader(std::span<const uint8_t> in) : in_(in) {}

  bool header();
  // Page switches at the cursor, which stay in force; false when the bytes end
  // inside one.
  bool skip_switches();
  // The next token after any page switches; the page is page().
  std::optional<uint8_t> sticky_token();
  uint8_t page() const { return page_; }
  // An attribute token: a plain byte is page 0; 00 page token names that
  // attribute's page alone. Page x 256 + token.
  std::optional<uint16_t> attribute();
  // An attribute's inline string 03 text 00.
  std::optional<std::string_view> inline_string();
  // The next byte, unread; nullopt at the end.
  std::optional<uint8_t> peek() const;

 private:
  std::span<const uint8_t> in_;
  std::size_t at_ = 0;
  uint8_t page_ = 0;
};
