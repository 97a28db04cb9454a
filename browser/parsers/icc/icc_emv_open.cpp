// The chip-card parser's one transaction object: made at power-on with its
// kernel debug buffer registered, emptied by a reset, freed at the end.
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/icc/icc_flow.h"
#include "platforms/terminal/emv_kernel/icc_debug_buffer.h"

int icc_emv_open() {
  const bool reused = g_icc_parser != nullptr;
  _icc_parser_obj* p = icc_parser_obj_acquire();
  if (p == nullptr) return ICC_ERR_MEMORY;
  // A reused object keeps its buffer's place: the registration stands.
  if (reused && g_icc_debug_handle != 0) return 0;
  const zuk::Result<std::uint32_t> handle = icc_debug_buffer_register(p->debug_buffer);
  if (!handle.ok()) {
    icc_parser_obj_release();
    return ICC_ERR_MEMORY;
  }
  g_icc_debug_handle = handle.value();
  return 0;
}

int icc_emv_reset() {
  if (g_icc_parser != nullptr) payment_transaction_close();
  return 0;
}

int icc_emv_close() {
  if (g_icc_debug_handle != 0) icc_debug_buffer_unregister(g_icc_debug_handle);
  g_icc_debug_handle = 0;
  icc_parser_obj_release();
  return 0;
}
