/*
 * Reads an XML list of chip cards into a linked list of icc_card. The XML walk drives
 * EmvConfigurationXmlHandler, whose state follows the nesting emv, card, app, tlv. Each tlv is
 * looked up in kTags, converted to bytes and appended to the current application, and its flag is
 * noted in filled. When an app closes, fill_missing uses those flags to refuse it or complete it.
 * The handler owns the cards until take_cards, so a failed parse frees what was built and the
 * simulator is left with no cards.
 */
#include "platforms/simulator/gui/emv_config.h"

#include <QFileInfo>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platforms/simulator/gui/config_paths.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "utils/common/hex_codec.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Decides how convert checks a value and packs it. hex, priority and cvm share the decoding and
// differ in the checks after it.
enum class Form {
  hex,        // hex digits, an even count
  text,       // characters as given, padded with zeros to the least stored length
  numeric,    // decimal digits, compressed numeric
  date,       // YYMMDD
  seq,        // one or two decimal digits in one byte
  priority,   // one hex byte: 00, or a priority 1-15
  cvm,        // hex, an even number of bytes
  pin_tries,  // two decimal digits, 0-9; no item
};

// One row per tag that a file may give; put_tlv refuses a tag without a row.
struct TagRow {
  std::uint16_t tag;
  Form form;
  // For numeric, max counts digits instead; date, seq and pin_tries have fixed lengths and read
  // neither bound.
  std::uint8_t min, max;  // bytes (text: max characters, min stored length)
  // The application's direct pointer to this item, set when the item is appended; null when there
  // is none to set.
  tlv* icc_app::*item;
  // The bit that put_tlv sets in filled; 0 when nothing depends on whether the tag was given.
  std::uint32_t flag;
  const char* fallback;  // the value when the application has none
};

constexpr std::uint32_t kFlagAid = 0x1, kFlagPan = 0x4, kFlagName = 0x40, kFlagExpiry = 0x80, kFlagEffective = 0x100,
                        kFlagPin = 0x8000;
// These have no usable default, so fill_missing refuses an application that lacks one of them.
// Together they make 0x81C5.
constexpr std::uint32_t kMandatory = kFlagAid | kFlagPan | kFlagName | kFlagExpiry | kFlagEffective | kFlagPin;

// Flags must stay distinct bits. Each one belongs either to kMandatory or to a tag in kDefaulted,
// and a defaulted tag needs both a flag and a fallback that passes its own form.
constexpr std::array<TagRow, 28> kTags{{
    {0x4F, Form::hex, 6, 16, &icc_app::aid, kFlagAid, nullptr},
    {0x50, Form::text, 1, 16, &icc_app::aidName, 0x2, "VISA"},
    {0x57, Form::hex, 1, 19, nullptr, 0, nullptr},
    {0x5A, Form::numeric, 1, 19, nullptr, kFlagPan, nullptr},
    {0x82, Form::hex, 2, 2, nullptr, 0x8, "5C00"},
    {0x87, Form::priority, 1, 1, &icc_app::prior, 0x10000, "01"},
    {0x8E, Form::cvm, 8, 252, &icc_app::cvm_list, 0x10, "00000000000000000503"},
    {0x8F, Form::hex, 1, 1, nullptr, 0x20, "99"},
    {0x5F20, Form::text, 27, 45, nullptr, kFlagName, nullptr},
    {0x5F24, Form::date, 3, 3, nullptr, kFlagExpiry, nullptr},
    {0x5F25, Form::date, 3, 3, nullptr, kFlagEffective, nullptr},
    {0x5F34, Form::seq, 1, 1, nullptr, 0x200, "00"},
    {0x5F56, Form::text, 3, 3, nullptr, 0, nullptr},
    {0x9F07, Form::hex, 2, 2, nullptr, 0x400, "FFC0"},
    {0x9F0D, Form::hex, 5, 5, &icc_app::iac_default, 0x800, "F0406C2000"},
    {0x9F0E, Form::hex, 5, 5, &icc_app::iac_denial, 0x1000, "0010800000"},
    {0x9F0F, Form::hex, 5, 5, &icc_app::iac_online, 0x2000, "F0687CF800"},
    {0x9F10, Form::hex, 1, 32, nullptr, 0, nullptr},
    {0x9F12, Form::text, 1, 16, nullptr, 0, nullptr},
    {0x9F17, Form::pin_tries, 1, 1, nullptr, 0, nullptr},
    {0x9F33, Form::hex, 3, 3, &icc_app::terCap, 0, nullptr},
    {0x9F35, Form::hex, 1, 1, &icc_app::terTyp, 0, nullptr},
    {0x9F36, Form::hex, 2, 2, &icc_app::atc, 0x4000, "0000"},
    {0x9F40, Form::hex, 5, 5, &icc_app::addTerCap, 0, nullptr},
    {0xDF20, Form::text, 4, 12, &icc_app::pin, kFlagPin, nullptr},
    {0xDF38, Form::hex, 1, 1, nullptr, 0, nullptr},
    {0xDF3D, Form::hex, 1, 1, &icc_app::approveCfg, 0, nullptr},
    {0xDF62, Form::hex, 2, 32, nullptr, 0, nullptr},
}};

