// The synchronisation scheduler: one named task run on chosen days of the
// week, from a time of day and then at a fixed period.
#pragma once

#include <cstdint>

#include <string>

#include "utils/common/entry.h"
#include "utils/common/tml_values.h"

// No slot has the name asked for; the date cannot be read.
inline constexpr int32_t SCHDL_ERR_NO_SLOT = -32653;
// Every slot is taken.
inline constexpr int32_t SCHDL_ERR_FULL = -32654;
// A synchronisation setting cannot be read.
inline constexpr int32_t SCHDL_ERR_VARIABLE = -32610;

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

// Takes the first free slot (none: -32654) for task `apply`, run on the days
// of the list `days` from the time of day of `time`, then every `repeat`
// minutes (0: once a day).
int schdl_add(const char* name, const char* days, const tml_datetime* time, uint32_t repeat, int (*apply)());

// Runs each task that is due and has not run for its due time. 0, -32653
// when the date cannot be read, or the task's negative result.
int schdl_check();
struct DATETIME;
// schdl_check at the local time `now` (null: the date cannot be read).
int schdl_check_at(const DATETIME* now);

// The synchronisation settings of the system scope.
struct schdl_sync_settings {
  std::string days;
  tml_datetime time{};
  uint32_t repeat = 0;
};

// The variable store and the service manager lie above the scheduler: the
// engine installs the settings reader (fallback: nothing readable, -32610)
// and the synchronisation task (fallback: nothing to synchronise, 0).
extern zuk::Entry<int(schdl_sync_settings*)> schdl_read_sync_settings;
extern zuk::Entry<int()> schdl_sync_task;

// At the start of each run: the slot SERV_SYNC_SCHDL from the settings.
// 0, -32610 when a setting cannot be read, or schdl_add's code.
int init_scheduler();
