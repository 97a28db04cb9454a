// Stored offline posts as the request pipeline drives them: listing them at
// power-on, the upgrade of an old store, the requestor that sends them
// before a page, and the end of a connection.
#pragma once

#include "browser/http/cache_elem.h"

// Lists the posts stored in "posts" unless some are listed. 0, -32430 for a
// damaged file (nothing listed) or -32400.
int http_offline_init();
// Rewrites version-1 records of "posts" as version 3 after an upgrade.
// 0, -32430 for a damaged file or -32429 when it cannot be written.
int http_offline_migrate();
// The requestor of mask 1: sends the stored posts of `service` (all when
// null) in the open connection, their replies awaited. 0 or the first
// failure.
int offline_update_start(cache_elem* elem, const char* service, int bypass);
// At the end of a connection in which posts were answered: takes out of the
// store those still in it (a reply takes them out as soon as no other
// stored post awaits its reply, unless the store could not be written
// then), and has the card tables reopened when none is left.
void offline_update_finish();