// Given the defaults of, in this order, when the application lacks them.
constexpr std::array<std::uint16_t, 11> kDefaulted{0x50,   0x82,   0x8E,   0x8F,   0x5F34, 0x9F07,
                                                   0x9F0D, 0x9F0E, 0x9F0F, 0x9F36, 0x87};

// What the terminal side of the kernel needs on every application, after
// whatever the file gave.
struct Appended {
  std::uint16_t tag;
  // Hex digits for at most 8 bytes, the size of the buffer fill_missing decodes into.
  const char* value;
  tlv* icc_app::*item;
};
constexpr std::array<Appended, 4> kTerminalItems{{
    {0xDF3D, "09", &icc_app::approveCfg},
    {0x9F35, "22", &icc_app::terTyp},
    {0x9F33, "E0F0C8", &icc_app::terCap},
    {0x9F40, "FF80F0A001", &icc_app::addTerCap},
}};

// The kernel's working items, zero until a transaction writes them.
struct Working {
  std::uint16_t tag;
  // At most 8, because the zeros come from that same buffer.
  std::uint8_t length;
  tlv* icc_app::*item;
};
constexpr std::array<Working, 8> kWorkingItems{{
    {0x95, 5, &icc_app::tvr},
    {0x9B, 2, &icc_app::tsi},
    {0x9F26, 8, &icc_app::ac},
    {0x9F27, 1, &icc_app::cid},
    {0x9F34, 3, &icc_app::cvmr},
    {0x9F37, 4, &icc_app::un},
    {0xDF31, 1, &icc_app::td},
    {0xDF38, 4, &icc_app::cv},
}};

struct Word {
  const char* text;
  int value;
};
constexpr std::array<Word, 5> kPolicies{{
    {"online", ICC_POLICY_ONLINE},
    {"online_strict", ICC_POLICY_ONLINE_STRICT},
    {"offline", ICC_POLICY_OFFLINE},
    {"decline", ICC_POLICY_DECLINE},
    {"ask", ICC_POLICY_ASK},
}};
constexpr std::array<Word, 3> kStatuses{{{"ok", 0x9000}, {"aid_blocked", 0x6283}, {"card_blocked", 0x6A81}}};

// The match is exact and case-sensitive: "ok" is a status, "OK" gives nothing.
template <std::size_t N>
std::optional<int> word_value(const std::array<Word, N>& words, const QString& text) {
  for (const Word& w : words)
    if (text == QLatin1String(w.text)) return w.value;
  return std::nullopt;
}

// Null for an unknown tag. put_tlv tests for that, but fill_missing uses the row directly, so each
// tag in kDefaulted must have a row in kTags.
const TagRow* tag_row(std::uint16_t tag) {
  for (const TagRow& row : kTags)
    if (row.tag == tag) return &row;
  return nullptr;
}

// True for an empty text as well, so the callers check the length before they rely on it.
bool all_digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// month must be 1 to 12, which get_date checks first. Division by 4 is enough as a leap year test
// because the years run from 2000 to 2099, and 2000 was a leap year.
int days_in_month(int year, int month) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// YYMMDD of 2000 + YY, each group packed as two halves.
std::optional<std::array<std::uint8_t, 3>> get_date(std::string_view text) {
  // "251231" gives the bytes 25 12 31 in hex. "240229" passes, while "230229" is refused because
  // February 2023 has 28 days.
  if (text.size() != 6 || !all_digits(text)) return std::nullopt;
  const auto group = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int yy = group(0), mm = group(2), dd = group(4);
  if (mm < 1 || mm > 12 || dd < 1 || dd > days_in_month(2000 + yy, mm)) return std::nullopt;
  return std::array<std::uint8_t, 3>{bcd_byte(static_cast<unsigned>(yy)), bcd_byte(static_cast<unsigned>(mm)),
                                     bcd_byte(static_cast<unsigned>(dd))};
}

