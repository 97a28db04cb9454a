// Fuzz entry point of the "cvbr.sm.cfg" reader: any bytes as the value. Every
// string must come out bounded, and the records must write back into bytes
// that read as the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "browser/services/manager/sm_internal.h"

namespace {

std::vector<uint8_t> write_all(const std::vector<service_info>& records) {
  std::vector<uint8_t> out;
  for (const service_info& s : records) sm_write_record(s, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that the sanitizers see any read past the end.
  const std::vector<uint8_t> value(data, data + size);
  const std::vector<service_info> records = sm_read_records(value);
  for (const service_info& s : records) {
    if (s.id.size() > SRV_ID_MAX || s.name.size() > SRV_NAME_MAX || s.uri.size() > SRV_URI_MAX) std::abort();
  }
  if (records.size() > size) std::abort();
  const std::vector<uint8_t> once = write_all(records);
  if (once.size() > records.size() * SM_RECORD_MAX) std::abort();
  if (write_all(sm_read_records(once)) != once) std::abort();
  return 0;
}
