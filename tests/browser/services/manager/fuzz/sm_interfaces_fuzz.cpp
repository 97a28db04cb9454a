// Fuzz entry point of the "cvbr.sm.interfaces" reader: any bytes as a
// service's value. What it accepts must write back into bytes that read as
// the same interfaces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "browser/services/manager/sm_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> value(data, data + size);
  service_info service;
  service.id = "0001";
  const int rc = sm_read_interfaces_value(value, service);
  if (rc != 0 && rc != SRV_ERR_IFC_DESERIALIZE) std::abort();
  if (rc != 0) return 0;
  const std::vector<uint8_t> once = sm_write_interfaces_value(service);
  service_info again;
  if (sm_read_interfaces_value(once, again) != 0) std::abort();
  if (sm_write_interfaces_value(again) != once) std::abort();
  return 0;
}
