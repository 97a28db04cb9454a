/*
 * Keeps tagged values packed one after another in a fixed area with a running length. Reads clamp
 * that length to the area, while changes refuse a length outside it; the encoding and shifting of
 * bytes is left to the TLV functions.
 */
#include "browser/parsers/icc/icc_term_data.h"

#include <algorithm>
#include <cstring>

#include "browser/parsers/icc/icc_tlv.h"

namespace {

std::optional<tlv_place> find(const emv_term_data* d, uint16_t tag) {
  if (d == nullptr) return std::nullopt;
  const int len = std::clamp(d->length, 0, EMV_TERM_DATA_SIZE);
  return tlv_find_top(std::span<const uint8_t>(d->data, static_cast<std::size_t>(len)), tag);
}

}  // namespace

int TermEmvData_GetData(const emv_term_data* d, uint16_t tag, uint8_t* out, int* len) {
  const auto found = find(d, tag);
  // On entry *len is the room in `out`; when 0 is returned it keeps that value.
  if (!found || len == nullptr || static_cast<int>(found->obj.value_len) > *len) return 0;
  const tlv_object& obj = found->obj;
  if (obj.value_len > 0) std::memcpy(out, d->data + found->at + obj.value_at(), obj.value_len);
  *len = static_cast<int>(obj.value_len);
  return 1;
}

int TermEmvData_UpdateTag(emv_term_data* d, uint16_t tag, int len, const uint8_t* value) {
  if (d == nullptr || d->length < 0 || d->length > EMV_TERM_DATA_SIZE) return -1;
  // Presence picks the call, because UpdateTLVData answers 0 for an absent tag without storing
  // anything.
  if (TermEmvData_IsTagPresent(d, tag) != 0)
    return UpdateTLVData(tag, len, value, d->data, &d->length, EMV_TERM_DATA_SIZE);
  return AddTLVData(tag, len, value, d->data, &d->length, EMV_TERM_DATA_SIZE);
}

int TermEmvData_RemoveTag(emv_term_data* d, uint16_t tag) {
  if (d == nullptr || d->length < 0 || d->length > EMV_TERM_DATA_SIZE) return -1;
  return RemoveTLVData(tag, d->data, &d->length);
}

int TermEmvData_IsTagPresent(const emv_term_data* d, uint16_t tag) { return find(d, tag) ? 1 : 0; }
