// A service's configuration files: named by the service id followed by the
// file's own name, in the configuration storage; a temporary twin is moved
// over the final file only once a whole document parsed.
#pragma once

#include <cstdint>
#include <initializer_list>

// Room of a configuration file's path, its NUL included.
inline constexpr int CFGM_PATH_SIZE = 81;

// The path of `f_name` of the service `service_id` (null: the active one)
// into `outbuf` of `size` bytes: 0, -32118 when there is no active service
// or id and name exceed 80 characters, else FileOpFileName's code.
int cfgm_file_name(const char* f_name, const char* service_id, char* outbuf, int size);

// Writes `size` bytes (nothing when `size` <= 0) to the open file: 0, or
// -32105.
int write_config_file(uint32_t fid, const void* buffer, int size);

// Puts the active service's temporary file `from` in place of its final
// file `to`: the final file's last version stays its backup, so a power cut
// leaves the old or the new file whole. A missing temporary file gives
// -32106 and leaves the final file as it is; so does a failing move.
int update_config_file(const char* from, const char* to);

// Removes each named file of the service `sid` (null: the active one) with
// its backup and scratch copies; the first failure stops and is returned.
int cfgm_remove_files(const char* sid, std::initializer_list<const char*> names);
