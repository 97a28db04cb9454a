// Paths and single-file work of the record files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/trans/trans_state.h"
#include "utils/common/result.h"

// The full path of `name` in the transactions' storage; empty when it
// cannot be formed.
std::string transrec_path(const std::string& name);
// "<id>NN" of rotated file `nn`.
std::string transrec_rotated(const std::string& id, int nn);
// The service's entry, or null.
trans_rec* transrec_find(const char* servname);
// The used size of a record file: -34611 when it cannot be opened, -34612
// when it cannot be read or holds a size out of place.
zuk::Result<uint32_t> transrec_used(const std::string& path);
// The END byte of the root element at the used size, which stays.
int transrec_put_end(const std::string& path, uint32_t used);
// Adds the service's entry (when new), with a current file, created empty
// when missing: -34616 for a name that is not a service id.
zuk::Result<trans_rec*> transrec_addserv(const char* servname);
// Rotates the current file, when there is one, to the next free "<id>NN"
// with the END byte at its used size, then writes a new, empty current file.
int transrec_addfile(trans_rec& rec);
// Writes a new, empty record file.
int transrec_new_file(const std::string& path);