// The stored bytes of a value in the tag's form, or nothing when it is not
// one; `cvm_length` tells a CVM list of a wrong length.
std::optional<std::vector<std::uint8_t>> convert(const TagRow& row, const QByteArray& raw, bool& cvm_length) {
  // Only a view of raw, so the result is built in bytes and never points back into it.
  const std::string_view text(raw.constData(), static_cast<std::size_t>(raw.size()));
  std::vector<std::uint8_t> bytes;
  switch (row.form) {
    case Form::hex:
    case Form::priority:
    case Form::cvm: {
      // Two digits make one byte: "5C00" becomes 5C 00, and an odd count has no meaning here.
      if (text.size() % 2 != 0) return std::nullopt;
      bytes.resize(text.size() / 2);
      if (!get_binary(text, bytes.data(), 0)) return std::nullopt;
      if (bytes.size() < row.min || bytes.size() > row.max || (row.form == Form::cvm && bytes.size() % 2 != 0)) {
        // Set for a CVM list alone, so that put_tlv can name the length as the fault; other forms
        // get the general message.
        cvm_length = row.form == Form::cvm;
        return std::nullopt;
      }
      if (row.form == Form::priority) {
        const std::uint8_t p = bytes[0];
        // Besides 00, the low half must be 1 to 15 and of the upper bits only the top one may be
        // set: 01 and 81 pass, 10, 11 and 80 do not. bytes[0] exists because the row's min is 1.
        if (p != 0 && ((p & 0x0F) == 0 || (p & 0x70) != 0)) return std::nullopt;
      }
      return bytes;
    }
    case Form::text:
      if (text.size() > row.max) return std::nullopt;
      bytes.assign(text.begin(), text.end());
      // Pads short texts only: a name of 8 characters under tag 5F20 is stored as 27 bytes, the
      // last 19 of them zero.
      if (bytes.size() < row.min) bytes.resize(row.min, 0);
      return bytes;
    case Form::numeric:
      if (text.empty() || text.size() > row.max || !all_digits(text)) return std::nullopt;
      // Rounds up for an odd count, whose last half get_binary fills with F: "12345" becomes 12 34
      // 5F. Its result needs no test, since the digits were checked above.
      bytes.resize((text.size() + 1) / 2);
      get_binary(text, bytes.data(), 2);
      return bytes;
    case Form::date: {
      const auto date = get_date(text);
      if (!date) return std::nullopt;
      return std::vector<std::uint8_t>(date->begin(), date->end());
    }
    case Form::seq:
      if (text.empty() || text.size() > 2 || !all_digits(text)) return std::nullopt;
      // "5" gives 0x05 and "12" gives 0x12, so the two digits are kept as halves and not as the
      // number 12.
      bytes.push_back(text.size() == 1 ? static_cast<std::uint8_t>(text[0] - '0')
                                       : static_cast<std::uint8_t>((text[0] - '0') << 4 | (text[1] - '0')));
      return bytes;
    case Form::pin_tries:
      // The leading digit must be 0, so "03" gives 3 and "10" is refused.
      if (text.size() != 2 || !all_digits(text) || text[0] != '0') return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(text[1] - '0'));
      return bytes;
  }
  return std::nullopt;
}

// A tag attribute: hexadecimal, at most 0xFFFF.
std::optional<std::uint16_t> parse_tag(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  unsigned value = 0;
  for (const QChar c : text) {
    // Non-ASCII characters are turned away before the cast to char, which would drop their high
    // byte: U+0141 would otherwise read as the digit A.
    const int digit = c.unicode() < 0x80 ? hex_digit_value(static_cast<char>(c.unicode())) : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(digit);
    // Tested after each digit, so value cannot overflow however long the text is. Leading zeros do
    // no harm: "0050" is tag 50.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// Used inside calls as bytes8(x).constData(): the temporary array lives until the end of that
// statement, so the pointer must not be kept longer.
QByteArray bytes8(const QString& text) { return text.toLocal8Bit(); }

}  // namespace

// Packs two digits into each byte, the first in the upper half. Mode 2 takes decimal digits, any
// other mode hex. out must have room for (size + 1) / 2 bytes, and after false it may be partly
// written.
bool get_binary(std::string_view text, std::uint8_t* out, int mode) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int half = 0;
    if (mode == 2) {
      if (text[i] < '0' || text[i] > '9') return false;
      half = text[i] - '0';
    } else {
      half = hex_digit_value(text[i]);
      if (half < 0) return false;
    }
    // The first digit of a pair overwrites the whole byte, so out need not be cleared beforehand;
    // the second is added to it.
    std::uint8_t& byte = out[i / 2];
    byte = i % 2 == 0 ? static_cast<std::uint8_t>(half << 4) : static_cast<std::uint8_t>(byte | half);
  }
  // Mode 2 marks the unused last half with F: "123" becomes 12 3F.
  if (mode == 2 && text.size() % 2 != 0) out[text.size() / 2] |= 0x0F;
  return true;
}

