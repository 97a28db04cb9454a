// The configuration manager: the gateway's configuration documents (card
// tables, variables, services) requested, decoded and applied, and the
// installed ones read at the first power-on.
#pragma once

#include <cstdint>

#include "browser/cfgm/cfgm_termcap.h"

struct autoconfig_object;

// Removes everything stored for the service `sid` (null: the active one),
// object by object; the first non-zero result stops and is returned.
int cfgm_remove(const char* sid);

// Once after an update: the configuration directory made, the installed
// documents read. 0, or the directory's code.
int cfgm_init_once();
// Reads the installed document of every service object: 0, or -32118 when
// one failed (after the others ran).
int cfgm_read_config_from_files();
// Erases every configuration file.
int cfgm_full_destroy();
// Tells the chip-card and magnetic-card parsers to read the active service's
// tables again, when it has any: 0, or the parser's negative answer.
int cfgm_reload_icc_config();
int cfgm_reload_mag_config();
// Rebuilds the active service's magnetic-card tables from the document kept
// with them.
int update_mag_config();
// The browser update ordered by the gateway: 3 when the browser must exit
// for it, else the platform's answer; a negative code on failure.
int cfgm_cvbr_update();

// Writes `id` and `ver` to the object's id variables (in the system scope,
// or the active service's: -32126 when it has none); an object without
// variables has nothing to write.
int cfgm_update_id(const autoconfig_object* object, uint32_t id, uint32_t ver);
// Writes 0 and 0: the next request asks for the whole configuration again.
int cfgm_reset_id(const autoconfig_object* object);
