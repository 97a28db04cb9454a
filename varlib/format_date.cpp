// Dates as text through a date pattern, and back.
#include <algorithm>
#include <cstdio>

#include "utils/common/calendar.h"
#include "utils/common/char_class.h"
#include "varlib/datetime.h"
#include "varlib/format_engine.h"
#include "varlib/formatter.h"
#include "varlib/varlib_errors.h"

namespace {

using zuk::is_digit;

// Depends on the order of the enumeration: the number tokens must stay together between FRMT_YYYY
// and FRMT_SS.
bool number_token(frmt_type type) { return type >= FRMT_YYYY && type <= FRMT_SS; }

// False for a value wider than its token: the size promised for a pattern
// counts each token at its width.
bool put_number(std::string& out, int value, int width) {
  char text[16];
  // The width is only a minimum for snprintf: 7 at width 2 gives "07", but 123 gives three
  // characters and is refused before it reaches the output.
  const int n = std::snprintf(text, sizeof text, "%0*d", width, value);
  if (n != width) return false;
  out += text;
  return true;
}

// The date as the pattern shows it: in GMT when the pattern says GMT, else
// in local time (a date kept in GMT moves by the current time zone).
tml_datetime shown_date(const frmt_mask& mask, const tml_datetime& dt) {
  tml_datetime src = dt;
  tml_datetime moved = dt;
  if (mask.has_gmt && dt.zone != 0) {
    // Local time is GMT plus the zone, so the zone is subtracted: 01:00 at zone 2 becomes 23:00 of
    // the day before.
    ChangeDatetime(&src, -3600 * dt.zone, &moved);
    // ChangeDatetime copies the old zone, so the new one is set by hand.
    moved.zone = 0;
  } else if (!mask.has_gmt && dt.zone == 0) {
    const int zone = VarlibGetCurrentTimezone();
    if (zone != 0) {
      ChangeDatetime(&src, 3600 * zone, &moved);
      moved.zone = static_cast<int8_t>(zone);
    }
  }
  return moved;
}

// What may be typed at item `from` of a partly typed date.
int next_hint(const frmt_mask& mask, std::size_t from) {
  const auto& items = mask.left.items;
  // Literals are passed over, since they say nothing about what to type; a number asks for a
  // digit, and an AM/PM or GMT marker for any character.
  for (std::size_t i = from; i < items.size(); ++i) {
    if (number_token(items[i].type)) return FRMT_NEXT_DIGIT;
    if (items[i].type != FRMT_PATT) return FRMT_NEXT_ANY;
  }
  return FRMT_NEXT_FULL;
}

// A text may stop before a GMT token (and the literals around it).
bool may_end_at(const frmt_mask& mask, std::size_t from) {
  // True only if a GMT token is still to come and nothing but literals stands beside it. A text
  // that lacks its seconds is therefore still refused.
  bool gmt = false;
  const auto& items = mask.left.items;
  for (std::size_t i = from; i < items.size(); ++i) {
    if (items[i].type == FRMT_GMT)
      gmt = true;
    else if (items[i].type != FRMT_PATT)
      return false;
  }
  return gmt;
}

// An empty part is a prefix of everything; a part longer than `whole` is not.
bool is_prefix_of(std::string_view part, std::string_view whole) { return whole.substr(0, part.size()) == part; }

}  // namespace

int frmt_date_format(const frmt_mask& mask, const tml_datetime& dt, uint8_t mode, std::string& out) {
  out.clear();
  // The empty date is shown as an empty text and is no error.
  if (is_empty_date(dt)) return 0;
  // A date in the store keeps four digits of year, but its zone may move it
  // past them (9999-12-31 23:00 shown at GMT+2); such a date does not fit.
  const tml_datetime d = shown_date(mask, dt);
  if (d.year > VARLIB_YEAR_MAX) return VARLIB_ERR_FORMATTING;
  for (const frmt_item& item : mask.left.items) {
    bool fits = true;
    switch (item.type) {
      case FRMT_YYYY: fits = put_number(out, d.year, 4); break;
      case FRMT_YY: fits = put_number(out, d.year % 100, 2); break;
      case FRMT_MM: fits = put_number(out, d.month, 2); break;
      case FRMT_DD: fits = put_number(out, d.day, 2); break;
      case FRMT_HH: {
        int hours = d.hours;
        // Hour 0 shows as 12, 13 as 1, and 12 stays. Only the local copy changes, because the
        // AM/PM marker is chosen from the 24-hour value.
        if (mask.has_ampm) hours = hours == 0 ? 12 : hours > 12 ? hours - 12 : hours;
        fits = put_number(out, hours, 2);
        break;
      }
      case FRMT_MN: fits = put_number(out, d.min, 2); break;
      case FRMT_SS: fits = put_number(out, d.sec, 2); break;
      case FRMT_AMPM: out += d.hours < 12 ? "AM" : "PM"; break;
      case FRMT_AMPM_LC: out += d.hours < 12 ? "am" : "pm"; break;
      case FRMT_GMT: out += "GMT"; break;
      case FRMT_PATT:
        if ((mode & FRMT_MODE_SKIP_LITERALS) == 0) out += mask.literal(item);
        break;
      default: break;
    }
    if (!fits) return VARLIB_ERR_FORMATTING;
  }
  return 0;
}

