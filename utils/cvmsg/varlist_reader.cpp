// Reading variable-list messages.
#include <algorithm>

#include "utils/common/byte_order.h"
#include "utils/cvmsg/raw_bytes.h"
#include "utils/cvmsg/varlist.h"
#include "utils/cvmsg/varlist_items.h"

int iomsg_parse(const void* message, unsigned size, variable_process_cb cb, void* user_data) {
  const auto in = cvmsg::readable_bytes(message, size);
  // buffer_validate accepts spare room behind the payload, so the exact size is compared here as
  // well.
  if (in.size() < IOMSG_HEADER_SIZE || zuk::be::read32(in) != 0 ||
      IOMSG_HEADER_SIZE + zuk::be::read16(in, 6) != in.size() || buffer_validate(in) != 0)
    return CVMSG_ERR_INTEGRITY;
  std::size_t at = IOMSG_HEADER_SIZE;
  while (at < in.size()) {
    if (in.size() - at < 2) return CVMSG_ERR_INTEGRITY;
    const std::uint16_t type = zuk::be::read16(in, at);
    // Must come before the table lookup below, as the type is taken straight from the message.
    if (type >= cvmsg::processor_tbl.size()) return CVMSG_ERR_INVALID_PROCESSOR;
    at += 2;
    const auto name_end = std::find(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(), 0);
    if (name_end == in.end()) return CVMSG_ERR_INTEGRITY;
    const char* name = reinterpret_cast<const char*>(in.data() + at);
    at = static_cast<std::size_t>(name_end - in.begin()) + 1;
    // The getter sees only the bytes left and takes no more than those, so `at` cannot pass the
    // end and the loop stops exactly at `size`.
    const int taken = cvmsg::processor_tbl[type].get(in.subspan(at), name, cb, user_data);
    if (taken < 0) return taken;
    at += static_cast<std::size_t>(taken);
  }
  return static_cast<int>(at);
}
