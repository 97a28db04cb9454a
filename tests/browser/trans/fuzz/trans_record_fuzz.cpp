// Fuzz entry point of an approved sale's record as the confirm stores it
// (TransRecSaveTrans): the input sets the transaction variables of the
// service "SVC1", whose record files start empty, and the record is read
// back by the walk the sending and the power-on's count use. The input:
// five 32-bit little-endian numbers (id, amount, amount2, minor, error
// code), the date (year as 16 bits little-endian, month, day, hours,
// minutes, seconds; a date the store refuses leaves the empty date), then
// the texts, separated by 0 bytes: message, authorisation code, currency,
// type. Missing bytes are 0, missing texts empty.
//
// The record must be stored, at most 320 bytes, and read back with every
// number and the date exact and each text a prefix of its variable's text
// ending at a UTF-8 character's start; texts are cut in the order message,
// authorisation code, currency, type (one only once those before it are
// empty), each no further than the record needs, and none when the whole
// record fits. The variables keep their texts whole.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_tokens.h"
#include "cmake/fuzz_reach.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "varlib/varlib.h"

namespace {

using zuk_fuzz::expect;

constexpr const char* kService = "SVC1";

struct field {
  uint8_t page;
  uint8_t token;
  const char* name;
  enum kind_t { number, date, text } kind;
};

// The record's attributes in the order the writer puts them.
constexpr std::array<field, 10> kFields{{
    {0, cfgm_attribute_id, "transaction.id", field::number},
    {1, TRANS_ATTR_DATE, "transaction.date", field::date},
    {0, cfgm_attribute_type, "transaction.type", field::text},
    {1, TRANS_ATTR_AMOUNT, "transaction.amount", field::number},
    {1, TRANS_ATTR_AMOUNT2, "transaction.amount2", field::number},
    {1, TRANS_ATTR_CURRENCY, "transaction.currency", field::text},
    {1, TRANS_ATTR_MINOR, "transaction.minor", field::number},
    {1, TRANS_ATTR_AUTHCODE, "transaction.authcode", field::text},
    {1, TRANS_ATTR_ERRORCODE, "transaction.errorcode", field::number},
    {1, TRANS_ATTR_ERRORMESSAGE, "transaction.errormessage", field::text},
}};
// The numbers in the input's order, and the texts in the order they are cut.
constexpr std::array<const char*, 5> kNumbers{"transaction.id", "transaction.amount", "transaction.amount2",
                                              "transaction.minor", "transaction.errorcode"};
constexpr std::array<const char*, 4> kCutOrder{"transaction.errormessage", "transaction.authcode",
                                               "transaction.currency", "transaction.type"};
constexpr std::size_t kDateBytes = 7;
constexpr std::size_t kHeadBytes = kNumbers.size() * 4 + kDateBytes;
// A record's element (page switch, tag, END) and each attribute's page
// switch, page, token, string mark and final 0.
constexpr std::size_t kElementBytes = 4;
constexpr std::size_t kAttrBytes = 5;

tml_scope* scope = nullptr;

zuk_fuzz::Reach cut_reach[] = {zuk_fuzz::Reach{"a record whose message is cut"},
                               zuk_fuzz::Reach{"a record whose authorisation code is cut"},
                               zuk_fuzz::Reach{"a record whose currency is cut"},
                               zuk_fuzz::Reach{"a record whose type is cut"}};
zuk_fuzz::Reach moved_back{"a cut moved back to a character's start"};

bool is_continuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

std::string text_of(const char* name) {
  const auto value = VarlibRead(scope, name);
  expect(value.ok(), "a text variable cannot be read");
  return *value != nullptr ? std::string(static_cast<const char*>(*value)) : std::string{};
}

// The record's text of a date: four digits of year, then two each.
std::string date_digits(const tml_datetime& dt) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04u%02u%02u%02u%02u%02u", static_cast<unsigned>(dt.year),
                static_cast<unsigned>(dt.month), static_cast<unsigned>(dt.day), static_cast<unsigned>(dt.hours),
                static_cast<unsigned>(dt.min), static_cast<unsigned>(dt.sec));
  return digits;
}