// Frees the cards that nobody took, which is how a refused file leaves nothing behind.
EmvConfigurationXmlHandler::~EmvConfigurationXmlHandler() { zuk::sim::icc_free_cards(cards); }

// Passes ownership to the caller. The null left in cards keeps the destructor from freeing the
// list a second time.
icc_card* EmvConfigurationXmlHandler::take_cards() { return std::exchange(cards, nullptr); }

// For messages only; empty until the first card has been created.
const char* EmvConfigurationXmlHandler::card_name() const {
  return new_card != nullptr ? new_card->name.c_str() : "";
}

// Formats the reason, cut to 511 characters, logs it and passes it to refuse. Returning the result
// of refuse lets callers report and leave in one statement. The arguments must match the format as
// in printf.
bool EmvConfigurationXmlHandler::fault(const char* format, ...) {
  std::array<char, 512> why{};
  va_list args;
  va_start(args, format);
  std::vsnprintf(why.data(), why.size(), format, args);
  va_end(args);
  TRACE(SIMUL, "EmvConfigurationXmlHandler: %s", why.data());
  return refuse(QString::fromLocal8Bit(why.data()));
}

// Each state admits exactly one element name, so a card outside emv, an element inside a tlv or a
// second emv all end in the fault below. Memory failure is caught here and becomes a plain false.
bool EmvConfigurationXmlHandler::startElement(const QString& qName, const QXmlStreamAttributes& atts) {
  try {
    if (state == parser_state::begin && qName == QLatin1String("emv")) {
      state = parser_state::inside_emv;
      return true;
    }
    if (state == parser_state::inside_emv && qName == QLatin1String("card")) {
      state = parser_state::inside_card;
      return start_card(atts);
    }
    if (state == parser_state::inside_card && qName == QLatin1String("app")) {
      state = parser_state::inside_app;
      return start_app(atts);
    }
    if (state == parser_state::inside_app && qName == QLatin1String("tlv")) {
      state = parser_state::inside_tlv;
      return start_tlv(atts);
    }
    return fault("Unexpected element: %s", bytes8(qName).constData());
  } catch (const std::bad_alloc&) {
    TRACE(SIMUL, "EmvConfigurationXmlHandler: No enough memory");
    return false;
  }
}

// Goes back one level by state alone; the name is not needed, because in well-formed XML an end
// tag matches the element last opened.
bool EmvConfigurationXmlHandler::endElement(const QString& /*qName*/) {
  try {
    switch (state) {
      case parser_state::inside_tlv:
        state = parser_state::inside_app;
        return true;
      case parser_state::inside_app:
        state = parser_state::inside_card;
        // Missing tags can be known only once the application is closed, so the checks and
        // defaults wait until here.
        return fill_missing();
      case parser_state::inside_card:
        state = parser_state::inside_emv;
        return true;
      case parser_state::inside_emv:
        state = parser_state::end;
        return true;
      default:
        return false;
    }
  } catch (const std::bad_alloc&) {
    TRACE(SIMUL, "EmvConfigurationXmlHandler: No enough memory");
    return false;
  }
}

bool EmvConfigurationXmlHandler::fatalError(qint64 line, qint64 column, const QString& message) {
  TRACE(SIMUL, "EmvConfigurationXmlHandler: parsing error at line %d, column %d: %s", static_cast<int>(line),
        static_cast<int>(column), bytes8(message).constData());
  return false;
}

