// Least bodies of callees whose module is being built alongside.
#include "browser/cvbr/engine/pending_callees.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"

int http_cancel(const char*) {
  return 0;
}

int send_offline_posts() {
  return 0;
}

int http_print() {
  return 0;
}

int http_offline_count() {
  return 0;
}
