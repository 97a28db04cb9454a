// A submit screen's post: built into the gateway client's post buffer and
// handed to it in the posting mode in force.
#include <memory>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/post_sender.h"
#include "browser/tmlparse/tml_post.h"

namespace {

constexpr int kPostBufferSize = 4096;

struct PostBufferFree {
  void operator()(uint8_t* buf) const { post_buffer_free(buf); }
};

}  // namespace

int tml_post_submit(const char* const* vars, int count, tml_scope* scope, uint32_t post_id, const char* service_id,
                    char* uri, int ansexp, const char* desc) {
  const std::unique_ptr<uint8_t, PostBufferFree> buf(post_buffer_alloc(kPostBufferSize));
  if (!buf) return BXML_FAIL(BXML_ERR_RUNTIME);
  const int len = tml_create_submit(vars, count, post_id, scope, buf.get(), kPostBufferSize, TML_POST_HEADER);
  if (len < 0) return len;
  const int mode = post_submit_mode();
  if (mode < 0) return BXML_FAIL(mode);
  return post_send(post_id, service_id, uri, buf.get(), len, mode, "text/tml", ansexp, desc);
}