// Collects the attributes first and checks them afterwards, so their order in the file does not
// matter.
bool EmvConfigurationXmlHandler::start_card(const QXmlStreamAttributes& atts) {
  std::optional<QString> name, mk, pse;
  for (const QXmlStreamAttribute& a : atts) {
    const QStringView n = a.qualifiedName();
    if (n == QLatin1String("name")) {
      name = a.value().toString();
    } else if (n == QLatin1String("mk")) {
      mk = a.value().toString();
    } else if (n == QLatin1String("pse")) {
      pse = a.value().toString();
    } else {
      return fault("Unexpected attribute %s inside <card>", bytes8(n.toString()).constData());
    }
  }
  if (!name)
    return fault("Name should be specified for the card");
  const QByteArray card = bytes8(*name);
  if (!mk)
    return fault("ICC Master Key is not specified for the card %s", card.constData());
  const QByteArray key = bytes8(*mk);
  // The key is 16 bytes, hence 32 hex digits. Both counts are tested because one character may
  // take several local 8-bit bytes, so fewer than 32 characters could still fill 32 bytes.
  if (key.size() != 32 || mk->size() != 32)
    return fault("Wrong length of ICC Master Key for the card %s", card.constData());
  std::array<std::uint8_t, 16> master{};
  if (!get_binary(std::string_view(key.constData(), 32), master.data(), 0))
    return fault("Incorrect ICC Master Key is specified for the card %s", card.constData());
  // Created only when all checks have passed, and linked at once so that the destructor finds it
  // if a later element fails. Linking at the head reverses the order: cards A, B in the file give
  // the list B, A.
  new_card = new icc_card;
  new_card->next = cards;
  cards = new_card;
  new_card->name = card.toStdString();
  new_card->mk = master;
  // Only the exact word "yes" gives 1; a missing attribute or any other word gives 0.
  new_card->pse = pse && *pse == QLatin1String("yes") ? 1 : 0;
  return true;
}

bool EmvConfigurationXmlHandler::start_app(const QXmlStreamAttributes& atts) {
  // The flags belong to one application, so tags given for the one before must not count for this
  // one.
  filled = 0;
  std::optional<QString> policy, status;
  for (const QXmlStreamAttribute& a : atts) {
    const QStringView n = a.qualifiedName();
    if (n == QLatin1String("policy")) {
      policy = a.value().toString();
    } else if (n == QLatin1String("status")) {
      status = a.value().toString();
    } else {
      return fault("Unexpected attribute %s inside <app> of card %s", bytes8(n.toString()).constData(),
                   card_name());
    }
  }
  if (!policy)
    return fault("Risk management policy is not specified for the card %s", card_name());
  const std::optional<int> policy_value = word_value(kPolicies, *policy);
  if (!policy_value) {
    if (*policy == QLatin1String("emv")) return fault("Policy \"emv\" is not supported yet");
    return fault("Unknown policy: %s is specified for the card %s", bytes8(*policy).constData(), card_name());
  }
  if (!status)
    return fault("Application status is not specified for the card %s", card_name());
  const std::optional<int> status_value = word_value(kStatuses, *status);
  if (!status_value)
    return fault("Unknown status: %s is specified for the card %s", bytes8(*status).constData(), card_name());
  // From here until the next app element, put_tlv and append_item add to this application.
  new_app = &new_card->prepend_app();
  // Holds unless the file gives tag 9F17, which put_tlv stores here in its place.
  new_app->pin_tries_init = 3;
  new_app->policy = static_cast<icc_policy>(*policy_value);
  new_app->status = static_cast<std::uint16_t>(*status_value);
  return true;
}

bool EmvConfigurationXmlHandler::start_tlv(const QXmlStreamAttributes& atts) {
  std::optional<QString> tag_text, value;
  for (const QXmlStreamAttribute& a : atts) {
    const QStringView n = a.qualifiedName();
    if (n == QLatin1String("tag")) {
      tag_text = a.value().toString();
    } else if (n == QLatin1String("value")) {
      value = a.value().toString();
    } else {
      return fault("Unexpected attribute %s", bytes8(n.toString()).constData());
    }
  }
  if (!tag_text)
    return fault("Tag is not specified for the card %s", card_name());
  const std::optional<std::uint16_t> tag = parse_tag(*tag_text);
  if (!tag)
    return fault("Incorrect tag is specified for the card %s", card_name());
  if (!value)
    return fault("Value is not specified for tag %X in the card %s", unsigned{*tag}, card_name());
  // Looks among the items stored so far, before the new value is converted or appended.
  if (new_app->find(*tag) != nullptr)
    return fault("Tag %s is duplicated for the card %s", bytes8(*tag_text).constData(), card_name());
  return put_tlv(*tag, *value);
}

