// The chip-card tables of the active service: EMV applications ("iab"),
// card providers ("icb") and certification-authority keys ("ikb"), whose
// records are the configuration manager's (cfgm_icc_layout.h).
#pragma once

#include "browser/cfgm/cfgm_icc_layout.h"

// Indexes of the tables.
inline constexpr int ICC_TABLE_APPLICATIONS = 0;
inline constexpr int ICC_TABLE_PROVIDERS = 1;
inline constexpr int ICC_TABLE_RSA_KEYS = 2;

// Searches the active service's table `index` for the record matching the
// key fields of `key_record` and copies it over: the AID (applications:
// `user_data` points to a non-zero int for matching over the shorter AID
// where the record allows partial selection), the provider key (providers),
// the key index and the RID (keys: `user_data` points to the selected AID,
// whose first 5 bytes must be the record's RID). 0; the table's not-found
// code; its missing or corrupted code after resetting `cfgm.icc_id` and
// `cfgm.icc_ver`; -32839 otherwise.
int read_record(int index, void* key_record, void* user_data);
