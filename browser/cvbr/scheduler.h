// The synchronisation scheduler: one named task run on chosen days of the
// week, from a time of day and then at a fixed period.
#pragma once

#include <cstdint>

#include "utils/common/tml_values.h"

// No slot has the name asked for.
inline constexpr int32_t SCHDL_ERR_NO_SLOT = -32653;

// The slot of the service synchronisation.
inline constexpr const char* SERV_SYNC_SCHDL = "SERV_SYNC_SCHDL";

inline constexpr std::size_t SCHDL_NAME_SIZE = 17;

// Every day of schdl_item::days.
inline constexpr uint32_t SCHDL_ALL_DAYS = 0x7F;

struct schdl_item {
  char name[SCHDL_NAME_SIZE];  // empty: the slot is free
  uint32_t days;               // bit 0 Monday .. bit 6 Sunday
  uint32_t start_sec;          // start, seconds since midnight
  uint32_t period_sec;         // 0: once a day
  int (*apply)();              // the task
  uint32_t mark;               // when the task last ran
};

inline constexpr std::size_t SCHDL_SLOTS = 1;
extern schdl_item g_slots[SCHDL_SLOTS];

// Change the slot of that name: its days from a ";"-separated day list
// ("mon" .. "sun", "all"; an item counts by its first three characters,
// others are ignored), its start from the time of day of `tm`, its period
// from `repeat` minutes. 0, or -32653 when no slot has that name.
int schdl_set_days(const char* name, const char* days);
int schdl_set_time(const char* name, const tml_datetime* tm);
int schdl_set_repeat(const char* name, uint32_t repeat);

// Frees the slot.
void schdl_reset();
