// Whether a service is disabled, for the layers below the service manager
// (the page cache skips such services' pages). The manager installs the
// entry when it starts; before that no service is disabled.
#pragma once

#include "utils/common/entry.h"

extern zuk::Entry<bool(const char* id)> service_disabled_entry;

// True when the service `id` is known and in the disabled state.
bool ServiceIsDisabled(const char* id);
