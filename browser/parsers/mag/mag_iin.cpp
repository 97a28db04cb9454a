/*
 * Resolves a PAN in steps: its range row gives the keys of the scheme and of the track layout,
 * which fill the card and the layout. Conditions that do not stop the lookup are held in one code,
 * where the first found wins: blocked, then expired, then inactive scheme.
 */
#include "browser/parsers/mag/mag_iin.h"

#include <algorithm>

#include "browser/cfgm/cfgm.h"
#include "browser/parsers/mag/mag_errors.h"
#include "platforms/terminal/datetime/datetime.h"

namespace {

bool range_expired(const mag_iin_row& row) {
  // A zero date means the range does not expire.
  if (row.range_expiry == 0) return false;
  uint64_t now = 0;
  (void)GetCurLocTime(&now);
  // The clock counts hundredths; the range's date counts seconds.
  return row.range_expiry < now / 100;
}

}  // namespace

std::array<char, IIN_DIGITS> mag_iin_key(const std::string& pan) {
  std::array<char, IIN_DIGITS> key;
  key.fill('0');
  std::copy_n(pan.begin(), std::min(pan.size(), IIN_DIGITS), key.begin());
  return key;
}

int mag_iin_check(const std::string& pan, mag_tables& tables, mag_card& card, ttl_row& layout) {
  if (pan.size() > IIN_DIGITS) return MAG_ERR_PAN;
  const auto key = mag_iin_key(pan);
  mag_iin_row row;
  int kept = 0;
  for (bool reloaded = false;; reloaded = true) {
    // The second pass may find a different row, so what the first one noted is discarded.
    kept = 0;
    if (const int rc = iin_find(tables.mib, key, row); rc != 0) return rc;
    if (!row.active) kept = MAG_ERR_IIN_BLOCKED;
    if (!range_expired(row)) break;
    if (reloaded) {
      if (kept == 0) kept = MAG_ERR_IIN_EXPIRED;
      break;
    }
    // The gateway's document may hold newer ranges than the tables.
    (void)update_mag_config();
    // Reopens the caller's own object, keeping the verdicts if it had them.
    if (const int rc = mag_tables_open(tables, tables.with_verdicts); rc != 0) return rc;
  }
  card_scheme_row scheme;
  if (scheme_find(tables.mcb, row.scheme_key, scheme) != 0) return MAG_ERR_SCHEME;
  if (!scheme.active && kept == 0) kept = MAG_ERR_SCHEME_INACTIVE;
  card.scheme_key = scheme.key;
  card.scheme_name = scheme.name;
  if (ttl_find(tables.mtb, row.ttl_key, layout) != 0) return MAG_ERR_LAYOUT;
  card.ttl_name = layout.name;
  return kept;
}
