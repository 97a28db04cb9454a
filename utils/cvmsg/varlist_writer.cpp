// Building variable-list messages.
#include <algorithm>
#include <cstring>

#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"
#include "utils/cvmsg/raw_bytes.h"
#include "utils/cvmsg/varlist.h"
#include "utils/cvmsg/varlist_items.h"

namespace {

// False for a value the item writers cannot read.
bool value_usable(io_variable_type type, const void* value) {
  if (value == nullptr) return false;
  // `value` is the address of a text pointer, so the pointer stored there is checked too.
  if (type == IO_VAR_STRING) return *static_cast<const char* const*>(value) != nullptr;
  if (type == IO_VAR_OPAQUE) {
    const auto* opaque = static_cast<const tml_opaque*>(value);
    return opaque->length == 0 || opaque->bytes != nullptr;
  }
  return true;
}

}  // namespace

// All checks run before the first write, which is how a refused item leaves the message alone.
int varlist_writer::put(std::span<std::uint8_t> message, unsigned offset, const char* name, io_variable_type type,
                        const void* value) {
  if (message.empty() || message.size() > IOMSG_MAX_SIZE) return CVMSG_ERR_OUT_OF_SPACE;
  // Offset 0 starts a new message whatever the buffer or the writer held before.
  const bool fresh = offset == 0;
  if (!fresh) {
    if (buffer_validate(message) != 0) return CVMSG_ERR_INTEGRITY;
    // The message's own end must agree too, or another message was built in
    // between and the item would land outside this one's payload.
    const unsigned end = IOMSG_HEADER_SIZE + zuk::be::read16(message, 6);
    // With both ends at 20, an offset of 24 is a gap and 16 an overlap.
    if (offset > last_offset_ || offset > end) return CVMSG_ERR_BUFFER_GAP;
    if (offset < last_offset_ || offset < end) return CVMSG_ERR_BUFFER_OVERLAP;
  }
  if (type >= cvmsg::processor_tbl.size() || name == nullptr || !value_usable(type, value))
    return CVMSG_ERR_INVALID_PROCESSOR;
  const auto& processor = cvmsg::processor_tbl[type];
  const std::size_t at = fresh ? IOMSG_HEADER_SIZE : offset;
  const std::string_view name_text(name);
  // A new message in fewer than 8 bytes fails the first test, which keeps the subtraction from
  // wrapping.
  if (at > message.size() || processor.size(name_text.size(), value) > message.size() - at)
    return CVMSG_ERR_OUT_OF_SPACE;

  // Clears the old payload length, to which buffer_sign adds.
  if (fresh) std::fill_n(message.begin(), IOMSG_HEADER_SIZE, 0);
  const std::size_t written = processor.set(message.subspan(at), name_text, value);
  // The old payload ends at `at`, so adding the bytes written moves the end exactly behind the new
  // item.
  if (buffer_sign(message, written) != 0) return CVMSG_ERR_INTEGRITY;
  last_offset_ = static_cast<unsigned>(at + written);
  return static_cast<int>(last_offset_);
}

// Callers of iomsg_put share this one writer, so starting a second message makes the first one's
// next offset fail unless both ends agree.
varlist_writer& iomsg_writer() {
  static varlist_writer writer;
  return writer;
}

namespace {

// The writer is created on first use, so the reset also works before any put.
const zuk::StateReset reset_iomsg_writer{"iomsg_writer", [] { iomsg_writer().reset(); }};

}  // namespace

int iomsg_put(void* message, unsigned max_size, unsigned offset, const char* var_name, io_variable_type var_type,
              const void* var_data) {
  // The size is bounded while still unsigned, before writable_bytes takes it as a long.
  if (message == nullptr || max_size == 0 || max_size > IOMSG_MAX_SIZE) return CVMSG_ERR_OUT_OF_SPACE;
  return iomsg_writer().put(cvmsg::writable_bytes(message, max_size), offset, var_name, var_type, var_data);
}
