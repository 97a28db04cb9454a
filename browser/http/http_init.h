// The page cache's start at power-on.
#pragma once

// Opens the page cache and gives the markup compiler its entries into it
// (linked resources, cached data, parts of stored documents). 0 or a
// negative code; `upgrade_flag` asks for a fresh cache after an update.
int http_init(int upgrade_flag);
