/*
 * Turns the text of tracks 1 and 2 into a mag_card. mag_fill_card cuts the PAN off before the "="
 * of track 2 and hands it to the caller's IIN check, which fills the layout row. Only then can the
 * rest be read, because that row says where each field lies, counted from the "=". Fields read by
 * read_layout_fields are left out when they do not fit, while read_optional_fields ends the parse
 * on one that runs past the data.
 */
#include "browser/parsers/mag/mag_card.h"

#include <algorithm>

#include "browser/parsers/mag/mag_errors.h"

// Same order as the spots in read_optional_fields, which fills mag_card::fields by index; change
// both together.
const std::array<const char*, MAG_FIELD_COUNT> mag_field_vars = {
    "card.mag.card_type", "card.mag.card_sequence_number", "card.mag.auth_amount", "card.mag.pvv_id",
    "card.mag.pvv",       "card.mag.cvv",                  "card.mag.cav",         "card.mag.track2_ccd"};

namespace {

// Checks nothing itself: callers must pass at least two characters, all digits. Longer text is
// fine, "2512" gives 25.
int two_digits(std::string_view s) {
  return (s[0] - '0') * 10 + (s[1] - '0');
}

// The century is fixed, so 99 becomes 2099. The day is 1 until a check sets its own.
tml_datetime year_month(int yy, int mm) {
  tml_datetime d{};
  d.year = static_cast<uint16_t>(2000 + yy);
  d.month = static_cast<uint8_t>(mm);
  d.day = 1;
  return d;
}

// What follows the "=": positions count from the "=" itself, so position 1
// is its first character. Empty when the field does not lie within it.
std::string_view at(std::string_view data, std::size_t pos, std::size_t len) {
  // The sum may equal the size: in "=2512" a field at 1 of length 4 ends exactly at the fifth
  // character.
  if (pos == 0 || len == 0 || pos + len > data.size()) return {};
  return data.substr(pos, len);
}

// The name of track 1, or its error.
int read_name(std::string_view t1, std::string& name) {
  if (t1.size() > MAG_TRACK1_MAX) return MAG_ERR_TRACK1_SIZE;
  const std::size_t first = t1.find('^');
  if (first == std::string_view::npos) return MAG_ERR_TRACK1;
  const std::size_t second = t1.find('^', first + 1);
  if (second == std::string_view::npos) return MAG_ERR_TRACK1;
  // The name lies between the first two carets: "B1^DOE/JANE^" gives "DOE JANE", then blanks up to
  // 26. The output is assigned last, so an error leaves it as it was.
  std::string text(t1.substr(first + 1, second - first - 1));
  // Without the cast, bytes above 0x7F would be negative where char is signed and would pass.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
    return MAG_ERR_NAME_CHARS;
  text.resize(std::min(text.size(), MAG_NAME_SIZE));
  if (const std::size_t slash = text.find('/'); slash != std::string::npos) text[slash] = ' ';
  text.resize(MAG_NAME_SIZE, ' ');
  name = std::move(text);
  return 0;
}

// The start date from its field: "YYMM" ('N'), or the validity in months
// before the expiry ('C').
int read_start(std::string_view data, std::size_t pos, uint8_t format, mag_card& card) {
  if (format == 'N') {
    const std::string_view s = at(data, pos, 4);
    if (s.empty() || !mag_all_digits(s)) return 0;
    const int mm = two_digits(s.substr(2));
    if (mm >= 1 && mm <= 12) card.effective = year_month(two_digits(s), mm);
    return 0;
  }
  if (format == 'C') {
    const std::string_view s = at(data, pos, 2);
    // Needs the expiry already parsed; month 0 means there is none to count back from.
    if (s.empty() || !mag_all_digits(s) || card.expiry.month == 0) return 0;
    // Months counted from month 0 of year 0, so that December stays in its
    // own year.
    const int months = (card.expiry.year % 100) * 12 + card.expiry.month - 1 - two_digits(s);
    if (months >= 0) card.effective = year_month(months / 12, months % 12 + 1);
    return 0;
  }
  return MAG_ERR_START_FORMAT;
}

struct amex_places {
  std::size_t service, start, discretionary, language;
};

// Layouts whose positions read 99 place their fields by the length after
// the "=": 13 characters (ANSI) or 21 (ISO); 0 is no such field.
constexpr amex_places kAnsi{0, 5, 9, 0};
constexpr amex_places kIso{5, 8, 12, 20};

// Turns position 99 into the one from the tables above. With a length that is neither 13 nor 21 it
// gives 0, which readers take as no field.
std::size_t place(uint8_t pos, std::size_t amex, bool known) {
  if (pos != 99) return pos;
  return known ? amex : 0;
}

void read_layout_fields(std::string_view data, const ttl_row& l, mag_card& card) {
  // data starts at the "=".
  const std::size_t after = data.size() - 1;
  const bool iso = after == 21;
  const bool known = iso || after == 13;
  const amex_places& amex = iso ? kIso : kAnsi;

  // Must come before the start date, since format 'C' counts back from this expiry. Text that is
  // no date leaves the expiry empty.
  if (const std::string_view e = at(data, l.edp, 4); !e.empty()) (void)mag_parse_expiry(e, l.edf, card.expiry);
  if (const std::string_view s = at(data, place(l.scp, amex.service, known), 3); !s.empty())
    card.service_code = s;
  // The result is dropped on purpose: an unknown start format costs the start date, not the card.
  if (const std::size_t sdp = place(l.sdp, amex.start, known); sdp != 0) (void)read_start(data, sdp, l.sdf, card);
  if (const std::string_view n = at(data, l.inp, l.inl); !n.empty() && mag_all_digits(n)) card.issue_number = n;
  // Position 99 also fixes the length at 5. With 13 characters after the "=", the field at 9 ends
  // exactly at the end of the data.
  const std::size_t ddl = l.ddp == 99 ? 5 : l.ddl;
  if (const std::string_view d = at(data, place(l.ddp, amex.discretionary, known), ddl); !d.empty())
    card.discretionary_data = d;
  if (const std::string_view c = at(data, place(l.lcp, amex.language, known), 2); !c.empty())
    card.language_code = c;
}

int read_optional_fields(std::string_view data, const ttl_row& l, mag_card& card) {
  struct spot {
    uint8_t pos;
    uint8_t len;
    uint8_t max;
  };
  // Position, length and longest length accepted. Only the second length comes from the layout;
  // one above 5 has the field skipped.
  const spot spots[MAG_FIELD_COUNT] = {{l.ctp, 1, 1},  {l.csnp, 1, 1}, {l.aap, 2, 2},  {l.pvvidp, 1, 1},
                                       {l.pvvp, l.pvvl, 5}, {l.cvvp, 4, 4}, {l.cavp, 3, 3}, {l.t2ccdp, 3, 3}};
  for (std::size_t i = 0; i < MAG_FIELD_COUNT; ++i) {
    const spot& s = spots[i];
    if (s.pos == 0 || s.len == 0 || s.len > s.max) continue;
    if (std::size_t{s.pos} + s.len > data.size()) return MAG_ERR_LAYOUT_FIELD;
    card.fields[i] = data.substr(s.pos, s.len);
  }
  return 0;
}

}  // namespace

