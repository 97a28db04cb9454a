// Opening and closing the gateway connection, and its error record.
#include <charconv>
#include <cstring>
#include <string_view>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_client_state.h"
#include "browser/http/http_offline.h"
#include "browser/http/http_request.h"
#include "network/media/istp.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/common_globals.h"
#include "utils/common/container_of.h"
#include "utils/common/error_codes.h"
#include "utils/common/errors.h"
#include "utils/common/var_text_reader.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// The moment of this connection, as the pages show it.
void stamp_connection() {
  // When the clock cannot be read, the earlier stamp stays.
  auto now = VarlibRead(system_scope, "terminal.datetime");
  if (now.ok() && now.value() != nullptr) (void)VarlibWrite(system_scope, "cvbr.last_connection_dt", now.value());
}

bool read_gateway(char (&ip)[URL_MAX_LENGTH + 1], int& port) {
  char port_text[16];
  if (!common_read_var_text(var_scope_ref::system, "cvgw.port", port_text)) return false;
  if (!common_read_var_text(var_scope_ref::system, "cvgw.ip", ip)) return false;
  const std::string_view text(port_text);
  // The whole text must be a number: "8080" passes, while "8080x" stops before its end and an
  // empty text sets an error.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc{} && end == text.data() + text.size();
}

void fail_requests(list_head* list) {
  while (!list_empty(list)) {
    // The head is read afresh each round and unlinked before its callback runs, so the loop holds
    // no pointer to a next item that a callback might free.
    http_request* rq = ZUK_CONTAINER_OF(list->next, http_request, list);
    list_del(&rq->list);
    if (rq->rq_error != nullptr) (void)rq->rq_error(HTTP_ERR_DATA_FILE_OPEN, rq->data);
    http_request_free(rq);
  }
}

void drop_request_file() {
  http_client& c = http_client_glob();
  if (c.fid != 0) FileOpFileClose(c.fid);
  c.fid = 0;
  c.stored_end = 0;
  char path[FILEOP_MAX_NAME + 1];
  if (FileOpFileName(ST_HTTP_CACHE, HTTP_REQUEST_FILE, path, sizeof path) == 0 && FileOpFileExist(path))
    FileOpFileRemove(path);
}

}  // namespace

int http_open() {
  http_client& c = http_client_glob();
  // An open connection keeps its counters and its error flag; a nested caller does not start them
  // anew.
  if (c.is_open) return 0;
  // Replies deferred by an earlier connection must not be taken for this one's.
  drop_request_file();
  c.rq_sent = 0;
  c.rq_sent_size = 0;
  c.is_err = false;
  c.is_app_changed = false;
  c.is_post_sent = false;
  stamp_connection();
  char ip[URL_MAX_LENGTH + 1] = {};
  int port = 0;
  if (!read_gateway(ip, port)) return HTTP_ERR_VARLIB;
  if (istp_open(1, ip, port) != 0) return HTTP_ERR_CONNECT;
  c.is_open = true;
  return 0;
}

void http_close() {
  http_client& c = http_client_glob();
  // Linked pages need the connection, so they are fetched before istp_close; after an error
  // neither the fetch nor the finalizing of links takes place.
  if (!c.is_err) {
    const int rc = load_linked_pages(&c.links_lh);
    // Reaching the cache limit counts as a complete pass; any other failure is passed on as 0.
    cache_links_finalize(rc == 0 || rc == HTTP_ERR_CACHE_LIMIT ? 1 : 0);
  }
  istp_close(0);
  c.is_open = false;
  tml_free_links(&c.links_lh);
  // Must come before offline_update_finish: the request of a stored post points at its record in
  // the post list, which that call may shrink.
  fail_requests(&c.rq_sent_lh);
  fail_requests(&c.rq_stored_lh);
  offline_update_finish();
  cache_update_finish();
  // Deferred replies lie in this file, so it goes after the requests that refer to it have been
  // failed.
  drop_request_file();
  (void)VarlibCommit(system_scope);
}

void http_error(int code, const char* uri) {
  if (code >= 0) return;
  // Makes http_close skip the linked pages; the flag stays set until the next http_open.
  http_client_glob().is_err = true;
  const char* message = cvbr_errlow(code);
  if (uri != nullptr && uri[0] != 0)
    tracelog_cv_post(2, trace_module_list::HTTP_CLIENT, "%s\nURI: %s", message, uri);
  else
    tracelog_cv_post(2, trace_module_list::HTTP_CLIENT, "%s", message);
}

int http_url_cleanup(const char* uri, char* out) {
  const int rc = url_cleanup(uri != nullptr ? uri : "", std::span<char>(out, URL_MAX_LENGTH + 1));
  if (rc == 0) return 0;
  // Any failure but an overlong address is reported as HTTP_ERR_MEMORY.
  return rc == COMMON_ERR_URI_LENGTH ? HTTP_ERR_URI_LENGTH : HTTP_ERR_MEMORY;
}

bool http_is_open() { return http_client_glob().is_open; }

bool http_had_error() { return http_client_glob().is_err; }
