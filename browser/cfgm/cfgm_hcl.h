// The hot-card list of a service: the gateway's insertions and deletions, or
// a whole new list, merged with the stored list "hcb" (cfgm_hcl_record.h)
// into "hct", which then replaces it.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/cfgm/cfgm_hcl_record.h"

// Records of a block read or written at once.
inline constexpr uint32_t hcl_buffer_records_count = 1638;

enum hcl_operation : int { HCL_INSERT = 1, HCL_DELETE = 2 };

struct hotcard_node {
  hcl_pan pan{};
  int operation = HCL_INSERT;
};

// The document in progress: its cards sorted by number, and whether it
// replaces the stored list (1) or is merged into it (2; 0 before a document)
// (module state, cfgm_state.cpp).
struct cfgm_hotcards {
  std::vector<hotcard_node> list;
  int clear_flag = 0;
};
cfgm_hotcards& cfgm_hotcard_state();

// Writes the active service's "hct" from "hcb" and the parsed list: 0,
// -32104 (a file cannot be opened), -32105 (write), -32107 (memory), -32120
// ("hcb" cannot be read or is no whole number of records).
int merge_hotcards();
