/*
 * Defines the two user-log entries with defaults that do nothing and report success until real
 * handlers are installed.
 */
#include "varlib/ulog_hooks.h"

namespace {

int no_logs_to_load(tml_scope*) { return 0; }
int no_logs_to_destroy(const char*) { return 0; }

}  // namespace

zuk::Entry<int(tml_scope*)> varlib_ulog_load_scope{"ulog_load_scope", no_logs_to_load, zuk::EntryNeed::required};
zuk::Entry<int(const char*)> varlib_destroy_ulogs{"destroy_ulogs", no_logs_to_destroy, zuk::EntryNeed::required};
