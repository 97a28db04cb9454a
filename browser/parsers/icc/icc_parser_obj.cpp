/*
 * Owns the single transaction object and the constants that go with it. Acquiring creates the
 * object or wipes the existing one, so its address survives a second acquire but its contents do
 * not. The registered state reset frees the object and clears the debug handle.
 */
#include "browser/parsers/icc/icc_parser_obj.h"

#include <cstring>
#include <new>

#include "utils/common/module_state.h"

_icc_parser_obj* g_icc_parser = nullptr;
uint32_t g_icc_debug_handle = 0;

const uint8_t MasterCardRID[5] = {0xA0, 0x00, 0x00, 0x00, 0x04};
const uint8_t VisaRID[5] = {0xA0, 0x00, 0x00, 0x00, 0x03};
const uint8_t JCBRID[5] = {0xA0, 0x00, 0x00, 0x00, 0x65};
const uint8_t g_prop_tags_data_mc[7] = {0x9F, 0x53, 0x00, 0x01, 0x00, 0x01, 0x00};
const uint8_t g_prop_tags_data_jcb[7] = {0x9F, 0x53, 0x00, 0x02, 0x00, 0x02, 0x48};

_icc_parser_obj* icc_parser_obj_acquire() {
  if (g_icc_parser == nullptr) {
    g_icc_parser = new (std::nothrow) _icc_parser_obj();
  } else {
    // Wiping raw memory requires the struct and its members to stay trivially copyable.
    std::memset(g_icc_parser, 0, sizeof *g_icc_parser);
  }
  return g_icc_parser;
}

void icc_parser_obj_release() {
  delete g_icc_parser;
  g_icc_parser = nullptr;
}

namespace {

// The platform forgets its registered buffers with its own state.
const zuk::StateReset reset_icc_parser_obj{"icc_parser_obj", [] {
                                             icc_parser_obj_release();
                                             g_icc_debug_handle = 0;
                                           }};

}  // namespace