int frmt_date_size(const frmt_mask& mask, uint8_t mode) {
  // Needs no date, because put_number holds each number to its token's width; the 1 is for the
  // terminator.
  int size = mask.date_width + 1;
  if ((mode & FRMT_MODE_SKIP_LITERALS) == 0) size += mask.left.len_asis;
  return size;
}

// Walks the pattern and the text side by side, collecting fields in a local date, so `*out` is
// untouched on error. A typed text may stop anywhere and gets a hint; otherwise the text must be
// complete, apart from a trailing GMT. Field ranges are left to ValidateDatetime.
int frmt_date_parse(const frmt_mask& mask, std::string_view text, uint8_t mode, tml_datetime* out, int* hint) {
  const bool input = (mode & FRMT_MODE_INPUT) != 0;
  const auto& items = mask.left.items;
  tml_datetime d{};
  int next = 0;  // set when a typed text stops early
  if (text.empty()) {
    *out = d;
    if (hint != nullptr) *hint = next_hint(mask, 0);
    return 0;
  }
  bool has_year = false, has_month = false, has_day = false, hours_read = false, gmt = false;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < items.size() && next == 0; ++i) {
    const frmt_item& item = items[i];
    if (pos >= text.size()) {
      if (input) {
        next = next_hint(mask, i);
        break;
      }
      if (may_end_at(mask, i)) break;
      return VARLIB_ERR_FORMATTING;
    }
    switch (item.type) {
      case FRMT_PATT:
        // A literal is skipped by its length and not compared; a partly typed one ends at the end
        // of the text.
        if ((mode & FRMT_MODE_SKIP_LITERALS) == 0) pos = std::min(text.size(), pos + item.length);
        break;
      case FRMT_AMPM:
      case FRMT_AMPM_LC: {
        // The marker changes the hour already read, so the hour must come earlier in the pattern
        // and lie within 1 to 12.
        if (!hours_read || d.hours < 1 || d.hours > 12) return VARLIB_ERR_FORMATTING;
        const std::string_view marker = text.substr(pos, 2);
        // A single typed "a" or "p" may still become a marker, so it asks for more instead of
        // failing.
        if (input && marker.size() < 2 &&
            (is_prefix_of(marker, "am") || is_prefix_of(marker, "AM") || is_prefix_of(marker, "pm") ||
             is_prefix_of(marker, "PM"))) {
          pos = text.size();
          next = FRMT_NEXT_ANY;
          break;
        }
        if (marker == "am" || marker == "AM") {
          // 12 AM is hour 0, while 12 PM stays 12 and 1 PM becomes 13.
          if (d.hours == 12) d.hours = 0;
        } else if (marker == "pm" || marker == "PM") {
          if (d.hours != 12) d.hours = static_cast<uint8_t>(d.hours + 12);
        } else {
          return VARLIB_ERR_FORMATTING;
        }
        pos += 2;
        break;
      }
      case FRMT_GMT: {
        const std::string_view marker = text.substr(pos, 3);
        if (marker == "gmt" || marker == "GMT") {
          gmt = true;
          pos += 3;
        } else if (input && marker.size() < 3 && (is_prefix_of(marker, "gmt") || is_prefix_of(marker, "GMT"))) {
          pos = text.size();
          next = FRMT_NEXT_ANY;
        }
        // Anything else is left over, and refused below.
        break;
      }
      default: {
        const int width = item.type == FRMT_YYYY ? 4 : 2;
        int value = 0;
        for (int k = 0; k < width; ++k) {
          if (pos >= text.size()) {
            if (!input) return VARLIB_ERR_FORMATTING;
            // A half-typed number is kept as far as it goes: "20" for a four-digit year gives 20
            // and asks for another digit.
            next = FRMT_NEXT_DIGIT;
            break;
          }
          if (!is_digit(text[pos])) return VARLIB_ERR_FORMATTING;
          value = value * 10 + (text[pos++] - '0');
        }
        switch (item.type) {
          case FRMT_YYYY: d.year = static_cast<uint16_t>(value); has_year = true; break;
          // Two digits cover 1950 to 2049: 49 gives 2049 and 50 gives 1950.
          case FRMT_YY: d.year = static_cast<uint16_t>(value < 50 ? 2000 + value : 1900 + value); has_year = true; break;
          case FRMT_MM: d.month = static_cast<uint8_t>(value); has_month = true; break;
          case FRMT_DD: d.day = static_cast<uint8_t>(value); has_day = true; break;
          case FRMT_HH: d.hours = static_cast<uint8_t>(value); hours_read = true; break;
          case FRMT_MN: d.min = static_cast<uint8_t>(value); break;
          case FRMT_SS: d.sec = static_cast<uint8_t>(value); break;
          default: break;
        }
        break;
      }
    }
  }
  // Text left after the last token is refused. An early stop needs no check, since it happens only
  // when the text is used up.
  if (next == 0 && pos < text.size()) return VARLIB_ERR_FORMATTING;
  if (next == 0) next = FRMT_NEXT_FULL;
  // Without a GMT marker in the text the time is taken as local.
  d.zone = gmt ? 0 : static_cast<int8_t>(VarlibGetCurrentTimezone());
  // A complete text through a pattern of hours and minutes only gets the date 1970-01-01, so that
  // it passes validation. Typed text keeps its zeros.
  if (!input) {
    if (!has_year) d.year = 1970;
    if (!has_month) d.month = 1;
    if (!has_day) d.day = 1;
  }
  *out = d;
  if (hint != nullptr) *hint = next;
  return 0;
}
