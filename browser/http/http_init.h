// The page cache's start at power-on.
#pragma once

// Opens the page cache (loads its index, or starts it empty when the index
// cannot be loaded or `upgrade_flag` asks for a fresh cache after an update)
// and gives the markup compiler its entries into it. 0 or HTTP_ERR_CACHE_DIR.
int http_init(int upgrade_flag);

// Closes the open data files.
void http_fini();
