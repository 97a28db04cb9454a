/*
 * Answers whether a service is disabled through a replaceable entry; null ids never reach it.
 */
#include "browser/services/service_state_query.h"

zuk::Entry<bool(const char* id)> service_disabled_entry{"ServiceIsDisabled", [](const char*) { return false; }};

bool ServiceIsDisabled(const char* id) { return id != nullptr && service_disabled_entry(id); }
