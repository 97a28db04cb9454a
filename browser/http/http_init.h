// The HTTP client and page cache at power-on and termination.
#pragma once

// Gives the markup compiler its entries into the cache and the
// configuration manager its way into the pipeline; with `upgrade_flag`
// erases the cache storage (posts kept) and migrates the stored posts; lists
// the stored posts; loads the cache's index, or starts it empty when the
// index cannot be loaded. 0 or HTTP_ERR_CACHE_DIR.
int http_init(int upgrade_flag);

// Closes the open data files.
void http_fini();

// Erases the cache storage but for the stored posts ("posts", "postsbak").
// 0 or the first failing file's code.
int http_full_destroy();
