/*
 * Forwards name look-ups and update claims to replaceable entries, with defaults that give no name
 * and let updates go out.
 */
#include "browser/services/service_updates_query.h"

zuk::Entry<const char*(const char* id)> service_name_entry{"ServiceGetName",
                                                            [](const char*) -> const char* { return nullptr; }};
zuk::Entry<bool(const char* id)> service_claim_updates_entry{"ServiceClaimUpdates",
                                                              [](const char*) { return true; }};

const char* ServiceNameOf(const char* id) { return id != nullptr ? service_name_entry(id) : nullptr; }

// A null id gives true without calling the entry, so nothing is marked as sent.
bool ServiceClaimUpdates(const char* id) { return id == nullptr || service_claim_updates_entry(id); }
