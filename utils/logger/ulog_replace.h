// Replacing a log file whole, so that a power cut at any moment leaves the
// old or the new log. The platform keeps names to 12 characters, so a log
// (x%08xlog) has no room for the reliable files' suffixes: its working copy
// is the same counter with the extension "tmp". The copy is written whole,
// then the log is removed and the copy renamed in its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The working copy's path of the log file `file_name`.
std::string ulog_work_path(const char* file_name);

// Puts a log back as a power cut left it: a complete working copy (the log
// is gone) takes the log's place; a copy beside its log was cut short and is
// removed. 0 or -34005.
int ulog_file_recover(const char* file_name);

// Replaces the log with bytes [from, to) of the open file `src` (0: none),
// followed by `extra`. 0 or -34005; on failure the log is as it was.
int ulog_file_replace(const char* file_name, uint32_t src, uint32_t from, uint32_t to,
                      std::span<const uint8_t> extra);