// Serves both the tags from the file and the fallbacks of fill_missing, so a default passes
// through the same conversion and checks as a given value.
bool EmvConfigurationXmlHandler::put_tlv(std::uint16_t tag, const QString& value) {
  const TagRow* row = tag_row(tag);
  if (row == nullptr)
    return fault("Unsupported tag %X is specified for the card %s", unsigned{tag}, card_name());
  bool cvm_length = false;
  const std::optional<std::vector<std::uint8_t>> bytes = convert(*row, bytes8(value), cvm_length);
  if (!bytes) {
    if (cvm_length) return fault("Incorrect length of the CVM list");
    return fault("Incorrect value is specified for the tag %X (card %s)", unsigned{tag}, card_name());
  }
  // The try count is a setting of the application and not an item, so nothing is appended and no
  // flag is set.
  if (row->form == Form::pin_tries) {
    new_app->pin_tries_init = (*bytes)[0];
    return true;
  }
  if (!append_item(tag, *bytes, row->item)) return false;
  // Set only after the append has succeeded, so a flag in filled means that the item is really
  // there.
  filled |= row->flag;
  return true;
}

bool EmvConfigurationXmlHandler::append_item(std::uint16_t tag, std::span<const std::uint8_t> value,
                                             tlv* icc_app::*pointer) {
  tlv* item = new_app->append(tag, value);
  if (item == nullptr)
    return fault("Too many TLVs for the card %s", card_name());
  // The pointer follows the latest item of the tag. If the file gives 9F33 and fill_missing then
  // appends its own, terCap points to the appended one.
  if (pointer != nullptr) new_app->*pointer = item;
  return true;
}

// Works in a fixed order: refuse if a mandatory tag is missing, add defaults for the flags not
// set, then append the terminal's items and the zeroed working items. One failed append refuses
// the application.
bool EmvConfigurationXmlHandler::fill_missing() {
  if ((filled & kMandatory) != kMandatory)
    return fault("Some mandatory TLV is missed for the card %s", card_name());
  for (const std::uint16_t tag : kDefaulted) {
    const TagRow* row = tag_row(tag);
    // A default is used only where the file gave nothing: with tag 82 present, bit 0x8 is set and
    // "5C00" is not added.
    if ((filled & row->flag) == 0 && !put_tlv(tag, QLatin1String(row->fallback))) return false;
  }
  // No duplicate check: an item of these tags from the file stays before them.
  std::array<std::uint8_t, 8> value{};
  for (const Appended& a : kTerminalItems) {
    const std::string_view hex(a.value);
    get_binary(hex, value.data(), 0);
    // The span limits the item to the bytes just decoded: "E0F0C8" gives 3, and what an earlier,
    // longer value left behind them is not stored.
    if (!append_item(a.tag, std::span(value.data(), hex.size() / 2), a.item)) return false;
  }
  // Clears the terminal values, since the same buffer now supplies the zeros for the working
  // items, up to all 8 bytes for tag 9F26.
  value.fill(0);
  for (const Working& w : kWorkingItems)
    if (!append_item(w.tag, std::span(value.data(), w.length), w.item)) return false;
  return true;
}

// Empties the simulator's card list first, so each early return leaves it without cards. A missing
// file is no error and gives 0; a file that cannot be read to its end is shown to the user and
// gives -1.
int emv_parse_conf(const char* path) {
  zuk::sim::icc_set_cards(nullptr);
  if (path == nullptr || !QFileInfo::exists(QString::fromLocal8Bit(path))) {
    TRACE(SIMUL, "EmvConfigurationXmlHandler: No EMV config file");
    return 0;
  }
  EmvConfigurationXmlHandler handler;
  const QString file = QString::fromLocal8Bit(path);
  QString problem;
  if (zuk::sim::xml_walk_file(file, handler, &problem) != zuk::sim::XmlWalk::done) {
    TRACE(SIMUL, "EmvConfigurationXmlHandler: Failed to parse EMV config");
    showFileError(QStringLiteral("EmvConfigurationXmlHandler: Failed to parse EMV config"), file, problem);
    return -1;
  }
  // Reached only after a complete walk, so a partly read list is never installed.
  zuk::sim::icc_set_cards(handler.take_cards());
  return 0;
}

// Builds the path "common/emv.xml" and returns the parser's result, so 0 also when there is no
// such file.
int init_icc_reader() {
  char path[128];
  std::snprintf(path, sizeof path, "%s/%s", zuk::sim::kConfDir, "emv.xml");
  return emv_parse_conf(path);
}
