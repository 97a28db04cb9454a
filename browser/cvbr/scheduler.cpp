#include "browser/cvbr/scheduler.h"

#include <array>
#include <cstring>
#include <string_view>

#include "utils/common/module_state.h"

schdl_item g_slots[SCHDL_SLOTS];

namespace {

const zuk::StateReset reset_scheduler{"scheduler", [] { schdl_reset(); }};

// Day names in bit order.
constexpr std::array<std::string_view, 7> kDayNames = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

schdl_item* find_slot(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (schdl_item& slot : g_slots)
    if (slot.name[0] != '\0' && std::strncmp(slot.name, name, SCHDL_NAME_SIZE) == 0) return &slot;
  return nullptr;
}

uint32_t parse_days(std::string_view list) {
  uint32_t days = 0;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    const std::string_view item = list.substr(0, 3 < end ? 3 : end);
    if (item == "all") days |= SCHDL_ALL_DAYS;
    for (std::size_t bit = 0; bit < kDayNames.size(); ++bit)
      if (item == kDayNames[bit]) days |= 1u << bit;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return days;
}

}  // namespace

int schdl_set_days(const char* name, const char* days) {
  schdl_item* slot = find_slot(name);
  if (slot == nullptr) return SCHDL_ERR_NO_SLOT;
  slot->days = days != nullptr ? parse_days(days) : 0;
  return 0;
}

int schdl_set_time(const char* name, const tml_datetime* tm) {
  schdl_item* slot = find_slot(name);
  if (slot == nullptr) return SCHDL_ERR_NO_SLOT;
  slot->start_sec = tm != nullptr ? tm->hours * 3600u + tm->min * 60u + tm->sec : 0;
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
