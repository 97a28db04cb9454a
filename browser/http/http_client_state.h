// The HTTP client's one global record.
#pragma once

#include <cstdint>

#include "browser/http/http_client.h"

struct http_client {
  uint32_t fid = 0;          // "request", open while replies are deferred
  uint32_t stored_end = 0;   // where the next deferred reply goes
  list_head rq_sent_lh{};    // sent, replies still to read, in sending order
  list_head rq_stored_lh{};  // replies deferred into "request"
  list_head links_lh{};      // linked and static pages to fetch after the page
  uint32_t rq_sent_size = 0;
  uint32_t rq_sent = 0;
  uint8_t reply_status = 0;  // of the reply being dispatched
  bool is_open = false;
  bool is_err = false;
  bool is_app_changed = false;
  bool is_post_sent = false;

  http_client();
  void reset();
};

http_client& http_client_glob();

// Unlinks and frees one request.
void http_request_free(http_request* rq);
