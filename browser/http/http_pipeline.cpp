// Sending requests with flow control, and processing their replies in
// sending order, deferred ones last from the "request" file.
#include <array>
#include <new>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_client_state.h"
#include "network/media/istp.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/container_of.h"
#include "utils/common/progress_bar.h"
#include "utils/files/file_io.h"

namespace {

http_request* first_of(list_head* list) {
  return list_empty(list) ? nullptr : ZUK_CONTAINER_OF(list->next, http_request, list);
}

// Appends a reply to "request" and keeps where it went.
int defer_reply(http_request* rq, const BufferHolder& reply) {
  http_client& c = http_client_glob();
  if (c.fid == 0) {
    char path[FILEOP_MAX_NAME + 1];
    if (FileOpFileName(ST_HTTP_CACHE, HTTP_REQUEST_FILE, path, sizeof path) != 0) return HTTP_ERR_FILE_OPEN;
    c.fid = FileOpFileOpen(path, "w+");
    if (c.fid == 0) return HTTP_ERR_FILE_OPEN;
    c.stored_end = 0;
  }
  if (FileOpFileSeek(c.fid, static_cast<int32_t>(c.stored_end), 1) < 0) return HTTP_ERR_RECEIVE;
  if (FileOpFileWrite32(c.fid, reply.buffer.data(), static_cast<uint32_t>(reply.size())) != 0) return HTTP_ERR_RECEIVE;
  rq->offset = c.stored_end;
  rq->size = static_cast<uint32_t>(reply.size());
  c.stored_end += rq->size;
  list_add_tail(&rq->list, &c.rq_stored_lh);
  return 0;
}

int read_reply(const http_request* rq, bool deferred, BufferHolder& reply) {
  if (!deferred) return istp_receive(&reply) == 0 ? 0 : HTTP_ERR_RECEIVE;
  try {
    reply.buffer.resize(rq->size);
  } catch (const std::bad_alloc&) {
    return HTTP_ERR_MEMORY;
  }
  const int rc = read_block(http_client_glob().fid, reply.buffer.data(), rq->size, static_cast<int32_t>(rq->offset));
  return rc == 0 ? 0 : HTTP_ERR_RECEIVE;
}

// The callback's answer to one reply.
int dispatch(http_request* rq, BufferHolder& reply) {
  uint8_t* content = nullptr;
  uint32_t content_len = 0;
  // Seen only by this reply's callbacks: a request failed without a reply
  // (the connection's end) has no status.
  struct StatusOfReply {
    explicit StatusOfReply(const BufferHolder& r) {
      http_client_glob().reply_status = r.size() >= 2 && r.buffer[0] == BHTTP_REPLY ? r.buffer[1] : 0;
    }
    ~StatusOfReply() { http_client_glob().reply_status = 0; }
    StatusOfReply(const StatusOfReply&) = delete;
    StatusOfReply& operator=(const StatusOfReply&) = delete;
  } status(reply);
  const int rc = http_parse(rq->type, rq->elem, reply.buffer.data(), static_cast<uint32_t>(reply.size()), &content,
                            &content_len);
  if (rc >= 0) return rq->rq_update != nullptr ? rq->rq_update(content, content_len, rq->data) : 0;
  return rq->rq_error != nullptr ? rq->rq_error(rc, rq->data) : rc;
}

int cache_reply(uint8_t* content, uint32_t len, void* data) {
  return cache_update_process(content, len, static_cast<cache_elem*>(data));
}

int cache_reply_error(int code, void* data) { return cache_update_error(code, static_cast<cache_elem*>(data)); }

}  // namespace

zuk::Result<http_request*> http_send_request(uint8_t* content, uint32_t size, const char* uri, int answer_expected) {
  http_client& c = http_client_glob();
  if (c.rq_sent > HTTP_MAX_OUTSTANDING_REQUESTS || c.rq_sent_size > HTTP_MAX_OUTSTANDING_BYTES) {
    const int rc = http_process_updates(nullptr);
    c.rq_sent = 0;
    c.rq_sent_size = 0;
    if (rc < 0) return zuk::Error{rc};
  }
  // Without a connection nothing would leave, and the reply never come.
  if (!c.is_open || istp_send(content, size) != 0) return zuk::Error{HTTP_ERR_CVGW_SEND};
  ++c.rq_sent;
  c.rq_sent_size += size;
  if (answer_expected == 0) return static_cast<http_request*>(nullptr);
  http_request* rq = nullptr;
  try {
    rq = new http_request;
    rq->url = uri != nullptr ? uri : "";
  } catch (const std::bad_alloc&) {
    delete rq;
    return zuk::Error{HTTP_ERR_MEMORY};
  }
  list_add_tail(&rq->list, &c.rq_sent_lh);
  return rq;
}

int http_process_updates(cache_elem* wait) {
  http_client& c = http_client_glob();
  int result = 0;
  for (;;) {
    http_request* rq = first_of(&c.rq_sent_lh);
    const bool deferred = rq == nullptr;
    if (deferred) rq = first_of(&c.rq_stored_lh);
    if (rq == nullptr) return result;
    BufferHolder reply;
    if (const int rc = read_reply(rq, deferred, reply); rc != 0) {
      http_error(rc, rq->url.c_str());
      return rc;
    }
    progress_bar_refresh("cvbr.msg.http_processing");
    // Out of the lists while its callback runs: a callback may fetch in the
    // same connection (a page's style sheet), and that must not take this
    // request for its own.
    list_del(&rq->list);
    int rc = dispatch(rq, reply);
    if (rc == HTTP_DEFER_REPLY && !deferred) {
      if (const int stored = defer_reply(rq, reply); stored != 0) {
        http_error(stored, rq->url.c_str());
        http_request_free(rq);
        return stored;
      }
      continue;
    }
    // A deferred reply is processed once: deferring it again would never end.
    if (rc == HTTP_DEFER_REPLY) rc = HTTP_ERR_UPDATE_CACHE;
    buffer_holder_free(reply);
    const bool was_waited = wait != nullptr && rq->elem == wait;
    if (rc < 0) {
      http_error(rc, rq->url.c_str());
      http_request_free(rq);
      return HTTP_ERR_UPDATE_CACHE;
    }
    http_request_free(rq);
    result = rc;
    if (was_waited) return rc;
  }
}

int http_send_get(cache_elem* elem) {
  std::array<uint8_t, HTTP_FRAME_ROOM + HTTP_GET_MAX_SIZE> buf{};
  uint8_t* pos = buf.data() + HTTP_FRAME_ROOM;
  const int size = http_parser_construct_get(elem, &pos);
  if (size < 0) return size;
  auto rq = http_send_request(buf.data() + HTTP_FRAME_ROOM, static_cast<uint32_t>(size), elem->uri.c_str(), 1);
  if (!rq) return rq.error();
  rq.value()->rq_update = cache_reply;
  rq.value()->rq_error = cache_reply_error;
  rq.value()->data = elem;
  rq.value()->elem = elem;
  rq.value()->type = request_get;
  return 0;
}