// What the input set: the numbers in the input's order, the date the store
// took, the texts in the cut order.
struct sale_vars {
  std::array<uint32_t, 5> numbers{};
  tml_datetime date{};
  std::array<std::string, 4> texts;
};

// The transaction variables set from the input.
sale_vars set_variables(const uint8_t* data, std::size_t size) {
  sale_vars set;
  std::vector<uint8_t> head(data, data + std::min(size, kHeadBytes));
  head.resize(kHeadBytes, 0);
  for (std::size_t i = 0; i < kNumbers.size(); ++i) {
    set.numbers[i] = zuk::le::read32(std::span<const uint8_t>(head).subspan(i * 4));
    const auto n = static_cast<int32_t>(set.numbers[i]);
    expect(VarlibWrite(scope, kNumbers[i], &n) >= 0, "a number is refused");
  }
  const std::size_t at = kNumbers.size() * 4;
  tml_datetime& dt = set.date;
  dt.year = static_cast<uint16_t>(head[at] | head[at + 1] << 8);
  dt.month = head[at + 2];
  dt.day = head[at + 3];
  dt.hours = head[at + 4];
  dt.min = head[at + 5];
  dt.sec = head[at + 6];
  if (VarlibWrite(scope, "transaction.date", &dt) < 0) {
    dt = tml_datetime{};
    expect(VarlibWrite(scope, "transaction.date", &dt) >= 0, "the empty date is refused");
  }
  std::size_t i = std::min(size, kHeadBytes);
  for (std::string& text : set.texts) {
    while (i < size && data[i] != 0) text.push_back(static_cast<char>(data[i++]));
    ++i;
  }
  for (std::size_t k = 0; k < set.texts.size(); ++k)
    expect(VarlibWrite(scope, kCutOrder[k], set.texts[k].c_str()) >= 0, "a text is refused");
  return set;
}

// The one record of the service's files, as the walk hands it.
std::vector<uint8_t> stored_record() {
  const trans_rec* rec = transrec_find(kService);
  expect(rec != nullptr, "the service has no record files");
  std::vector<std::vector<uint8_t>> records;
  const int rc =
      transrec_for_each_record(*rec, [&](std::span<const uint8_t> r) { records.emplace_back(r.begin(), r.end()); });
  expect(rc == 0 && records.size() == 1, "the record is not read back alone");
  return records.front();
}

// The record's attribute values, in the writer's order.
std::array<std::string, kFields.size()> values_of(const std::vector<uint8_t>& record) {
  expect(record.size() <= TRANS_RECORD_MAX, "the record passes 320 bytes");
  expect(transrec_record_length(record) == record.size(), "the record does not delimit itself");
  expect(record.size() >= 4 && record[0] == BXML_SWITCH_PAGE && record[1] == 1 &&
             record[2] == (BXML_TAG_ATTRS | TRANS_ELEM_RECORD) && record.back() == BXML_END,
         "the record is not a record element");
  std::array<std::string, kFields.size()> values;
  std::size_t at = 3;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    expect(at + 4 < record.size() && record[at] == BXML_SWITCH_PAGE && record[at + 1] == kFields[i].page &&
               record[at + 2] == kFields[i].token && record[at + 3] == BXML_STR_I,
           "an attribute is missing or out of its place");
    const auto zero = std::find(record.begin() + static_cast<std::ptrdiff_t>(at + 4), record.end(), uint8_t{0});
    expect(zero != record.end(), "an attribute's text is not ended");
    values[i].assign(record.begin() + static_cast<std::ptrdiff_t>(at + 4), zero);
    at = static_cast<std::size_t>(zero - record.begin()) + 1;
  }
  expect(at + 1 == record.size(), "the record holds more than its attributes");
  return values;
}

std::size_t index_of(const char* name) {
  const auto it = std::find_if(kFields.begin(), kFields.end(),
                               [name](const field& f) { return std::string_view(f.name) == name; });
  return static_cast<std::size_t>(it - kFields.begin());
}

