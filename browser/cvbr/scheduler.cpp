/*
 * Keeps the task table and decides at each check whether a task is due. A check works out the
 * latest due time that has passed, packs it with the date into a mark and runs the task only if
 * the slot holds another mark. init_scheduler fills the slot through schdl_add, so the settings
 * reader must be installed before it, and schdl_reset must free the slot before it is called
 * again.
 */
#include "browser/cvbr/scheduler.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platforms/terminal/datetime/datetime.h"
#include "utils/common/calendar.h"
#include "utils/common/module_state.h"

schdl_item g_slots[SCHDL_SLOTS];

zuk::Entry<int(schdl_sync_settings*)> schdl_read_sync_settings{
    "schdl_read_sync_settings", [](schdl_sync_settings*) { return SCHDL_ERR_VARIABLE; }};
zuk::Entry<int()> schdl_sync_task{"schdl_sync_task", [] { return 0; }};

namespace {

const zuk::StateReset reset_scheduler{"scheduler", [] { schdl_reset(); }};

// Day names in bit order.
constexpr std::array<std::string_view, 7> kDayNames = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

schdl_item* find_slot(const char* name) {
  // An empty name marks a free slot, so it must not be looked up.
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (schdl_item& slot : g_slots)
    if (slot.name[0] != '\0' && std::strncmp(slot.name, name, SCHDL_NAME_SIZE) == 0) return &slot;
  return nullptr;
}

uint32_t parse_days(std::string_view list) {
  uint32_t days = 0;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    // Without a separator end is npos and the cut is still three characters. "monday;wed" gives
    // bits 0 and 2, that is 5.
    const std::string_view item = list.substr(0, 3 < end ? 3 : end);
    if (item == "all") days |= SCHDL_ALL_DAYS;
    for (std::size_t bit = 0; bit < kDayNames.size(); ++bit)
      if (item == kDayNames[bit]) days |= 1u << bit;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return days;
}

uint32_t seconds_of_day(const tml_datetime* tm) {
  return tm != nullptr ? tm->hours * 3600u + tm->min * 60u + tm->sec : 0;
}

// The date of a mark; the minute of the day goes in the low 11 bits.
uint32_t mark_date(const DATETIME& now) {
  // Year, month and day take 12 + 4 + 5 = 21 bits, which with the 11 bits of the minute fill the
  // word exactly.
  return ((now.year & 0xFFFu) << 9 | (now.month & 0xFu) << 5 | (now.day & 0x1Fu)) << 11;
}

// The slot needs a plain function pointer; going through the entry at run time picks up whichever
// task is installed by then.
int run_sync_task() {
  return schdl_sync_task();
}

}  // namespace

int schdl_add(const char* name, const char* days, const tml_datetime* time, uint32_t repeat, int (*apply)()) {
  for (schdl_item& slot : g_slots) {
    if (slot.name[0] != '\0') continue;
    // Clears the old mark too, and leaves the zero that ends a name cut to 16 characters.
    slot = schdl_item{};
    if (name != nullptr) std::strncpy(slot.name, name, SCHDL_NAME_SIZE - 1);
    slot.days = days != nullptr ? parse_days(days) : 0;
    slot.start_sec = seconds_of_day(time);
    slot.period_sec = repeat * 60;
    slot.apply = apply;
    return 0;
  }
  return SCHDL_ERR_FULL;
}

int schdl_check() {
  DATETIME now{};
  return schdl_check_at(GetDateTime(&now) == 0 ? &now : nullptr);
}

int schdl_check_at(const DATETIME* now) {
  if (now == nullptr) return SCHDL_ERR_NO_SLOT;
  const uint32_t today = day_of_week(now->year, now->month, now->day);
  const uint32_t now_sec = now->hour * 3600u + now->min * 60u + now->sec;
  const uint32_t date = mark_date(*now);
  for (schdl_item& slot : g_slots) {
    if (slot.name[0] == '\0' || (slot.days & today) == 0 || slot.start_sec > now_sec || slot.apply == nullptr)
      continue;
    // Rounds down to the last period start. From 08:00 (28800) every 30 minutes, a check at 09:10
    // (33000) gives 28800 + 4200 / 1800 * 1800 = 32400, which is 09:00. Periods missed in between
    // are not made up.
    const uint32_t due = slot.period_sec == 0 ? slot.start_sec
                                              : slot.start_sec + (now_sec - slot.start_sec) /
                                                                     slot.period_sec * slot.period_sec;
    // The mark keeps the due minute, not the minute of the check: a check
    // that comes a minute late must not run the task once more next time.
    const uint32_t mark = date | ((due / 60) & 0x7FFu);
    if (slot.mark == mark) continue;
    // Set before the call, so a task that fails is not tried again until its next due time.
    slot.mark = mark;
    if (const int rc = slot.apply(); rc < 0) return rc;
  }
  return 0;
}

int init_scheduler() {
  schdl_sync_settings settings;
  if (const int rc = schdl_read_sync_settings(&settings); rc < 0) return rc;
  return schdl_add(SERV_SYNC_SCHDL, settings.days.c_str(), &settings.time, settings.repeat, run_sync_task);
}

int schdl_set_days(const char* name, const char* days) {
  schdl_item* slot = find_slot(name);
  if (slot == nullptr) return SCHDL_ERR_NO_SLOT;
  slot->days = days != nullptr ? parse_days(days) : 0;
  return 0;
}

int schdl_set_time(const char* name, const tml_datetime* tm) {
  schdl_item* slot = find_slot(name);
  if (slot == nullptr) return SCHDL_ERR_NO_SLOT;
  // The mark stays, so a new start that has already passed today can make the task due at the next
  // check.
  slot->start_sec = seconds_of_day(tm);
  return 0;
}

int schdl_set_repeat(const char* name, uint32_t repeat) {
  schdl_item* slot = find_slot(name);
  if (slot == nullptr) return SCHDL_ERR_NO_SLOT;
  slot->period_sec = repeat * 60;
  return 0;
}

void schdl_reset() {
  for (schdl_item& slot : g_slots) slot = schdl_item{};
}
