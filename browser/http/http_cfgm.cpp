/*
 * Connects the configuration manager to the HTTP client: one installed function posts a body, the
 * other reads the replies.
 */
#include "browser/http/http_cfgm.h"

#include "browser/cfgm/cfgm_pipeline.h"
#include "browser/http/http_client.h"
#include "browser/http/http_parser.h"

namespace {

int queue_post(const char* uri, const char* service_id, const char* content_type, uint8_t* body, uint32_t size,
               cfgm_reply_fn on_reply, cfgm_error_fn on_error, void* data) {
  auto start = http_parser_construct_post(uri, service_id, content_type, body, size, 1, 0);
  if (!start) return start.error();
  // The request starts in front of the body and ends with it, so header and body go out as one
  // block.
  auto rq = http_send_request(*start, static_cast<uint32_t>(body + size - *start), uri, 1);
  if (!rq) return rq.error();
  (*rq)->rq_update = on_reply;
  (*rq)->rq_error = on_error;
  (*rq)->data = data;
  (*rq)->type = request_post;
  return 0;
}

// Null waits for no particular element.
int process_replies() { return http_process_updates(nullptr); }

}  // namespace

void http_cfgm_install_entries() {
  cfgm_post_request.install(queue_post);
  cfgm_process_replies.install(process_replies);
}
