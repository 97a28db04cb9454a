// What the request pipeline needs of the service manager, which lies above
// it: a service's name, and the marks of its pending updates. The manager
// installs the entries when it starts; before that no service has a name and
// every connection sends the updates.
#pragma once

#include "utils/common/entry.h"

extern zuk::Entry<const char*(const char* id)> service_name_entry;
extern zuk::Entry<bool(const char* id)> service_claim_updates_entry;

// The name of the service `id`; null when it has none or is unknown.
const char* ServiceNameOf(const char* id);

// True when the updates of service `id` are to be sent now: they were not
// sent yet, or a synchronisation was asked since. Marks them sent and clears
// the request. False when they went out already and nothing changed.
bool ServiceClaimUpdates(const char* id);
