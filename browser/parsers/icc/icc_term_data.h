// Terminal EMV data the page sets ("set_emv_data"): BER-TLV objects that
// answer the kernel's requests before the defaults.
#pragma once

#include <cstdint>

inline constexpr int EMV_TERM_DATA_SIZE = 200;

struct emv_term_data {
  int length;
  uint8_t data[EMV_TERM_DATA_SIZE];
};

// Copies the value of `tag` into `out` when it is present and fits *len
// bytes (*len becomes its length): 1 when copied, else 0.
int TermEmvData_GetData(const emv_term_data* d, uint16_t tag, uint8_t* out, int* len);
// Adds the object, or gives a present one its new value: 0 or -1 unchanged.
int TermEmvData_UpdateTag(emv_term_data* d, uint16_t tag, int len, const uint8_t* value);
// Removes the object: 0 (also when absent) or -1.
int TermEmvData_RemoveTag(emv_term_data* d, uint16_t tag);
// 1 when the object is present, else 0.
int TermEmvData_IsTagPresent(const emv_term_data* d, uint16_t tag);
