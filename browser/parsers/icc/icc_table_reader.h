// One table of the active service's chip-card tables read once and searched
// as often as needed: a selection tries candidate after candidate against
// the same applications, which change only when configuration arrives.
#pragma once

#include <cstdint>
#include <vector>

class icc_table_reader {
 public:
  // `index`: ICC_TABLE_APPLICATIONS, ICC_TABLE_PROVIDERS or ICC_TABLE_RSA_KEYS.
  explicit icc_table_reader(int index) : index_(index) {}

  // As read_record (icc_records.h); the file is read at the first search.
  int find(void* key_record, void* user_data);

 private:
  int index_;
  bool read_ = false;
  int status_ = 0;  // the read's answer, kept for every search
  std::vector<uint8_t> records_;
};