bool mag_all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool mag_iin_kept(int code) {
  return code == MAG_ERR_IIN_BLOCKED || code == MAG_ERR_IIN_EXPIRED || code == MAG_ERR_SCHEME_INACTIVE;
}

// Leaves the output untouched on failure. "2512" is December 2025, and so is "1225" with format
// 'R'; other formats read year first.
bool mag_parse_expiry(std::string_view text, uint8_t format, tml_datetime& out) {
  if (text.size() != 4 || !mag_all_digits(text)) return false;
  const int first = two_digits(text);
  const int second = two_digits(text.substr(2));
  const int yy = format == 'R' ? second : first;
  const int mm = format == 'R' ? first : second;
  if (mm < 1 || mm > 12) return false;
  out = year_month(yy, mm);
  return true;
}

int mag_fill_card(std::string_view track1, std::string_view track2, const mag_iin_check_fn& iin_check,
                  mag_card& card) {
  card = mag_card{};
  card.input_method = 1;
  if (track2.empty()) return MAG_ERR_TRACK2;
  if (track2.size() > MAG_TRACK2_MAX) return MAG_ERR_TRACK2_SIZE;
  // A bad track 1 costs only the name: track 2 carries what the card needs.
  if (!track1.empty()) (void)read_name(track1, card.name);

  const std::size_t eq = track2.find('=');
  if (eq == std::string_view::npos) return MAG_ERR_NO_DELIMITER;
  if (eq > MAG_PAN_MAX) return MAG_ERR_PAN;
  card.pan = track2.substr(0, eq);

  ttl_row layout;
  const int iin = iin_check(card.pan, card, layout);
  // A kept code does not stop the parse. It is returned at the end, unless an optional field fails
  // first and its error takes over.
  if (iin != 0 && !mag_iin_kept(iin)) return iin;

  const std::string_view data = track2.substr(eq);
  read_layout_fields(data, layout, card);
  if (const int rc = read_optional_fields(data, layout, card); rc != 0) return rc;
  return iin;
}
