// The card-parser registry lies above the configuration manager: after new
// tables, and when the service changes, the parser of the magnetic stripe
// ("mag") or of the chip ("icc_emv") is told to read its tables again. The
// registry installs the entry at power-on; before that no parser reads
// tables, and telling one does nothing.
#pragma once

#include "utils/common/entry.h"

// do_single_parser: runs the command `param` of the parser `name` once; its
// result.
extern zuk::Entry<int(const char* name, const char* param, int timeout)> cfgm_do_single_parser;
