// The five risk checks, in their order, each with the verdict of "mrb" or
// its default.
#include <algorithm>
#include <cstring>

#include "browser/parsers/hot_card.h"
#include "browser/parsers/mag/mag_errors.h"
#include "browser/parsers/mag/mag_risk.h"
#include "utils/common/luhn.h"

namespace {

// The layout's lcr picks the method: 1 compares the last digit with the one computed from those
// before it, 2 takes a weighted sum, and other values pass unchecked.
int luhn_check(const mag_card& card, const ttl_row& layout) {
  const std::string& pan = card.pan;
  if (layout.lcr == 1) {
    if (pan.empty() || !mag_all_digits(pan)) return MAG_ERR_LUHN;
    const int digit = calculate_luhn(pan.c_str(), static_cast<int>(pan.size()) - 1);
    return digit == pan.back() - '0' ? 0 : MAG_ERR_LUHN;
  }
  if (layout.lcr == 2) {
    // Nine digits from the seventh on: a shorter PAN cannot carry them.
    constexpr char kWeights[] = "978679681";
    if (pan.size() < 15 || !mag_all_digits(pan)) return MAG_ERR_PUK;
    int sum = 0;
    // Digits 7 to 15 are each multiplied by their weight. For "100000001" the sum is 9 + 1 = 10,
    // which passes; "100000000" gives 9 and fails.
    for (int i = 0; i < 9; ++i) sum += (pan[6 + i] - '0') * (kWeights[i] - '0');
    return sum % 10 == 0 ? 0 : MAG_ERR_PUK;
  }
  return 0;
}

int hot_card_check(const mag_card& card) {
  if (card.pan.empty()) return MAG_ERR_PAN;
  // Here 0 means the card was found on the list, and 1 that it was not.
  switch (hcl_check_card(card.pan.c_str())) {
    case 0: return MAG_ERR_HOT_CARD;
    case 1:
    case HCL_ERR_MISSING: return 0;  // no list has no hot card
    case HCL_ERR_CORRUPTED: return MAG_ERR_HCL_CORRUPTED;
    case HCL_ERR_PAN: return MAG_ERR_PAN;
    default: return MAG_ERR_INTERNAL;  // an unchecked card does not pass
  }
}

// Calendar order of two dates, to the second.
int compare_dates(const tml_datetime& a, const tml_datetime& b) {
  // Ordered from year down to second, so the first difference decides.
  const int av[] = {a.year, a.month, a.day, a.hours, a.min, a.sec};
  const int bv[] = {b.year, b.month, b.day, b.hours, b.min, b.sec};
  for (int i = 0; i < 6; ++i)
    if (av[i] != bv[i]) return av[i] < bv[i] ? -1 : 1;
  return 0;
}

int expiry_check(const mag_card& card, const ttl_row& layout, const tml_datetime& now) {
  // An expiry that could not be read is as bad as none.
  if (layout.edp == 0 || card.expiry.month == 0) return MAG_ERR_EXPIRY_FORMAT;
  constexpr uint8_t kDays[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  tml_datetime last = card.expiry;
  // The card is good to the last second of its month: February 2024 ends on the 29th at 23:59:59.
  // Dividing by 4 is enough for the years 2000 to 2099 that year_month makes.
  last.day = last.month == 2 && last.year % 4 == 0 ? 29 : kDays[last.month];
  last.hours = 23;
  last.min = 59;
  last.sec = 59;
  return compare_dates(last, now) < 0 ? MAG_ERR_EXPIRED : 0;
}

int start_check(const mag_card& card, const ttl_row& layout, const tml_datetime& now) {
  // No start date is no objection, unlike a missing expiry, which fails expiry_check.
  if (layout.sdp == 0 || card.effective.month == 0) return 0;
  tml_datetime first = card.effective;
  first.day = 1;
  first.hours = first.min = first.sec = 0;
  return compare_dates(first, now) > 0 ? MAG_ERR_NOT_EFFECTIVE : 0;
}

// The first row for the check wins; later duplicates are not looked at.
uint32_t verdict_of(const std::vector<verdict_row>& rows, uint32_t check, uint32_t fallback) {
  for (const verdict_row& r : rows)
    if (r.check == check) return r.verdict;
  return fallback;
}

}  // namespace

int mag_pan_length_ok(const std::string& pan, const std::string& lengths) {
  if (pan.empty() || !mag_all_digits(pan)) return MAG_ERR_PAN_LENGTH;
  // The lengths are pairs of digits run together: "1619" accepts PANs of 16 or 19 digits. A pair
  // that is not numeric ends the list, and an odd last character is not read.
  for (std::size_t i = 0; i + 1 < lengths.size(); i += 2) {
    const char a = lengths[i];
    const char b = lengths[i + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') break;
    if (static_cast<std::size_t>((a - '0') * 10 + (b - '0')) == pan.size()) return 0;
  }
  return MAG_ERR_PAN_LENGTH;
}

// Returns the error of the first check that rejects, or 0 with the verdict possibly lowered. The
// caller sets the starting verdict, which a passing check leaves alone.
int mag_run_checks(const mag_check_input& in, int& verdict) {
  const mag_card& card = *in.card;
  const ttl_row& layout = *in.layout;
  struct check {
    uint32_t type;
    uint32_t fallback;
  };
  constexpr check kChecks[] = {{1, MAG_VERDICT_REJECT},
                               {2, MAG_VERDICT_REJECT},
                               {3, MAG_VERDICT_REJECT},
                               {4, MAG_VERDICT_REJECT},
                               {5, MAG_VERDICT_ONLINE}};
  for (const check& c : kChecks) {
    const uint32_t v = verdict_of(*in.verdicts, c.type, c.fallback);
    // An ignored check is not run at all, so its errors cannot surface.
    if (v == MAG_VERDICT_IGNORE) continue;
    int rc = 0;
    switch (c.type) {
      case 1: rc = mag_pan_length_ok(card.pan, layout.pan); break;
      case 2: rc = luhn_check(card, layout); break;
      case 3: rc = hot_card_check(card); break;
      case 4: rc = expiry_check(card, layout, in.now); break;
      default: rc = start_check(card, layout, in.now); break;
    }
    if (rc == 0) continue;
    // An unknown verdict allows nothing.
    if (v != MAG_VERDICT_ONLINE && v != MAG_VERDICT_OFFLINE) return rc;
    // With no connection a failed check cannot be sent online, so it rejects whatever its verdict
    // says.
    if (!in.connection) return rc;
    // Lower is stricter: a start of offline (3) and a failed check set to online (2) gives 2, and
    // no later check raises it again.
    verdict = std::min(verdict, static_cast<int>(v));
  }
  return 0;
}
