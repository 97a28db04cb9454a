// Submitting a SUBMIT screen: its variables as a post, or a user log.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/http/http_post.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/services/services.h"
#include "browser/tmlparse/tml_post.h"
#include "utils/common/module_state.h"
#include "utils/logger/ulog.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/valref.h"

namespace {

// A user log is posted whole from one buffer.
constexpr int kLogPostSize = 32768;
constexpr const char* kLogContentType = "text/tml";

// Null means http_post_alloc. Whichever allocator is used, the buffer is released with
// http_post_free, so a replacement must return memory which that function can free.
fpm_post_alloc_fn g_post_alloc = nullptr;
const zuk::StateReset reset_fpm_post_alloc{"fpm_post_alloc", [] { g_post_alloc = nullptr; }};

struct post_buffer_free {
  void operator()(uint8_t* buf) const { http_post_free(buf); }
};
using post_buffer = std::unique_ptr<uint8_t, post_buffer_free>;

// `size` counts the terminator and must be at least 1: with 5, "abcdef" is kept as "abcd".
void copy_cut(char* dst, int size, std::string_view src) {
  const std::size_t n = std::min(src.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

int submit(fpm_cx* fpm, char* uri, int size) {
  if (fpm == nullptr || uri == nullptr || size <= 0) return FPM_ERR_UNKNOWN;
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return FPM_ERR_RUNTIME;
  rnm_cx* rnm = fpm->rnm;
  if (rnm == nullptr || rnm->type != SUBMIT_SCREEN) return FPM_ERR_INPUT_TYPE;
  const SubmitScrProps& props = rnm->customScrProps.submit;

  // Kept for the post's description.
  std::string desc;
  if (VarlibIsValrefSpecified(&props.desc)) {
    auto text = VarlibValref(&props.desc, fpm->scope);
    if (!text) return FPM_ERR_FORMAT;
    desc = text->str();
  }
  auto target = VarlibValref(&props.tgt, fpm->scope);
  if (!target) return FPM_ERR_FORMAT;
  // Filled before either kind of post is tried, so the caller has the target even if sending
  // fails. A target too long for the buffer is cut, and the cut text is what gets posted.
  copy_cut(uri, size, target->view());

  // A log needs neither the description nor a post number, so it leaves before "cvbr.post_id" is
  // touched.
  if (props.type == SUBMIT_LOG) return Fpm_logsub(service, props.content.log_name.c_str(), fpm->scope, uri);

  const auto post_id = cvbr_var_int(fpm->scope, "cvbr.unique_id");
  // The number is recorded before the post is submitted; if it cannot be read or stored, nothing
  // is posted.
  if (!post_id || cvbr_var_set_int(fpm->scope, "cvbr.post_id", *post_id) != 0) return FPM_ERR_POST_ID;
  std::vector<const char*> vars;
  // These pointers borrow the screen's strings, which must not change until tml_post_submit
  // returns.
  for (const std::string& name : props.content.postvars.names) vars.push_back(name.c_str());
  return tml_post_submit(vars.data(), static_cast<int>(vars.size()), fpm->scope,
                         static_cast<uint32_t>(*post_id), service, uri, props.ansexp, desc.c_str());
}

}  // namespace

void fpm_set_post_alloc(fpm_post_alloc_fn fn) {
  g_post_alloc = fn;
}

int FpmProcessSubmit(fpm_cx* fpm, char* uri, int size) {
  int rc = 0;
  try {
    rc = submit(fpm, uri, size);
  } catch (const std::bad_alloc&) {
    rc = FPM_ERR_MEMORY;
  }
  if (rc < 0 && rc != FPM_ERR_BADDATA) TRACE(FPM, "FpmProcessSubmit: %d", rc);
  return rc;
}

// Builds header, log and footer one after another in a single buffer, with `len` as the bytes used
// so far. Each early return frees the buffer through its owner.
int Fpm_logsub(const char* service_id, const char* log_name, tml_scope* scope, const char* uri) {
  post_buffer buf{g_post_alloc != nullptr ? g_post_alloc(kLogPostSize) : http_post_alloc(kLogPostSize)};
  if (!buf) return FPM_ERR_POST_BUFFER;
  const char* address = get_ulog_uri(scope, log_name);
  if (address == nullptr) return FPM_ERR_LOG_SEND;
  int len = tml_log_post_header(log_name, address, buf.get(), kLogPostSize);
  if (len < 0) return len;
  if (const int rc = log_get_init(scope, log_name); rc < 0) return rc;
  // One byte stays for the footer.
  int room = kLogPostSize - len - 1;
  // `room` goes in as the space left and comes back as the bytes read. After a 200-byte header it
  // starts at 32567; a log of 1000 bytes then makes `len` 1200. The result is checked only after
  // the log has been let go, so a failed read releases it too.
  const int read = log_get(reinterpret_cast<char*>(buf.get()) + len, &room);
  (void)log_getting_finalize();  // only lets go of the log: always 0
  if (read < 0) return read;
  len += room;
  const int footer = tml_log_post_footer(buf.get() + len, kLogPostSize - len);
  if (footer < 0) return footer;
  len += footer;
  char target[CVBR_URI_MAX + 1];
  // A null `uri` posts to an empty target, and one longer than CVBR_URI_MAX is cut.
  copy_cut(target, sizeof target, uri != nullptr ? uri : "");
  return http_post(0, service_id, target, buf.get(), len, 0, kLogContentType, 0, nullptr);
}