// Where the character after `at` starts in `text` (its size at the end).
std::size_t next_start(const std::string& text, std::size_t at) {
  std::size_t next = at + 1;
  while (next < text.size() && is_continuation(text[next])) ++next;
  return std::min(next, text.size());
}

void check_texts(const std::array<std::string, kFields.size()>& values, const std::array<std::string, 4>& texts,
                 std::size_t record_size) {
  std::size_t whole = kElementBytes;
  for (const std::string& v : values) whole += kAttrBytes + v.size();
  std::size_t cut = texts.size();  // the last text cut, in the cut order
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string& kept = values[index_of(kCutOrder[k])];
    const std::string& full = texts[k];
    expect(kept.size() <= full.size() && full.compare(0, kept.size(), kept) == 0,
           "a text is not a prefix of its variable's");
    whole += full.size() - kept.size();
    if (kept.size() < full.size()) cut = k;
  }
  if (cut == texts.size()) return;
  expect(whole > TRANS_RECORD_MAX, "a text is cut though the whole record fits");
  for (std::size_t k = 0; k < cut; ++k) {
    expect(values[index_of(kCutOrder[k])].empty(), "a text is cut before those the order cuts first are empty");
    if (!texts[k].empty()) cut_reach[k].hit();
  }
  const std::string& kept = values[index_of(kCutOrder[cut])];
  const std::string& full = texts[cut];
  expect(kept.empty() || !is_continuation(full[kept.size()]), "a text is cut inside a character");
  // One more character of it would not have fitted.
  expect(record_size - kept.size() + next_start(full, kept.size()) > TRANS_RECORD_MAX,
         "a text is cut further than the record needs");
  cut_reach[cut].hit();
  if (record_size < TRANS_RECORD_MAX && !kept.empty()) moved_back.hit();
}

// A sale with short texts is stored whole.
bool start() {
  scope = zuk_fuzz::start_store("trans_record");
  expect(scope != nullptr, "the store does not start");
  service_set_current_id(kService);
  auto svc = VarlibCreateScope(kService);
  expect(static_cast<bool>(svc), "the service's scope cannot be opened");
  scope = *svc;
  const int32_t zero = 0;
  for (const field& f : kFields) {
    const tml_variable_type type =
        f.kind == field::number ? TML_VAR_INT : f.kind == field::date ? TML_VAR_DATE : TML_VAR_STRING;
    const void* value = f.kind == field::number ? static_cast<const void*>(&zero) : f.kind == field::text ? "" : nullptr;
    expect(VarlibAddToScope(scope, f.name, type, value, type, 24, 1024, nullptr) == 0,
           "a transaction variable cannot be declared");
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  (void)ready;
  std::error_code ec;
  std::filesystem::remove_all("trans", ec);
  expect(TransRecInit() == 0, "the storage is not made");
  const sale_vars set = set_variables(data, size);
  expect(TransRecSaveTrans(scope) == 0, "an approved sale is not stored");
  const std::vector<uint8_t> record = stored_record();
  const auto values = values_of(record);
  for (std::size_t i = 0; i < kNumbers.size(); ++i)
    expect(values[index_of(kNumbers[i])] == std::to_string(set.numbers[i]), "a number is not stored exact");
  expect(values[index_of("transaction.date")] == date_digits(set.date), "the date is not stored exact");
  check_texts(values, set.texts, record.size());
  for (std::size_t k = 0; k < set.texts.size(); ++k)
    expect(text_of(kCutOrder[k]) == set.texts[k], "a variable's text was cut with the record");
  // The count and the sending read the same fields.
  const trans_sale sale = transrec_read_sale(record);
  expect(sale.id && std::to_string(*sale.id) == values[index_of("transaction.id")] && sale.amount &&
             std::to_string(*sale.amount) == values[index_of("transaction.amount")] &&
             sale.type == values[index_of("transaction.type")] &&
             sale.currency == values[index_of("transaction.currency")],
         "the sale read back is not the record's");
  return 0;
}
