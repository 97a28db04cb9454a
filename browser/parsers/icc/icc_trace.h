// Readers of the kernel's debug trace: records of one kind byte (0x80 a
// command to the card, 0x40 its response), a 16-bit big-endian length and
// that many bytes. Any other kind, or a record past the buffer, ends it.
#pragma once

#include <cstdint>
#include <span>

// Flags of a selection's trace.
inline constexpr int TRACE_APP_BLOCKED = 0x10000;
inline constexpr int TRACE_CARD_BLOCKED = 0x20000;

// Appends each response's command header and status (12 hexadecimal digits)
// to `card.emv.apdu_list` when not listed yet: the number of responses, or
// -32855 when the list cannot be written.
int parse_debug_buffer_for_apdu_storage(std::span<const uint8_t> trace);
// Lists the APDUs, then reads the SELECTs by name: TRACE_CARD_BLOCKED when
// the directory, or the only application selected, answered 6A81;
// TRACE_APP_BLOCKED when an application answered 6283 (its DF name, when the
// answer has no SFI, goes to `card.emv.blocked_app_list`). The flags, or
// -32855.
int selection_debug_buffer_parse(std::span<const uint8_t> trace);
// The blocked applications of a selection alone: TRACE_APP_BLOCKED or 0, or
// -32855.
int parse_debug_buffer_for_blocked_app_storage(std::span<const uint8_t> trace);
// The PIN tries left that the last VERIFY (63 Cx) or GET DATA of 9F17
// (9F 17 01 nn 90 00) tells, or -1.
int parse_debug_buffer_for_pin_try_counter(std::span<const uint8_t> trace);
