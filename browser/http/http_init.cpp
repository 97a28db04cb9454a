/*
 * Starts the page cache at power-on and erases its storage on an upgrade. The entries are
 * installed first; an upgrade then clears files and migrates posts before the post list and the
 * index are read, so both reflect the storage it leaves.
 */
#include "browser/http/http_init.h"

#include "browser/http/cache.h"
#include "browser/http/http_cache.h"
#include "browser/http/http_cfgm.h"
#include "browser/http/http_offline.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"
#include "utils/tracelog/tracelog.h"

int http_init(int upgrade_flag) {
  http_cache_install_entries();
  http_post_install_entries();
  http_cfgm_install_entries();
  if (upgrade_flag != 0) {
    (void)http_full_destroy();
    (void)http_offline_migrate();
  }
  (void)http_offline_init();
  if (cache_load() == 0) return 0;
  // Reached only when the index cannot be loaded.
  if (cache_init() == 0) return 0;
  TRACE(CACHE, "HTTP cache cannot be started");
  return HTTP_ERR_CACHE_DIR;
}

void http_fini() { cache_fini(); }

int http_full_destroy() {
  char dir[FILEOP_MAX_NAME + 1];
  if (const int rc = FileOpDirPath(ST_HTTP_CACHE, dir, sizeof dir); rc != 0) return rc;
  list_head keep;
  list_init(&keep);
  file_filter posts{}, postsbak{};
  char posts_path[FILEOP_MAX_NAME + 1], postsbak_path[FILEOP_MAX_NAME + 1];
  // The filters and path buffers are locals that must outlive file_erase_dir, which reads them
  // through the list.
  http_add_to_filter("posts", &posts, posts_path, &keep);
  http_add_to_filter("postsbak", &postsbak, postsbak_path, &keep);
  const int rc = file_erase_dir(dir, &keep);
  // A missing directory counts as erased.
  return rc == FILEOP_ERR_PATH_NOT_FOUND || rc == FILEOP_ERR_FILE_NOT_FOUND ? 0 : rc;
}
