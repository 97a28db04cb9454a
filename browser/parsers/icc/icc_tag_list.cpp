/*
 * Turns a byte buffer into a fixed table of entries, with one loop for bare tags and for whole
 * data objects. The request parser only strips the length prefix before that loop, while the last
 * two functions build a list by hand. Value pointers lead into the parsed buffer, which must
 * therefore outlive the list.
 */
#include "browser/parsers/icc/icc_tag_list.h"

#include <cstring>
#include <span>

#include "browser/parsers/icc/icc_tlv.h"

int tag_list_get(const uint8_t* buf, int data_len, tag_list* list, int type) {
  std::memset(list, 0, sizeof *list);
  if (buf == nullptr || data_len <= 0) return 0;
  const std::span<const uint8_t> data(buf, static_cast<std::size_t>(data_len));
  std::size_t at = 0;
  while (at < data.size()) {
    if (data[at] == 0x00 || data[at] == 0xFF) {
      ++at;
      continue;
    }
    const auto rest = data.subspan(at);
    uint16_t tag = 0;
    std::size_t length = 0;
    std::size_t size = 0;
    const uint8_t* value = nullptr;
    if (type == TAG_LIST_TLV) {
      const auto obj = tlv_read(rest);
      if (!obj) break;
      tag = obj->tag;
      length = obj->value_len;
      value = rest.data() + obj->value_at();
      size = obj->size();
    } else {
      // Bare tags keep length 0 and a null value: 9F 37 95 gives 9F37, then 95.
      size = tlv_tag_size(rest[0]);
      if (rest.size() < size) break;
      tag = tlv_tag_at(rest.data());
    }
    // A full list does not stop the walk; further entries are parsed but not stored.
    if (list->Nb < TAG_LIST_MAX) {
      list->Tag[list->Nb] = tag;
      list->TagLength[list->Nb] = static_cast<uint16_t>(length);
      list->ptTag[list->Nb] = value;
      ++list->Nb;
    }
    at += size;
  }
  return list->Nb;
}

int emv_tag_request_parse(const uint8_t* buf, int buf_size, tag_list* list) {
  if (buf == nullptr || buf_size < 2) {
    std::memset(list, 0, sizeof *list);
    return 0;
  }
  const int len = buf[0] << 8 | buf[1];
  // With buf_size 5 and a stated length of 5, only the 3 bytes after the prefix are parsed.
  return tag_list_get(buf + 2, len < buf_size - 2 ? len : buf_size - 2, list, TAG_LIST_TAGS);
}

void tag_list_set(tag_list* list, const uint16_t* tags, int count) {
  std::memset(list, 0, sizeof *list);
  for (int i = 0; i < count && i < TAG_LIST_MAX; ++i) list->Tag[list->Nb++] = tags[i];
}

int tag_list_add(tag_list* list, uint16_t tag) {
  // Nb is read here, so the list must have been filled or zeroed before.
  if (list == nullptr || list->Nb >= TAG_LIST_MAX) return -1;
  list->Tag[list->Nb] = tag;
  list->TagLength[list->Nb] = 0;
  list->ptTag[list->Nb] = nullptr;
  ++list->Nb;
  return 0;
}
