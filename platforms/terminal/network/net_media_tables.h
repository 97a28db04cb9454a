// The network settings as text (configuration variables) and as the small
// enumerations of the network configuration, both ways. Text look-ups are
// exact (case matters) and take the first match.
#pragma once

#include <cstdint>

#include "platforms/terminal/network/network.h"

int str2mediatype(const char* text);
const char* mediatype2str(int value);
int str2comspeed(const char* text);
int int2comspeed(std::uint32_t speed);
std::uint32_t comspeed2int(int index);
int str2mdm(const char* text);
const char* mdm2str(int value);
int str2errcorr(const char* text);
const char* errcorr2str(int value);
int str2cmprs(const char* text);
const char* cmprs2str(int value);
int str2bps(const char* text);
int int2bps(std::uint32_t bps);
std::uint32_t bps2int(int index);
int str2dial(const char* text);
const char* dial2str(int value);
int str2auth(const char* text);
const char* auth2str(int value);

// 0 for "auto", "usa", "canada", "russia", "france", "uk"; else -34561.
int validate_country_code(const char* text);

// One row of a modem tuning table; a table ends with a null descr and its
// first row is its default.
struct modem_tuning_obj {
  const char* descr;  // upper case
  std::uint32_t data;
};

extern const modem_tuning_obj modulation_tuning[];
extern const modem_tuning_obj errcorr_tuning[];
extern const modem_tuning_obj compression_tuning[];
extern const modem_tuning_obj dial_tuning[];
extern const modem_tuning_obj auth_tuning[];
extern const modem_tuning_obj bps_tuning[];
extern const modem_tuning_obj country_tuning[];

// The value of the row whose descr equals `value` upper-cased; a text of 16
// characters or more, or no match, gives the first row's value.
std::uint32_t tuning_value_get(const char* value, const modem_tuning_obj* list);

// The library's speed code: 115200 gives 14, 57600 gives 12, any other 9.
int com_speed_get(std::uint32_t ispeed);
